/*
 * Holds the platform side of the collection: the settings folder and settings file paths, the scan
 * for application folders, and the Carbon event handlers and mouse event tap that deliver hot key
 * events. Each handler and the tap receive the collection pointer as user data. Install calls may
 * repeat, since a handler already held is left alone, and removal nulls the reference so it can be
 * installed again. uninstallHotKeyHandlers removes only the keyboard and Zephrin handlers and
 * disables the tap; the rest go in the destructor.
 */
#include "hotkeys/HKEHotKeysCollectionHelper.h"

#include "CoreTrace.h"
#include "CorvantCocoaUtils.h"
#include "Platform.h"
#include "QvxUtils.h"
#include "ZephrinInterface.h"
#include "hotkeys/HKEHandlers.h"
#include "hotkeys/HKEMouseEventTap.h"
#include "menus/MenuFolders.h"
#include "orbimenuEnv.h"

#include <cstdio>
#include <cstring>

namespace {

std::string FirstBytes(const std::string& text, std::size_t most)
{
    return text.substr(0, most);
}

}

// The trailing delimiter on the config path lets a folder name be appended directly, as
// reloadHotkeysForApp does.
HKEHotKeysCollectionHelperMac::HKEHotKeysCollectionHelperMac(HKEHotKeysCollection* collection)
    : m_collection(collection)
    , _configPath(orbimenu::UserPrefsFolder().GetPOSIXPath() + qvx::Platform::kPathDelimiterCStr)
    , _settingsFilepath(orbimenu::SettingsFile().GetPOSIXPath())
{
}

HKEHotKeysCollectionHelperMac::~HKEHotKeysCollectionHelperMac()
{
    uninstallHotKeyHandlers();
    removeHandler(m_frontAppSwitchHandler);
    removeHandler(m_userSessionHandler);
    if (m_mouseEventTap) {
        CFMachPortInvalidate(m_mouseEventTap);
        // etPort is nulled when it is this tap, so TerminateEventTap cannot release it a second
        // time.
        if (m_mouseEventTap == etPort)
            etPort = nullptr;
        CFRelease(m_mouseEventTap);
    }
}

void HKEHotKeysCollectionHelperMac::deriveConfiguredApps(std::vector<std::wstring>& apps,
    std::map<std::wstring, std::vector<HKEHotKey*>>& table)
{
    // apps and table are only added to, and the collection clears them first. Each folder gets an
    // empty table entry, so a folder with no valid keys still has one.
    _cfConfiguredApps.clear();
    CFMutableArrayRef listed = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    DirectoriesAtPath(_configPath.UseRef(), listed);
    for (CFIndex index = 0; index < CFArrayGetCount(listed); ++index) {
        auto path = static_cast<CFStringRef>(CFArrayGetValueAtIndex(listed, index));
        _cfConfiguredApps.push_back(standin::cf::ToUtf8(path));
        const std::wstring folder = qvx::WideFromCF(path);
        apps.push_back(folder);
        table[folder].clear();
    }
    CFRelease(listed);
}

void HKEHotKeysCollectionHelperMac::getSettingsFilepathCString(char* buffer, std::size_t size) const
{
    PPx::ThrowIfNilCF(_settingsFilepath.UseRef());
    // A size of 0 writes nothing. Otherwise at most size - 1 bytes are copied and the text is
    // terminated, so a 600-byte path in 512 bytes keeps 511.
    if (size == 0)
        return;
    const std::string path = _settingsFilepath.GetUTF8();
    const std::size_t length = std::min(path.size(), size - 1);
    std::memcpy(buffer, path.data(), length);
    buffer[length] = '\0';
}

std::wstring HKEHotKeysCollectionHelperMac::configPath() const
{
    PPx::ThrowIfNilCF(_configPath.UseRef());
    return qvx::WideFromCF(_configPath.UseRef());
}

