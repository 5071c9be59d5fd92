/*
 * Builds a hot key from a parsed record or from loose strings, parsing the "+"-joined modifier
 * text into modifier bits and deriving a string id that serves as its identity. Menus and apps are
 * parallel lists: entry i pairs a menu with the folder that asked for it, and addMenu and
 * removeMenuWithApp keep the two lists the same length. Equality compares only the string id.
 * Every change to the modifier text must rerun genModifBits and genStringId, as setModifs does.
 */
#include "hotkeys/HKEHotKey.h"

#include "QvxUtils.h"

#include <algorithm>
#include <cstdio>
#include <cwctype>

const std::wstring HKEHotKey::kModifDelimiter = L"+";
const std::wstring HKEHotKey::kShiftModif = L"shift";
const std::wstring HKEHotKey::kCtrlModif = L"control";
const std::wstring HKEHotKey::kOptModif = L"option";
const std::wstring HKEHotKey::kCmdModif = L"command";

namespace {

std::wstring LowerCased(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return wchar_t(std::towlower(c)); });
    return text;
}

}

// Lowercases device and modifiers so later comparisons need no case folding; a record without a
// Modifier gets empty modifiers and no bits.
HKEHotKey::HKEHotKey(UInt32 id, const HotKeys::c_HotKeyType& record, const std::wstring& app)
    : m_device(LowerCased(record.get_Device()))
    , m_key(record.get_Key())
    , m_virtualKey(record.get_VirtualKey())
    , m_modifs(record.isset_Modifier() ? LowerCased(record.get_Modifier()) : std::wstring())
    , m_menus { record.get_Menu() }
    , m_apps { app }
    , m_id(id)
{
    genModifBits();
    genStringId();
}

// Menus and apps start empty, so checkConsistency fails until addMenu adds a pair; device and
// modifiers are taken as given, so only lowercase modifier names match here.
HKEHotKey::HKEHotKey(UInt32 id, const std::wstring& virtualKey, const std::wstring& key, const std::wstring& modifs,
    const std::wstring& device)
    : m_device(device)
    , m_key(key)
    , m_virtualKey(virtualKey)
    , m_modifs(modifs)
    , m_id(id)
{
    genModifBits();
    genStringId();
}

HKEHotKey::~HKEHotKey() = default;

void HKEHotKey::genModifBits()
{
    static const std::pair<const std::wstring*, UInt32> kBits[] = {
        { &kCtrlModif, controlKey }, { &kShiftModif, shiftKey }, { &kOptModif, optionKey }, { &kCmdModif, cmdKey } };
    m_modifBits = 0;
    std::size_t start = 0;
    // Each "+"-separated token that exactly matches a known name ORs in its bit, and any other
    // token is ignored. "control+shift" gives controlKey|shiftKey, while empty text yields one
    // empty token and a result of 0.
    while (start <= m_modifs.size()) {
        std::size_t end = m_modifs.find(kModifDelimiter, start);
        if (end == std::wstring::npos)
            end = m_modifs.size();
        const std::wstring token = m_modifs.substr(start, end - start);
        for (const auto& [name, bit] : kBits)
            if (token == *name) {
                m_modifBits |= bit;
                break;
            }
        start = end + kModifDelimiter.size();
    }
}

void HKEHotKey::genStringId()
{
    // There is no separator, so order counts: "control+shift" and "shift+control" make different
    // ids and therefore different hot keys.
    m_stringId = m_device + m_virtualKey + m_modifs;
}

std::string HKEHotKey::stringValue() const
{
    char text[512];
    std::snprintf(text, sizeof text,
        "HKEHotKey: id=%u; device=%s; modifs=%s; modifBits=%u; key=%s; virtualKey=%s; stringId=%s; "
        "apps.size()=%u; menus.size()=%u; _installed=%d; ",
        unsigned(m_id), qvx::conv_string_W2S(m_device).c_str(), qvx::conv_string_W2S(m_modifs).c_str(),
        unsigned(m_modifBits), qvx::conv_string_W2S(m_key).c_str(), qvx::conv_string_W2S(m_virtualKey).c_str(),
        qvx::conv_string_W2S(m_stringId).c_str(), unsigned(m_apps.size()), unsigned(m_menus.size()),
        int(_installed));
    return text;
}

void HKEHotKey::addMenu(const std::wstring& menu, const std::wstring& app)
{
    m_menus.push_back(menu);
    m_apps.push_back(app);
}

unsigned HKEHotKey::removeMenuWithApp(const std::wstring& app)
{
    // Only the first pair for that folder is removed, with its menu erased at the same index. The
    // count of remaining pairs is returned, and 0 means no folder still uses the key.
    auto found = std::find(m_apps.begin(), m_apps.end(), app);
    if (found != m_apps.end()) {
        m_menus.erase(m_menus.begin() + (found - m_apps.begin()));
        m_apps.erase(found);
    }
    return unsigned(m_apps.size());
}

bool HKEHotKey::operator==(const HKEHotKey& other) const
{
    return stringId() == other.stringId();
}

bool HKEHotKey::operator!=(const HKEHotKey& other) const
{
    return !(*this == other);
}

bool HKEHotKey::checkConsistency() const
{
    auto blank = [](const std::wstring& text) { return qvx::Trim(text).empty(); };
    // Requires a non-blank device and virtual key and at least one menu/app pair with no blank
    // entry; key text and modifiers are not checked here.
    if (blank(m_device) || blank(m_virtualKey) || m_menus.empty() || m_apps.empty())
        return false;
    return std::none_of(m_menus.begin(), m_menus.end(), blank) && std::none_of(m_apps.begin(), m_apps.end(), blank);
}

void HKEHotKey::setModifs(const std::wstring& modifs)
{
    m_modifs = modifs;
    genModifBits();
    genStringId();
}
