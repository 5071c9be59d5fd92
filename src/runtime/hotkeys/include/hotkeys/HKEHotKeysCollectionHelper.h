#pragma once
// The platform side of the hot-key collection: the settings folder and the "~settings" resource,
// the listing of application folders, and the event handlers and mouse event tap that serve the
// hot keys. Each install operation does nothing when its handler is already there.

#include "hotkeys/HKEMouseEventTap.h"

#include <standin/events.h>
#include <standin/ppx.h>

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

class HKEHotKey;
class HKEHotKeysCollection;

class HKEHotKeysCollectionHelper {
public:
    virtual ~HKEHotKeysCollectionHelper() = default;
    virtual void deriveConfiguredApps(std::vector<std::wstring>& apps,
        std::map<std::wstring, std::vector<HKEHotKey*>>& table) = 0;
    virtual void getSettingsFilepathCString(char* buffer, std::size_t size) const = 0;
    virtual std::wstring configPath() const = 0;
    virtual std::string stringValue() const = 0;
    virtual OSStatus installKeyboardHotKeysHandler() = 0;
    virtual OSStatus installZephrinHotKeysHandler() = 0;
    virtual OSStatus installMouseHotKeysHandler() = 0;
    virtual OSStatus installFrontAppSwitchHandler() = 0;
    virtual OSStatus installUserSessionHandler() = 0;
    virtual void uninstallHotKeyHandlers() = 0;
};

class HKEHotKeysCollectionHelperMac : public HKEHotKeysCollectionHelper {
public:
    // Creates the per-user settings folder when missing; throws 'cfnr' without a current bundle.
    explicit HKEHotKeysCollectionHelperMac(HKEHotKeysCollection* collection);
    // Also releases the mouse event tap.
    ~HKEHotKeysCollectionHelperMac() override;
    HKEHotKeysCollectionHelperMac(const HKEHotKeysCollectionHelperMac&) = delete;
    HKEHotKeysCollectionHelperMac& operator=(const HKEHotKeysCollectionHelperMac&) = delete;

    void deriveConfiguredApps(std::vector<std::wstring>& apps,
        std::map<std::wstring, std::vector<HKEHotKey*>>& table) override;
    void getSettingsFilepathCString(char* buffer, std::size_t size) const override;
    std::wstring configPath() const override;
    std::string stringValue() const override;
    OSStatus installKeyboardHotKeysHandler() override;
    OSStatus installZephrinHotKeysHandler() override;
    OSStatus installMouseHotKeysHandler() override;
    OSStatus installFrontAppSwitchHandler() override;
    OSStatus installUserSessionHandler() override;
    void uninstallHotKeyHandlers() override;

    EventHandlerRef keyboardHandler() const { return m_keyboardHandler; }
    EventHandlerRef zephrinHandler() const { return m_zephrinHandler; }
    CFMachPortRef mouseEventTap() const { return m_mouseEventTap; }
    EventHandlerRef frontAppSwitchHandler() const { return m_frontAppSwitchHandler; }
    EventHandlerRef userSessionHandler() const { return m_userSessionHandler; }

private:
    OSStatus installHandler(EventHandlerRef& handler, EventHandlerUPP proc, const EventTypeSpec* types,
        ItemCount count);
    static void removeHandler(EventHandlerRef& handler);

    HKEHotKeysCollection* m_collection;
    EventHandlerRef m_keyboardHandler = nullptr;
    EventHandlerRef m_zephrinHandler = nullptr;
    CFMachPortRef m_mouseEventTap = nullptr; // owned
    EventHandlerRef m_frontAppSwitchHandler = nullptr;
    EventHandlerRef m_userSessionHandler = nullptr;
    PPx::CFString _configPath;
    PPx::CFString _settingsFilepath;
    std::vector<std::string> _cfConfiguredApps;
};
