/*
 * Tests single menus read from files: loading of slots on first use, the target application
 * default, command lookup through palettes, submenu and skin lookup, duplication with submenu
 * copies, and the shared table from hot-key text to menu. Menu builds each menu from a file
 * through CreateMenu, optionally bound to a hot-key record. MenuFile and Item write the XML that
 * each test places in the working copy, the set's defaults folder or elsewhere.
 */
#include "ModelFixture.h"

#include "menus/HotKeyText.h"
#include "menus/orbimenuMenu.h"
#include "menus/orbimenuUserMenu.h"
#include "menus/seams/Errors.h"

namespace {

using namespace model_test;
using orbimenu::kSetFolder;
using orbimenu::kWorkingCopy;

// Extra elements go before the items, and attributes go inside the opening tag.
std::string MenuFile(const std::string& items, const std::string& extra = "", const std::string& attributes = "")
{
    return "<Menu" + attributes + ">" + extra + items + "</Menu>\n";
}
std::string Item(const std::string& text, const std::string& submenu = "")
{
    // The SubmenuID attribute is written only when a submenu name is given.
    return "<MenuItem" + (submenu.empty() ? std::string() : " SubmenuID=\"" + submenu + "\"") + ">" + text + "</MenuItem>";
}

class MenusTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        working = MakeWorkingCopy("Safari");
    }
    trl::auto_retained<orbimenuMenu> Menu(const fs::path& file, HotKeys::c_HotKeyType* hotKey = nullptr)
    {
        return trl::auto_retained<orbimenuMenu>(orbimenuMenu::CreateMenu(FileAt(file), hotKey));
    }
    fs::path working;
};

TEST_F(MenusTest, SlotsAreCountedAndExtendedAndTheTargetDefaultsToTheSet)
{
    // Six items: two commands, three empty slots, and an empty slot with a submenu.
    WriteFile(working / "Tools", MenuFile(Item("a") + Item("b") + Item("") + Item("") + Item("") + Item("", "Sub")));
    auto tools = Menu(working / "Tools");
    EXPECT_EQ(tools->NumItems(), 0);  // not loaded yet
    EXPECT_EQ(W(tools->MenuSetName()), L"Safari");
    EXPECT_EQ(tools->TargetApp().get_Name(), L"Safari");
    // The earlier calls loaded the file. NumItems then answers 3 for these six items.
    EXPECT_EQ(tools->NumItems(), 3);
    EXPECT_TRUE(tools->HasSubmenu(5));
    EXPECT_FALSE(tools->HasSubmenu(1));
    // Asking for slot 7 extends the record to eight items.
    ASSERT_TRUE(tools->MenuItemInfo(7));
    EXPECT_EQ(tools->Record()->size_MenuItem(), 8u);
    // Both assignments to slot 0 are refused and leave its item as it was.
    EXPECT_FALSE(tools->Assign(static_cast<orbimenuCmd*>(nullptr), 0));
    EXPECT_FALSE(tools->Assign(PPx::CFURL(CFURLCreateWithString(nullptr, CF(L"http://x").Get(), nullptr), PPx::retain_No), 0));
    EXPECT_EQ(tools->Record()->get_MenuItem(0).get_MenuItemType(), L"a");

    WriteFile(working / "Named", MenuFile(Item("a"), "<TargetApp><Name>Mail</Name></TargetApp>"));
    EXPECT_EQ(Menu(working / "Named")->TargetApp().get_Name(), L"Mail");

    WriteFile(menus / "Loose", MenuFile(Item("a")));
    // A menu outside any set folder has an empty set name.
    EXPECT_EQ(W(Menu(menus / "Loose")->MenuSetName()), L"");
    // a file that is no menu gives an empty one
    WriteFile(working / "Broken", "not xml at all");
    // A file that does not parse gives a menu with no items, no command and no skin, instead of an
    // error.
    auto broken = Menu(working / "Broken");
    EXPECT_EQ(broken->NumItems(), 0);
    EXPECT_FALSE(broken->GetCommand(0));
    EXPECT_FALSE(broken->HasSkin());
}