std::string HKEHotKeysCollectionHelperMac::stringValue() const
{
    char handlers[1024];
    // A handler shown as 0 is not installed.
    std::snprintf(handlers, sizeof handlers,
        "Event Handlers: Keyboard handler installed? %#lx; Zephrin handler installed? %#lx; Mouse EventTap port: "
        "%#lx; Front app switch handler installed? %#lx; User session handler installed? %#lx; ",
        reinterpret_cast<unsigned long>(m_keyboardHandler), reinterpret_cast<unsigned long>(m_zephrinHandler),
        reinterpret_cast<unsigned long>(m_mouseEventTap),
        reinterpret_cast<unsigned long>(m_frontAppSwitchHandler),
        reinterpret_cast<unsigned long>(m_userSessionHandler));
    std::string text = handlers;
    text += "\n_settingsFilepath=" + FirstBytes(_settingsFilepath.GetUTF8(), 255);
    text += "\n_configPath=" + FirstBytes(_configPath.GetUTF8(), 255);
    text += "\n_cfConfiguredApps:\n";
    for (const std::string& path : _cfConfiguredApps)
        text += "  {" + path + "}\n";
    return text;
}

OSStatus HKEHotKeysCollectionHelperMac::installHandler(EventHandlerRef& handler, EventHandlerUPP proc,
    const EventTypeSpec* types, ItemCount count)
{
    // A handler already held is kept, so init and each folder reload do not stack duplicate
    // handlers.
    if (handler)
        return noErr;
    return InstallEventHandler(GetApplicationEventTarget(), proc, count, types, m_collection, &handler);
}

void HKEHotKeysCollectionHelperMac::removeHandler(EventHandlerRef& handler)
{
    if (handler)
        RemoveEventHandler(handler);
    // Nulled even when nothing was held, so installHandler will install again.
    handler = nullptr;
}

OSStatus HKEHotKeysCollectionHelperMac::installKeyboardHotKeysHandler()
{
    static const EventTypeSpec kTypes[] = { { kEventClassKeyboard, kEventHotKeyPressed },
        { kEventClassKeyboard, kEventHotKeyReleased } };
    return installHandler(m_keyboardHandler, HKERegisteredKeybHotKeyHandler, kTypes, 2);
}

OSStatus HKEHotKeysCollectionHelperMac::installZephrinHotKeysHandler()
{
    static const EventTypeSpec kTypes[] = { { kEventClassZephrin, kEventZephrinButtonDown },
        { kEventClassZephrin, kEventZephrinButtonUp } };
    // Checked here as well so the trace line appears only when the handler is actually installed.
    if (m_zephrinHandler)
        return noErr;
    qvx::CoreTrace(qvx::kTraceMessages, "HKE: reinstalling Quillon handler.");
    return installHandler(m_zephrinHandler, HKEZephrinHotKeyHandler, kTypes, 2);
}

OSStatus HKEHotKeysCollectionHelperMac::installMouseHotKeysHandler()
{
    using standin::toolkit::EventTapCall;
    // The tap is created once; later calls only re-enable it, and only when the enable call is
    // available.
    if (!m_mouseEventTap)
        m_mouseEventTap = InitMouseEventTap(m_collection);
    else if (standin::toolkit::IsEventTapCallPresent(EventTapCall::kTapEnable))
        CGEventTapEnable(m_mouseEventTap, true);
    return noErr;
}

OSStatus HKEHotKeysCollectionHelperMac::installFrontAppSwitchHandler()
{
    static const EventTypeSpec kTypes[] = { { kEventClassApplication, kEventAppFrontSwitched } };
    return installHandler(m_frontAppSwitchHandler, HKEFrontAppSwitchHandler, kTypes, 1);
}

OSStatus HKEHotKeysCollectionHelperMac::installUserSessionHandler()
{
    static const EventTypeSpec kTypes[] = { { kEventClassSystem, kEventSystemUserSessionActivated },
        { kEventClassSystem, kEventSystemUserSessionDeactivated } };
    return installHandler(m_userSessionHandler, HKEUserSessionHandler, kTypes, 2);
}

void HKEHotKeysCollectionHelperMac::uninstallHotKeyHandlers()
{
    removeHandler(m_keyboardHandler);
    removeHandler(m_zephrinHandler);
    if (m_mouseEventTap && standin::toolkit::IsEventTapCallPresent(standin::toolkit::EventTapCall::kTapEnable))
        CGEventTapEnable(m_mouseEventTap, false);
}
