/*
 * Chooses the menu an event opens by walking the collection's hot keys in id order. For each
 * related hot key, its application names are compared with the front application's name, and then
 * the chosen reference is sent to the core's event server.
 */
#include "hotkeys/HKEEventInfo.h"

#include "CoreTrace.h"
#include "DeviceEventClient.h"
#include "Platform.h"
#include "QvxUtils.h"
#include "hotkeys/HKEHotKey.h"
#include "hotkeys/HKEHotKeysCollection.h"

#include <cstdio>
#include <unistd.h>

namespace {

constexpr const wchar_t* kAllApplications = L"_System_";

struct MenuEntry {
    const HKEHotKey* hotKey = nullptr;
    std::size_t index = 0;
};

// Joins the application folder and the menu at the same index, with the platform delimiter between
// them.
std::wstring MenuReference(const MenuEntry& entry)
{
    return entry.hotKey->apps()[entry.index] + qvx::Platform::kPathDelimiterL + entry.hotKey->menus()[entry.index];
}

}

std::wstring HKEEventActivation::findMenu(const HKEEventInfo& info)
{
    const HKEHotKeysCollection* collection = info.collection();
    if (!collection) {
        qvx::CoreTrace(qvx::kTraceLifeCycle, "HKE: unable to get hot-key info while handling a hot key event");
        return std::wstring();
    }
    const std::wstring front = collection->getFrontAppInvariantNameUsingSettings();
    bool goOn = true;
    MenuEntry match;
    MenuEntry fallback;
    // The check sits at the loop head so that the first hot key is always tried; after that the
    // walk stops once a front-app match exists or the event info has said that no other candidate
    // can match.
    bool first = true;
    for (const auto& [id, hotKey] : collection->allHotKeys()) {
        if (!first && (match.hotKey || !goOn))
            break;
        first = false;
        const HKEHotKey* related = info.relatedHotKey(*hotKey, &goOn);
        if (!related)
            continue;
        const auto& apps = related->apps();
        for (std::size_t i = 0; i < apps.size(); ++i) {
            // Only the last path component is compared, so a folder "a/b/Mail" matches the front
            // name "Mail".
            const std::wstring name = qvx::ExtractFilenameFromPath(apps[i], L"/");
            if (name == front) {
                match = { related, i };
                break;
            }
            // Later "_System_" entries overwrite earlier ones, so the last one seen is kept.
            if (name == kAllApplications)
                fallback = { related, i };
        }
    }
    if (match.hotKey)
        return MenuReference(match);
    if (fallback.hotKey)
        return MenuReference(fallback);
    return std::wstring();
}

void HKEEventActivation::activateMenu(const std::wstring& menu)
{
    const std::string reference = qvx::conv_string_W2S(menu);
    char head[64];
    // The header fits 64 bytes including the terminator; snprintf truncates anything longer.
    std::snprintf(head, sizeof head, "HKE:pid=%d: Opening menu", int(getpid()));
    qvx::CoreTrace(qvx::kTraceMessages, head + reference);
    qvx::DeviceEventClient::sendDisplayMenuEvent(reference.c_str());
}