TEST_F(MenusTest, SlotsResolveCommandsThroughThePalettes)
{
    WriteCommands("Safari", Command("reload", "Reload"));
    LoadedPalette palette(CF(L"Safari"));
    // One command id, one URL and one id that no palette knows.
    WriteFile(working / "Tools", MenuFile(Item("reload") + Item("http://example.com") + Item("unknown")));
    auto tools = Menu(working / "Tools");
    ASSERT_TRUE(tools->GetCommand(0));
    EXPECT_EQ(W(tools->GetCommand(0)->Name()), L"Reload");
    // A URL slot resolves to a command named after the URL.
    EXPECT_EQ(W(tools->GetCommand(1)->Name()), L"http://example.com");
    EXPECT_FALSE(tools->GetCommand(2));
    // A slot past the last item resolves to nothing.
    EXPECT_FALSE(tools->GetCommand(6));
}

TEST_F(MenusTest, SubmenusAreFoundInTheSetThenInTheDefaults)
{
    WriteFile(menus / "Safari" / "Shipped", MenuFile(Item("x")));
    WriteFile(UserRoot() / "Safari" / "Mine", MenuFile(Item("y")));
    // This file lies outside every set folder. The last item below reaches it only through
    // parent-folder steps.
    WriteFile(env.root() / "victim", MenuFile(Item("secret")));
    WriteFile(UserRoot() / "Safari" / "Top",
        MenuFile(Item("", "Shipped") + Item("", "Mine") + Item("", "Nowhere") + Item("", "../../../../../victim")));
    auto top = Menu(UserRoot() / "Safari" / "Top");
    // The shipped submenu is found in the set's defaults folder.
    auto shipped = top->GetSubmenu(0, kSetFolder);
    ASSERT_TRUE(shipped);
    EXPECT_EQ(PathOf(shipped->File()), menus / "Safari" / "Shipped");
    EXPECT_EQ(W(top->GetSubmenu(1, kSetFolder)->Name()), L"Mine");
    EXPECT_FALSE(top->GetSubmenu(1, kWorkingCopy));  // not in the working copy nor the defaults
    EXPECT_FALSE(top->GetSubmenu(2, kSetFolder));
    EXPECT_FALSE(top->GetSubmenu(3, kSetFolder));  // a name from the file never leaves the set's folders

    // Without the defaults folder the set name cannot be told, even for a submenu of the set's own.
    trl::auto_retained<orbimenuMenu> mine(orbimenuUserMenu::CreateMenu(FileAt(UserRoot() / "Safari" / "Top"), nullptr));
    // Making a bundle current without the defaults folder leaves the set name undeterminable, so
    // every call that needs it throws.
    menus_test::MakeCurrentBundle(env.root() / "Other.bundle", false);
    EXPECT_THROW(top->MenuSetName(), orbimenu::RuntimeError);
    EXPECT_THROW(top->GetSubmenu(1, kSetFolder), orbimenu::RuntimeError);
    EXPECT_THROW(mine->GetSubmenu(1, kSetFolder), orbimenu::RuntimeError);
    // Slot 4 does not exist, so there is no submenu to look up and nothing throws.
    EXPECT_TRUE(top->GetSubmenu(4, kSetFolder) == nullptr);  // no submenu asks nothing
}

