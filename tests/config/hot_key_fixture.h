/*
 * Builds each hot-key test's world inside a temporary environment. SetUp writes a resource bundle
 * and an empty working-copy folder, then makes a window with a two-column list. It writes a free
 * port into the preferences and starts the command server on that port. TestMenu exposes a menu's
 * hot-key fields so that CaptureKeys can send raw key presses to orbimenu::CaptureKeyPress, while
 * HotKeyCommands counts the 'hotk' commands that reach the list. SetUp and TearDown reset the
 * process-wide state (menu mappings, shortcuts pop-up, edit field, pop-up choices, key modifiers,
 * keyboard layout, beep count) so one test's settings never reach the next.
 */
#pragma once
// A list control in a window, the shortcuts pop-up as the nib makes it, menus with hot-key records
// in a temporary HOME, and a stand-in command server on the event server's port that records the
// messages the background program would get.

#include "MenuBundle.h"
#include "DeviceEventClient.h"
#include "EventServerPort.h"
#include "command_server/command_server_process.h"
#include "config/ShortcutCapture.h"
#include "menus/HotKeyText.h"
#include "support/runtime_support.h"
#include "testsupport/temp_environment.h"

#include <standin/core.h>
#include <standin/input_routing.h>
#include <standin/keyboard_layout.h>
#include <standin/toolkit/sheets.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace hotkeys_test {

namespace fs = std::filesystem;

// Modifier bit masks, combined with | to build the modifiers passed to Glyphs.
inline constexpr UInt32 kCmd = 0x0100, kShift = 0x0200, kOpt = 0x0800, kCtl = 0x1000;
// What a menu whose record holds no hot key shows as its text.
inline const std::wstring kNoHotKey = L" ";
// Message texts to match against what the server records, for turning hot keys off and back on.
inline const std::string kDisable = "<disable_hotkeys>1</disable_hotkeys>";
inline const std::string kEnable = "<reenable_hotkeys>1</reenable_hotkeys>";

using orbimenu::CFText;

// Converts CF strings to std::wstring so assertions can compare them with wide literals.
inline std::wstring W(CFStringRef text) { return orbimenu::WideText(text); }
inline std::wstring W(const PPx::CFString& text) { return orbimenu::WideText(text.Get()); }
inline std::wstring Glyphs(UInt32 modifiers)
{
    // Four UniChars of room; count starts at that capacity and is passed by address.
    UniChar glyphs[4] {};
    long count = 4;
    return W(orbimenu::ModifierGlyphString(modifiers, glyphs, &count));
}

inline void WriteFile(const fs::path& path, const std::string& text)
{
    // Parent folders are made first, so callers may write into paths that do not exist yet; the
    // stream closes at the end of the statement.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The nib's "shortcuts" menu: keyboard, mouse buttons 1 to 4, device buttons 1 to 3, clear.
inline MenuRef ShortcutsPopUp()
{
    MenuRef menu = nullptr;
    CreateNewMenu(200, 0, &menu);
    const char* items[] = {"Type a shortcut", "-", "Primary", "Secondary", "Middle", "Fourth", "-", "Button1",
        "Button2", "Button3", "-", "Clear"};
    // command++ gives every item, separators included, the next value, so "Clear", the twelfth
    // item, gets 'sc01' plus 11.
    MenuCommand command = 'sc01';
    for (const char* text : items) {
        const bool separator = std::string(text) == "-";
        AppendMenuItemTextWithCFString(menu, PPx::CFString(separator ? "" : text).Get(),
            separator ? MenuItemAttributes(kMenuItemAttrSeparator) : 0, command++, nullptr);
    }
    return menu;
}

// A menu whose hot-key fields the test reaches, as its list row does.
class TestMenu : public orbimenuMenu {
public:
    TestMenu(const PPx::FSObject& file, HotKeys::c_HotKeyType* record) : orbimenuMenu(file, record) {}
    // Hands over the menu's record pointer and the addresses of its pop-up item and hot-key text,
    // so CaptureKeyPress changes them in place.
    orbimenu::MenuHotKeyFields Fields() { return {this, mHotKey, &mPopUpItem, &mHotKeyText}; }
};

// The key handler a menu row installs on the capture's field.
class CaptureKeys : public PPx::RawKeyDownDoer {
public:
    explicit CaptureKeys(TestMenu& menu) : mMenu(menu) {}

protected:
    OSStatus DoRawKeyDown(PPx::SysCarbonEvent&, char, UInt32 keyCode, UInt32 modifiers, UInt32 keyboardType) override
    {
        // The status CaptureKeyPress returns becomes the handler's result.
        return orbimenu::CaptureKeyPress(mMenu.Fields(), keyCode, modifiers, keyboardType);
    }

private:
    // Held by reference: the menu must outlive this handler.
    TestMenu& mMenu;
};

// Counts the command 'hotk' reaching the list.
class HotKeyCommands : public PPx::SpecificCommandDoer<'hotk'> {
public:
    int count = 0;

protected:
    OSStatus DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'hotk'>) override
    {
        // Returning noErr marks the command as handled after counting it.
        ++count;
        return noErr;
    }
};

class HotKeyFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        const fs::path resources = menus_test::MakeCurrentBundle(env.root() / "Trelvo orbimenu.bundle");
        fs::copy(fs::path(CORE_RESOURCES) / "English.lproj", resources / "English.lproj", fs::copy_options::recursive);
        // The defaults keep command-R.
        WriteFile(resources / "menus" / "~hotkeys",
            "<HotKeys><HotKey><Menu>Shipped</Menu><Key>R</Key><Device>keyboard</Device><Modifier>command</Modifier>"
            "<VirtualKey>15</VirtualKey></HotKey></HotKeys>");
        // The mappings are static, so menus from an earlier test would otherwise remain.
        orbimenuMenu::sMenuMappings().clear();
        working = env.home() / "Library" / "Preferences" / "Trelvo orbimenu Preferences" / "Safari" / "~temp";
        fs::create_directories(working);

        const Rect windowBounds {100, 100, 400, 600};
        // An ASSERT failure ends SetUp early, which is why TearDown checks window for null.
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowCompositingAttribute, &windowBounds, &window), noErr);
        const Rect listBounds {10, 10, 290, 490};
        ASSERT_EQ(CreateDataBrowserControl(window, &listBounds, kDataBrowserListView, &list), noErr);
        for (DataBrowserPropertyID column : {DataBrowserPropertyID('ticn'), DataBrowserPropertyID('hotk')}) {
            DataBrowserListViewColumnDesc desc {};
            // Column 'ticn' shows text and 'hotk' a pop-up menu.
            desc.propertyDesc = {column, column == 'ticn' ? kDataBrowserTextType : kDataBrowserPopupMenuType, 0};
            desc.headerBtnDesc.minimumWidth = 200;
            AddDataBrowserListViewColumn(list, &desc, kDataBrowserListViewAppendColumn);
        }
        SetDataBrowserTableViewRowHeight(list, 20);
        const DataBrowserItemID rows[] = {kRowA, kRowB};
        // Rows kRowA and kRowB are added at the root (container 0).
        AddDataBrowserItems(list, 0, 2, rows, 0);
        ShowWindow(window);
        SelectWindow(window);
        // Installed on the list's own target, so only commands sent to the list are counted.
        hotk.Install(GetControlEventTarget(list));

        orbimenu::InstallShortcutsMenu(ShortcutsPopUp());

        const int port = runtime_test::FreePort();
        runtime_test::WritePortPreference(env, qvx::kDeviceEventServerAppId, qvx::kDeviceEventServerPort, port);
        server = std::make_unique<command_server::testing::CommandServerProcess>("Trelvo orbimenu Helper", port);
        standin::ResetBeepCount();
    }
    void TearDown() override
    {
        // The edit field is dropped before its shortcuts menu is uninstalled and before its helper
        // is reset.
        orbimenu::sEditField().reset();
        orbimenu::InstallShortcutsMenu(nullptr);
        orbimenu::sEditFieldHelper().reset();
        standin::toolkit::ClearPopUpChoices();
        standin::events::SetKeyModifiers(0);
        // Restores the defaults a test may have changed: no modifiers held and a keyboard layout
        // present.
        standin::events::SetKeyboardLayoutPresent(true);
        orbimenu::detail::ForgetKeyboardLayout();
        hotk.Remove();
        if (window)
            DisposeWindow(window);
    }

    // A menu of the working copy with its own record; `key` etc. as the record holds them.
    std::unique_ptr<HotKeys::c_HotKeyType> Record(const std::wstring& key = L"", const std::wstring& device = L"",
        const std::wstring& modifier = L"", const std::wstring& virtualKey = L"")
    {
        // Empty arguments leave the matching record fields empty.
        auto record = std::make_unique<HotKeys::c_HotKeyType>();
        record->set_Key(key);
        record->set_Device(device);
        record->set_Modifier(modifier);
        record->set_VirtualKey(virtualKey);
        return record;
    }
    trl::auto_retained<TestMenu> Menu(const std::string& name, HotKeys::c_HotKeyType* record)
    {
        // Each menu gets a one-item file in the working copy, so the FSObject names a real file.
        WriteFile(working / name, "<Menu><MenuItem>a</MenuItem></Menu>\n");
        return trl::auto_retained<TestMenu>(new TestMenu(PPx::FSObject((working / name).string()), record));
    }

    std::vector<std::string> Messages() { return server->Requests(); }
    // The latest sheet on the window.
    const standin::toolkit::SheetRecord* LastSheet() const
    {
        const auto& sheets = standin::toolkit::SheetsShown();
        // Null when no sheet has been shown yet.
        return sheets.empty() ? nullptr : &sheets.back();
    }
    // Widens each UTF-16 unit into one wchar_t on its own, so a surrogate pair stays as two units.
    static std::wstring Text(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

    static constexpr DataBrowserItemID kRowA = 1, kRowB = 2;
    trelvo::test::TempEnvironment env;
    fs::path working;
    WindowRef window = nullptr;
    ControlRef list = nullptr;
    HotKeyCommands hotk;
    std::unique_ptr<command_server::testing::CommandServerProcess> server;
};

}
