/*
 * Builds a multi-line text dump of the collection for tracing: the shared id counter, the helper's
 * state, the configured folders, each owned key with its address, and each folder's key list. A
 * key shared by several folders appears once under _allHK and again under every folder that uses
 * it, with the same address.
 */
#include "hotkeys/HKEHotKeysCollection.h"

#include "QvxUtils.h"
#include "hotkeys/HKEHotKeysCollectionHelper.h"

#include <cstdio>

std::string HKEHotKeysCollection::stringValue() const
{
    char line[256];
    std::snprintf(line, sizeof line, "HKEHotKeysCollection status: statics: _seqCount=%u;\n", unsigned(_seqCount()));
    std::string text = line;
    if (m_helper)
        text += m_helper->stringValue();
    text += "_configuredApps:\n";
    for (const std::wstring& folder : _configuredApps)
        text += "  {" + qvx::conv_string_W2S(folder) + "}\n";
    text += "_allHK map:\n";
    for (const auto& [id, hotKey] : _allHK) {
        char head[64];
        // Each header is cut to the size of its buffer by snprintf.
        std::snprintf(head, sizeof head, " + key (hk id)=%u\n   val= %#lx {", unsigned(id),
            reinterpret_cast<unsigned long>(hotKey.get()));
        text += head + hotKey->stringValue() + "}\n";
    }
    text += "_appHKTable map:\n";
    for (const auto& [folder, hotKeys] : _appHKTable) {
        text += " + key (app)=" + qvx::conv_string_W2S(folder) + "\n   val (vector of HK's)=\n";
        for (const HKEHotKey* hotKey : hotKeys) {
            char head[40];
            std::snprintf(head, sizeof head, "   +-- %#lx {", reinterpret_cast<unsigned long>(hotKey));
            text += head + hotKey->stringValue() + "}\n";
        }
    }
    return text;
}