TEST_F(MenusTest, SkinsAreLookedUpAsURLThenUserSkinsThenShippedSkins)
{
    WriteFile(resources / "skins" / "Metal", "skin");
    WriteFile(UserRoot() / "~skins" / "Glass", "skin");
    WriteFile(env.root() / "elsewhere" / "Wood", "skin");
    struct Case {
        std::string skin;
        fs::path expected;
    };
    // A bare name is looked for in the user's skins, then in the shipped skins. A file URL is
    // taken as given. An unknown name or a parent-folder path yields a skin file that does not
    // exist.
    const Case cases[] = {
        {"Metal", resources / "skins" / "Metal"},
        {"Glass", UserRoot() / "~skins" / "Glass"},
        {"file://" + (env.root() / "elsewhere" / "Wood").string(), env.root() / "elsewhere" / "Wood"},
        {"Missing", {}},
        {"../../../elsewhere/Wood", {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skin);
        const fs::path file = working / ("Skinned" + std::to_string(n++));
        WriteFile(file, MenuFile(Item("a"), "<Skin>" + c.skin + "</Skin>"));
        auto menu = Menu(file);
        // HasSkin only reports that the menu names a skin, even one that cannot be found.
        EXPECT_TRUE(menu->HasSkin());
        PPx::FSObject skin = menu->SkinFile();
        EXPECT_EQ(skin.Exists(), !c.expected.empty());
        if (!c.expected.empty()) {
            EXPECT_EQ(PathOf(skin), c.expected);
        }
    }
}

TEST_F(MenusTest, DuplicateFindsAFreeNameAndCopiesSubmenusButNotRecentItems)
{
    // The first two copy names are taken, so the duplicate becomes copy 2.
    WriteFile(working / "Tools", MenuFile(Item("a", "Sub") + Item("", "MRU Docs") + Item("", "Gone")));
    WriteFile(working / "Sub", MenuFile(Item("b", "SubSub")));
    WriteFile(working / "SubSub", MenuFile(Item("c")));
    WriteFile(working / "Tools copy", "x");
    WriteFile(working / "Tools copy 1", "x");
    auto tools = Menu(working / "Tools");
    EXPECT_EQ(W(tools->Duplicate()), L"Tools copy 2");
    auto copy = Menu(working / "Tools copy 2");
    ASSERT_TRUE(copy->MenuItemInfo(0));
    EXPECT_EQ(copy->MenuItemInfo(0)->get_SubmenuID(), L"Sub copy");
    // The recent-items id and a submenu with no file are kept as they are.
    EXPECT_EQ(copy->MenuItemInfo(1)->get_SubmenuID(), L"MRU Docs");
    EXPECT_EQ(copy->MenuItemInfo(2)->get_SubmenuID(), L"Gone");
    // Submenus are copied recursively, and each copy points at the copy of its own submenu.
    EXPECT_NE(ReadFile(working / "Sub copy").find("SubmenuID=\"SubSub copy\""), std::string::npos);
    EXPECT_TRUE(fs::exists(working / "SubSub copy"));
}

TEST_F(MenusTest, DuplicateTreatsANameDifferingOnlyInCaseAsTaken)
{
    struct Case {
        std::string menu, existing;
        std::wstring expected;
    } const cases[] = {
        {"Menu", "menu copy", L"Menu copy 1"},
        {"Menu", "MENU COPY 1", L"Menu copy"},
        {"R\xC3\xA9glages", "r\xC3\xA9glages copy", L"R\u00E9glages copy 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.existing);
        // Each case starts from an empty folder, so earlier copies do not take names.
        const fs::path folder = MakeWorkingCopy("Case");
        fs::remove_all(folder);
        fs::create_directories(folder);
        WriteFile(folder / c.menu, MenuFile(Item("a")));
        WriteFile(folder / c.existing, "x");
        EXPECT_EQ(W(Menu(folder / c.menu)->Duplicate()), c.expected);
        // The file whose name was taken is left untouched.
        EXPECT_EQ(ReadFile(folder / c.existing), "x");
    }
}

TEST_F(MenusTest, HotKeyTextsAreReservedMovedAndFreed)
{
    WriteFile(menus / "~hotkeys",
        "<HotKeys><HotKey><Menu>Shipped</Menu><Key>K</Key><Device>keyboard</Device><Modifier>command</Modifier>"
        "</HotKey></HotKeys>");
    // The reserved text is the command glyph, a space, then the key.
    const PPx::CFString reserved = CF(std::wstring(1, wchar_t(orbimenu::kCommandGlyph)) + L" K");
    HotKeys::c_HotKeyType record;
    record.set_Key(L"K");
    record.set_Device(L"keyboard");
    record.set_Modifier(L"command");
    WriteFile(working / "Tools", MenuFile(Item("a")));
    {
        auto tools = Menu(working / "Tools", &record);
        auto& mappings = orbimenuMenu::sMenuMappings();
        ASSERT_EQ(mappings.count(reserved), 1u);
        EXPECT_EQ(mappings[reserved], tools.get());
        EXPECT_EQ(tools->HotKeyText(), reserved);
        // Pop-up item 1 goes with a keyboard shortcut.
        EXPECT_EQ(tools->PopUpItem(), 1);
        // Binding the record also writes the menu's name into it.
        EXPECT_EQ(record.get_Menu(), L"Tools");

        // the same text on another menu moves the entry there
        HotKeys::c_HotKeyType other = record;
        auto second = Menu(working / "Tools", &other);
        EXPECT_EQ(mappings[reserved], second.get());
        second.reset();
        // Destroying the second menu removes the entry it held, even though the first menu has the
        // same text. A fresh SetShortcut reserves the text again.
        EXPECT_EQ(mappings.count(reserved), 0u);
        tools->SetShortcut(&record, true);
        EXPECT_EQ(mappings[reserved], tools.get());

        // an empty text frees the menu's own entry, never another menu's
        HotKeys::c_HotKeyType taken = record;
        auto third = Menu(working / "Tools", &taken);
        // Clearing the first menu leaves the entry that the third menu now holds.
        tools->ClearShortcut();
        EXPECT_EQ(W(tools->HotKeyText()), L"");
        EXPECT_EQ(mappings[reserved], third.get());
        third->ClearShortcut();
        EXPECT_EQ(mappings.count(reserved), 0u);
    }
    // Every menu is gone at scope end, and so is the entry.
    EXPECT_EQ(orbimenuMenu::sMenuMappings().count(reserved), 0u);
}

TEST_F(MenusTest, ShortcutsWithoutTheRecordsText)
{
    HotKeys::c_HotKeyType record;
    record.set_Key(L"");
    record.set_Device(L"");
    auto tools = Menu(working / "Tools", &record);
    record.set_Key(L"Q");
    record.set_Device(L"keyboard");
    tools->SetShortcut(&record, false);  // pop-up item 0: the record is emptied
    EXPECT_EQ(record.get_Key(), L"");
    EXPECT_EQ(record.get_Device(), L"");
    // Emptying clears key and device but leaves the modifier and virtual key set.
    EXPECT_TRUE(record.isset_Modifier());
    EXPECT_TRUE(record.isset_VirtualKey());
    EXPECT_EQ(record.get_Menu(), L"Tools");

    record.set_Key(L"Z");
    record.set_Device(L"keyboard");
    record.set_Modifier(L"shift");
    tools->SetShortcut(&record, true);
    HotKeys::c_HotKeyType rebuilt;
    tools->SetShortcut(&rebuilt, false);  // rebuilt from the menu's text
    EXPECT_EQ(rebuilt.get_Key(), L"Z");
    EXPECT_EQ(rebuilt.get_Device(), L"keyboard");
    EXPECT_EQ(rebuilt.get_Modifier(), L"shift");
    EXPECT_EQ(rebuilt.get_Menu(), L"Tools");
    tools->ClearShortcut();
    EXPECT_EQ(W(tools->HotKeyText()), L"");
    // ClearShortcut also empties the record most recently given to SetShortcut, which here is
    // rebuilt.
    EXPECT_EQ(rebuilt.get_Key(), L"");
}

}
