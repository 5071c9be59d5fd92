/*
 * Installs and uninstalls the collection's keys and event handlers, and removes one folder's keys.
 * Counts are of keys whose install or uninstall returned noErr; a keyboard key already in the
 * wanted state returns 1 and is not counted.
 */
#include "hotkeys/HKEHotKeysCollection.h"

#include "CoreTrace.h"
#include "hotkeys/HKEHotKeysCollectionHelper.h"

#include <stdexcept>

int HKEHotKeysCollection::install()
{
    int installed = 0;
    if (!m_helper)
        return installed;
    try {
        // An exception anywhere stops the remaining steps; it is traced with a dump and the count
        // so far is returned.
        m_helper->installFrontAppSwitchHandler();
        m_helper->installKeyboardHotKeysHandler();
        m_helper->installZephrinHotKeysHandler();
        m_helper->installMouseHotKeysHandler();
        m_helper->installUserSessionHandler();
        // Every application's keyboard hot keys, whatever is in front: the next switch narrows them.
        for (auto& [id, hotKey] : _allHK)
            if (hotKey->install() == noErr)
                ++installed;
    } catch (const std::exception& error) {
        qvx::CoreTrace(qvx::kTraceLifeCycle, std::string("Exception during hot-keys installation: [") + error.what()
                + "]. Hot-keys collection dump:\n" + stringValue());
    } catch (...) {
        qvx::CoreTrace(qvx::kTraceLifeCycle,
            "Unrecognized exception during hot-keys installation. Hot-keys collection dump:\n" + stringValue());
    }
    return installed;
}

int HKEHotKeysCollection::install(const std::wstring& folder)
{
    if (!m_helper)
        return 0;
    // Installs only the three hot key handlers, not the front app or session ones, and does not
    // catch exceptions.
    m_helper->installKeyboardHotKeysHandler();
    m_helper->installZephrinHotKeysHandler();
    m_helper->installMouseHotKeysHandler();
    auto entry = _appHKTable.find(folder);
    if (entry == _appHKTable.end())
        return 0;
    int installed = 0;
    for (HKEHotKey* hotKey : entry->second)
        if (hotKey->install() == noErr)
            ++installed;
    return installed;
}

int HKEHotKeysCollection::uninstall(bool alsoHandlers)
{
    int uninstalled = 0;
    try {
        for (auto& [id, hotKey] : _allHK)
            if (hotKey->uninstall() == noErr)
                ++uninstalled;
        // The destructor passes false and leaves handler removal to the helper's own destructor.
        if (alsoHandlers && m_helper)
            m_helper->uninstallHotKeyHandlers();
    } catch (const std::exception& error) {
        qvx::CoreTrace(qvx::kTraceLifeCycle, std::string("Exception during hot-keys uninstallation: [")
                + error.what() + "]. Hot-keys collection dump:\n" + stringValue());
    } catch (...) {
        qvx::CoreTrace(qvx::kTraceLifeCycle,
            "Unrecognized exception during hot-keys uninstallation. Hot-keys collection dump:\n" + stringValue());
    }
    return uninstalled;
}

void HKEHotKeysCollection::eraseHotKeysWithApp(const std::wstring& folder)
{
    auto entry = _appHKTable.find(folder);
    if (entry == _appHKTable.end())
        return;
    std::vector<HKEHotKey*>& list = entry->second;
    std::size_t done = 0;
    // Stops at the first null entry, and entries from there on are kept.
    for (; done < list.size() && list[done]; ++done) {
        HKEHotKey* hotKey = list[done];
        const unsigned left = hotKey->removeMenuWithApp(folder);
        // A key still used by another folder stays installed and owned.
        if (left != 0)
            continue;
        auto held = _allHK.find(hotKey->numericId());
        if (held == _allHK.end() || held->second.get() != hotKey) {
            qvx::CoreTrace(qvx::kTraceLifeCycle, "HKE: inconsistency found in hotkeys collection");
            continue;
        }
        held->second->uninstall();
        // The index entry is removed only if it still points at this key, so an entry belonging to
        // another key survives.
        if (auto indexed = _idByCombination.find(hotKey->stringId());
            indexed != _idByCombination.end() && indexed->second == hotKey->numericId())
            _idByCombination.erase(indexed);
        _allHK.erase(held);
    }
    // Pointers processed above, including those to keys just destroyed, are dropped together; the
    // folder's entry itself stays, possibly empty.
    list.erase(list.begin(), list.begin() + std::ptrdiff_t(done));
}
