/*
 * Loads every application folder's hot key file into one collection and keeps three views of it.
 * _allHK owns each key by numeric id, _idByCombination maps a string id to that numeric id for
 * duplicate lookup, and _appHKTable lists each folder's keys as raw pointers into _allHK. init
 * must run first, because it creates the platform helper that loading and installing depend on,
 * then reads settings, scans folders, parses each file and installs. A combination defined by
 * several folders is stored once and gains one menu/app pair per folder.
 */
#include "hotkeys/HKEHotKeysCollection.h"

#include "CoreTrace.h"
#include "Platform.h"
#include "QvxUtils.h"
#include "hotkeys/HKEHotKeysCollectionHelper.h"
#include "menus/MenuFolders.h"

#include <standin/core/read_file.h>
#include <standin/lmx.h>

#include <cstdio>
#include <stdexcept>

namespace {

std::unique_ptr<HKEHotKey> MakeHotKey(const HotKeys::c_HotKeyType& record, const std::wstring& folder)
{
    // The device is matched case-insensitively against the three known devices, and anything else
    // gives no key. The id is taken before construction, so a record that throws, or is later
    // rejected or merged as a duplicate, still uses up an id.
    std::wstring device = record.get_Device();
    for (wchar_t& c : device)
        c = wchar_t(std::towlower(c));
    if (device == kHKEKeyboardDevice)
        return std::make_unique<HKEHotKeyKeyboard>(HKEHotKeysCollection::_seqCount()++, record, folder);
    if (device == kHKEMouseDevice)
        return std::make_unique<HKEHotKeyMouse>(HKEHotKeysCollection::_seqCount()++, record, folder);
    if (device == kHKEZephrinDevice)
        return std::make_unique<HKEHotKeyZephrin>(HKEHotKeysCollection::_seqCount()++, record, folder);
    return nullptr;
}

void TraceSkippedRecord(const HotKeys::c_HotKeyType& record, const std::exception& error)
{
    qvx::CoreTrace(qvx::kTraceLifeCycle,
        "HKE: hot key record skipped: Device=" + qvx::conv_string_W2S(record.get_Device())
            + "; VirtualKey=" + qvx::conv_string_W2S(record.get_VirtualKey())
            + "; Modifier=" + qvx::conv_string_W2S(record.get_Modifier()) + "; " + error.what());
}

// A name from "update_cfg" that is not a full path must name one folder inside the settings folder.
bool IsOneComponent(const std::wstring& name)
{
    // Accepts "Mail" but rejects "", ".", "..", "a/b" and names with an embedded NUL, so the
    // result stays one level below the settings folder.
    return !name.empty() && name != L"." && name != L".." && name.find(L'/') == std::wstring::npos
        && name.find(L'\0') == std::wstring::npos;
}

}

HKEHotKeysCollection::HKEHotKeysCollection() = default;

HKEHotKeysCollection::~HKEHotKeysCollection()
{
    // Keys are uninstalled while the helper still exists; the handlers are removed when the helper
    // is destroyed last.
    uninstall(false);
    _idByCombination.clear();
    _allHK.clear();
    m_helper.reset();
}

UInt32& HKEHotKeysCollection::_seqCount()
{
    // Shared by every collection and never reset, not even by clear, so ids keep rising across
    // reloads.
    static UInt32 count = 0;
    return count;
}

void HKEHotKeysCollection::init()
{
    m_helper = std::make_unique<HKEHotKeysCollectionHelperMac>(this);
    loadSettings();
    loadAppConfigFiles();
    const int installed = install();
    char text[128];
    std::snprintf(text, sizeof text, "HKE: Successfully installed %d hot keys.", installed);
    qvx::CoreTrace(qvx::kTraceMessages, text);
    // The dump grows with the collection: built only for a log that keeps it.
    if (qvx::CoreTraceKeeps(qvx::kTraceMessages))
        qvx::CoreTrace(qvx::kTraceMessages, stringValue());
}

