#pragma once
// Every hot key of every configured application of the background program: the application
// folders are the sub-folders of the per-user settings folder, each with its "~hotkeys"; equal
// combinations of several applications are one object. Main thread only.

#include "generated/HotKeys.h"
#include "generated/Settings.h"
#include "hotkeys/HKEHotKey.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class HKEHotKeysCollectionHelper;

class HKEHotKeysCollection {
public:
    using HotKeyMap = std::map<UInt32, std::unique_ptr<HKEHotKey>>;
    using AppTable = std::map<std::wstring, std::vector<HKEHotKey*>>;

    HKEHotKeysCollection();
    virtual ~HKEHotKeysCollection();
    HKEHotKeysCollection(const HKEHotKeysCollection&) = delete;
    HKEHotKeysCollection& operator=(const HKEHotKeysCollection&) = delete;

    // The next id; ids are never reused in the process.
    static UInt32& _seqCount();
    // Tests start each case from id 0.
    static void resetSeqCountForTests() { _seqCount() = 0; }

    // Loads the settings and every application's hot keys and installs them.
    void init();
    // Uninstalls and forgets every hot key (after an init that threw): the collection stays in use,
    // and the next reload loads again.
    void clear();
    void loadSettings();
    void loadAppConfigFiles();
    void deriveConfiguredApps();
    void extractHotKeys(const std::wstring& folder);
    void extractHotKeys(const HotKeys::c_HotKeys& records, const std::wstring& folder);
    // True when the collection took the hot key; false when the caller still owns it.
    bool addHotKey(std::unique_ptr<HKEHotKey>& hotKey);
    HotKeyMap::const_iterator findHotKey(const HKEHotKey& hotKey) const;
    HKEHotKey* hotKeyWithId(UInt32 id) const;
    bool isConfiguredApp(const std::wstring& folder) const;
    int install();
    int install(const std::wstring& folder);
    int uninstall(bool alsoHandlers);
    void eraseHotKeysWithApp(const std::wstring& folder);
    void reloadHotkeysForApp(const std::string& list);
    std::wstring getFrontAppInvariantNameUsingSettings() const;
    std::wstring getHotkeysFileFullpath(const std::wstring& folder) const;
    std::string stringValue() const;

    const std::vector<std::wstring>& configuredApps() const { return _configuredApps; }
    const HotKeyMap& allHotKeys() const { return _allHK; }
    const AppTable& appHotKeyTable() const { return _appHKTable; }
    HKEHotKeysCollectionHelper* helper() const { return m_helper.get(); }

private:
    std::vector<std::wstring> _configuredApps;
    HotKeyMap _allHK;
    // The id of each held hot key by its combination, so that adding one is not a search.
    std::unordered_map<std::wstring, UInt32> _idByCombination;
    AppTable _appHKTable;
    Settings::c_Settings m_settings;
    std::unique_ptr<HKEHotKeysCollectionHelper> m_helper;
};