void HKEHotKeysCollection::clear()
{
    uninstall(true);
    _appHKTable.clear();
    _allHK.clear();
    _configuredApps.clear();
}

void HKEHotKeysCollection::loadSettings()
{
    char path[512];
    m_helper->getSettingsFilepathCString(path, sizeof path);
    lmx::c_xml_reader_file reader(path, standin::kMostMenuBytes);
    // The reader is capped at kMostMenuBytes; a refusal is traced, and the open check below
    // decides whether reading goes on.
    if (!reader.refusal().empty())
        qvx::CoreTrace(qvx::kTraceLifeCycle, std::string("HKE: ~settings file [") + path + "] skipped: " + reader.refusal());
    // Without a readable file m_settings keeps what it held, and alias lookup falls back to the
    // raw process name.
    if (!reader.is_open()) {
        qvx::CoreTrace(qvx::kTraceLifeCycle, std::string("HKE: Error reading ~settings file [") + path
                + "]: file doesn't exist or an LMX reader error occurred");
        return;
    }
    if (m_settings.unmarshal(reader) != lmx::ELMX_OK)
        qvx::CoreTrace(qvx::kTraceLifeCycle, std::string("HKE: LMX error while unmarshaling ~settings file: ") + path);
}

void HKEHotKeysCollection::loadAppConfigFiles()
{
    deriveConfiguredApps();
    for (const std::wstring& folder : _configuredApps)
        extractHotKeys(folder);
}

void HKEHotKeysCollection::deriveConfiguredApps()
{
    _configuredApps.clear();
    _appHKTable.clear();
    m_helper->deriveConfiguredApps(_configuredApps, _appHKTable);
}

void HKEHotKeysCollection::extractHotKeys(const std::wstring& folder)
{
    const std::string path = qvx::conv_string_W2S(getHotkeysFileFullpath(folder));
    lmx::c_xml_reader_file reader(path, standin::kMostHotKeysBytes);
    if (!reader.refusal().empty())
        qvx::CoreTrace(qvx::kTraceLifeCycle, "HKE: file [" + path + "] skipped: " + reader.refusal());
    if (!reader.is_open()) {
        qvx::CoreTrace(qvx::kTraceMessages, "HKE: file [" + path + "]: read error or not found.");
        return;
    }
    HotKeys::c_HotKeys records;
    if (records.unmarshal(reader) != lmx::ELMX_OK) {
        char text[256];
        std::snprintf(text, sizeof text, "HKE: error while unmarshaling file: %s", path.c_str());
        qvx::CoreTrace(qvx::kTraceLifeCycle, text);
        return;
    }
    extractHotKeys(records, folder);
}

void HKEHotKeysCollection::extractHotKeys(const HotKeys::c_HotKeys& records, const std::wstring& folder)
{
    // Each record is independent: a throwing, unknown-device or inconsistent record is dropped and
    // the rest go on.
    for (std::size_t i = 0; i < records.size_HotKey(); ++i) {
        const HotKeys::c_HotKeyType& record = records.get_HotKey(i);
        std::unique_ptr<HKEHotKey> hotKey;
        try {
            hotKey = MakeHotKey(record, folder);
        } catch (const std::exception& error) {
            // A button number that is not a number: that record only is lost.
            TraceSkippedRecord(record, error);
            continue;
        }
        if (hotKey && hotKey->checkConsistency())
            addHotKey(hotKey);
    }
}

// Returns true only when the key is new and its ownership has moved into _allHK. On a duplicate,
// hotKey keeps its object for the caller to destroy. If the folder already uses the existing key
// nothing changes; otherwise the folder's menu joins it. Folders A and B defining one combination
// give one key with apps {A, B}, listed under both.
bool HKEHotKeysCollection::addHotKey(std::unique_ptr<HKEHotKey>& hotKey)
{
    auto equal = findHotKey(*hotKey);
    const std::wstring& folder = hotKey->apps().front();
    if (equal == _allHK.end()) {
        HKEHotKey* kept = hotKey.get();
        _idByCombination[kept->stringId()] = kept->numericId();
        _allHK[kept->numericId()] = std::move(hotKey);
        _appHKTable[folder].push_back(kept);
        return true;
    }
    HKEHotKey& existing = *equal->second;
    const auto& apps = existing.apps();
    if (std::find(apps.begin(), apps.end(), folder) != apps.end())
        return false;
    existing.addMenu(hotKey->menus().front(), folder);
    _appHKTable[folder].push_back(&existing);
    return false;
}

HKEHotKeysCollection::HotKeyMap::const_iterator HKEHotKeysCollection::findHotKey(const HKEHotKey& hotKey) const
{
    auto indexed = _idByCombination.find(hotKey.stringId());
    if (indexed == _idByCombination.end())
        return _allHK.end();
    auto held = _allHK.find(indexed->second);
    // The index entry can outlive its key, so it is confirmed against _allHK and by equality
    // before use.
    return held != _allHK.end() && *held->second == hotKey ? held : _allHK.end();
}

HKEHotKey* HKEHotKeysCollection::hotKeyWithId(UInt32 id) const
{
    auto found = _allHK.find(id);
    return found == _allHK.end() ? nullptr : found->second.get();
}

bool HKEHotKeysCollection::isConfiguredApp(const std::wstring& folder) const
{
    return std::find(_configuredApps.begin(), _configuredApps.end(), folder) != _configuredApps.end();
}

void HKEHotKeysCollection::reloadHotkeysForApp(const std::string& list)
{
    if (!m_helper) {
        // Nothing was loaded (the first init threw before it knew the folders): load everything.
        qvx::CoreTrace(qvx::kTraceLifeCycle, "HKE: reload of [" + list + "]: loading every application's hot keys");
        try {
            init();
        } catch (...) {
            // Partial state is dropped and the helper reset, so the next reload retries a full
            // init.
            clear();
            m_helper.reset();
            throw;
        }
        return;
    }
    const std::wstring names = qvx::conv_string_S2W(list);
    std::size_t start = 0;
    // Names are separated by commas. "A,,B" and a trailing comma give empty names that are
    // skipped, and an empty list gives one empty name and does nothing.
    while (start <= names.size()) {
        std::size_t end = names.find(L',', start);
        if (end == std::wstring::npos)
            end = names.size();
        const std::wstring name = names.substr(start, end - start);
        start = end + 1;
        if (name.empty())
            continue;
        std::wstring folder;
        // A name starting with "/" is used as a full path; any other name must pass IsOneComponent
        // and is appended to configPath, which already ends with the delimiter.
        if (name.front() == L'/') {
            folder = name;
        } else if (IsOneComponent(name)) {
            folder = m_helper->configPath() + name;
        } else {
            qvx::CoreTrace(qvx::kTraceLifeCycle, "HKE: reload of [" + qvx::conv_string_W2S(name)
                    + "] skipped: not a folder of the settings folder.");
            continue;
        }
        // Erasing first means keys the folder no longer defines disappear, and the re-read ones
        // are not taken as already present.
        eraseHotKeysWithApp(folder);
        extractHotKeys(folder);
        install(folder);
    }
}

std::wstring HKEHotKeysCollection::getFrontAppInvariantNameUsingSettings() const
{
    const std::wstring front = qvx::conv_string_S2W(qvx::Platform::instance().getFrontProcessName());
    // The first ProcessNames entry with an alias equal to the front process name gives its
    // AppName; with no match, the process name itself is returned.
    for (std::size_t i = 0; i < m_settings.size_ProcessNames(); ++i) {
        const Settings::c_ProcessNamesType& names = m_settings.get_ProcessNames(i);
        for (std::size_t a = 0; a < names.size_Alias(); ++a)
            if (names.get_Alias(a) == front)
                return names.get_AppName();
    }
    return front;
}

std::wstring HKEHotKeysCollection::getHotkeysFileFullpath(const std::wstring& folder) const
{
    return folder + qvx::Platform::kPathDelimiterCStrL + orbimenu::kHotKeyFile;
}
