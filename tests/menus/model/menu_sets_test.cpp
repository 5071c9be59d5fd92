/*
 * Tests menu sets: one live object per set name or alias, reading and saving the hot-key table,
 * creating, renaming and dropping menus, flushing and reloading, palette release, and the alias
 * and hot-key lookup tables. Set wraps MakeOne in auto_retained, so each set goes away when its
 * scope ends. Many tests use that scope end to check what the set wrote, or left alone, on disk.
 * The fixture gives each test a working copy of the set and an empty defaults folder for it under
 * menus.
 */
#include "ModelFixture.h"

#include "menus/HotKeyText.h"
#include "menus/orbimenuMenuSet.h"
#include "menus/seams/Errors.h"
#include "testsupport/hostile_files.h"

#include <chrono>
#include <map>
#include <vector>

namespace {

using namespace model_test;

// Builds one hot-key record. Key and device default to empty, which gives a record naming only its
// menu.
std::string HotKey(const std::string& menu, const std::string& key = "", const std::string& device = "")
{
    return "<HotKey><Menu>" + menu + "</Menu><Key>" + key + "</Key><Device>" + device + "</Device></HotKey>";
}

class MenuSetsTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        // User-side folder of the set. Hot-key tables and user menus in these tests are written
        // here, and the defaults folder holds shipped menus.
        working = MakeWorkingCopy("Safari");
        fs::create_directories(menus / "Safari");
    }
    // MakeOne returns null while a set of the same name or alias is alive, so Set can give an
    // empty holder.
    trl::auto_retained<orbimenuMenuSet> Set(const wchar_t* name = L"Safari", const wchar_t* alias = L"")
    {
        return trl::auto_retained<orbimenuMenuSet>(orbimenuMenuSet::MakeOne(CF(name), CF(alias)));
    }
    fs::path working;
};

TEST_F(MenuSetsTest, OneObjectPerSetNameOrAlias)
{
    {
        auto safari = Set();
        ASSERT_TRUE(safari);
        EXPECT_EQ(W(safari->Name()), L"Safari");
        // The registry of live set names is static and is checked directly.
        EXPECT_EQ(orbimenuMenuSet::sMenuSetNames().count(CF(L"Safari")), 1u);
        EXPECT_FALSE(Set());
        auto system = Set(L"_System_", L"All Applications");
        // An alias replaces the name as the set's name, and the alias is then taken like any name.
        EXPECT_EQ(W(system->Name()), L"All Applications");
        EXPECT_FALSE(Set(L"All Applications"));
        EXPECT_THROW(orbimenuMenuSet::MakeOne(orbimenu::NullText(), CF(L"x")), orbimenu::RuntimeError);
    }
    // Both sets were released at the end of the inner scope, so the registry is empty and the name
    // can be used again.
    EXPECT_TRUE(orbimenuMenuSet::sMenuSetNames().empty());
    EXPECT_TRUE(Set());
}

class HostileLocalMenuSets : public MenuSetsTest {};

// A hot-key table too large to read: the set still makes menus, on an empty table, and never
// saves that table over the file.
TEST_F(HostileLocalMenuSets, AHugeHotKeyTableIsNeverReplaced)
{
    // 64 << 20 is 67108864 bytes. The file is sparse, so it costs little to create, and it begins
    // with a well-formed table.
    const std::uintmax_t size = std::uintmax_t(64) << 20;
    trelvo::test::WriteSparseFile(working / "~hotkeys", size, "<HotKeys>" + HotKey("Browse", "B", "keyboard") + "</HotKeys>");
    auto safari = Set();
    safari->Load();
    ASSERT_NE(safari->HotKeyTable(), nullptr);
    // The table is too large to read, so the set works on an empty table instead of failing to
    // load.
    EXPECT_EQ(safari->HotKeyTable()->size_HotKey(), 0u);
    trl::auto_retained<orbimenuMenu> made(safari->CreateMenu(CF(L""), orbimenuMenuSet::kUserMenu, nullptr));
    ASSERT_TRUE(made);
    // Gives the new menu a shortcut so the set has something real to save.
    orbimenu::SetDeviceInfoFromMenuValue(9, made->HotKeyRecord());
    made->HotKeyRecord()->set_Modifier(L"control");
    made->SetShortcut(made->HotKeyRecord(), true);
    safari->MarkDirty();
    // The save refuses, and the file keeps its full size, so the unread table was not replaced.
    EXPECT_FALSE(safari->SaveChanges());
    EXPECT_EQ(fs::file_size(working / "~hotkeys"), size);
}

// A damaged hot-key table: the set works on what was read, and neither saves it over the file nor,
// when nothing was read, deletes the file as an empty table.
TEST_F(MenuSetsTest, ADamagedHotKeyTableIsNeverWrittenOver)
{
    // Both texts leave a Menu element unclosed and hold a bare ampersand. The first also has a
    // good record before the break, and the second has nothing readable.
    const std::string damaged[] = {
        "<HotKeys TargetApp=\"Safari\">" + HotKey("Browse", "B", "keyboard") + "<HotKey><Menu>Edit & more</Menu>"
            + HotKey("Tools", "T", "keyboard") + "</HotKeys>",
        "<HotKeys TargetApp=\"Safari\"><HotKey><Menu>Edit & more</Menu>" + HotKey("Tools", "T", "keyboard") + "</HotKeys>",
    };
    for (const std::string& bytes : damaged) {
        SCOPED_TRACE(bytes);
        WriteFile(working / "~hotkeys", bytes);
        {
            auto safari = Set();
            safari->Load();
            trl::auto_retained<orbimenuMenu> made(safari->CreateMenu(CF(L""), orbimenuMenuSet::kUserMenu, nullptr));
            ASSERT_TRUE(made);
            safari->MarkDirty();
            EXPECT_FALSE(safari->SaveChanges());
            // The refused save leaves the set dirty. Destroying it dirty at the end of the scope
            // must not write either, which the next check proves.
            EXPECT_TRUE(safari->IsDirty());
        }
        // The bytes are unchanged after the set is gone, so neither the save nor the destructor
        // wrote or deleted the file.
        EXPECT_EQ(ReadFile(working / "~hotkeys"), bytes);
    }
}

TEST_F(MenuSetsTest, MenusAreMadeLoadedEditedSavedAndReloadedWithTheirHotKeys)
{
    WriteFile(working / "~hotkeys", "<HotKeys>" + HotKey("Browse", "B", "keyboard") + "</HotKeys>");
    WriteFile(working / "Browse", "<Menu><MenuItem>reload</MenuItem></Menu>");
    WriteFile(menus / "Safari" / "Shipped", "<Menu><MenuItem>stop</MenuItem></Menu>");
    {
        auto safari = Set();
        safari->Load();
        // The file names no target application, so the table takes the set's name.
        EXPECT_EQ(safari->HotKeyTable()->get_TargetApp(), L"Safari");
        // Maps each menu name to its record, for passing to CreateMenu.
        auto byMenu = orbimenuMenuSet::HotKeysTable(*safari->HotKeyTable());
        trl::auto_retained<orbimenuMenu> browse(safari->CreateMenu(CF(L"Browse"), orbimenuMenuSet::kUserMenu, byMenu[CF(L"Browse")]));
        // A default menu is read from the set's defaults folder and is not a user menu.
        trl::auto_retained<orbimenuMenu> shipped(safari->CreateMenu(CF(L"Shipped"), orbimenuMenuSet::kDefaultMenu, nullptr));
        ASSERT_TRUE(browse && shipped);
        EXPECT_NE(dynamic_cast<orbimenuUserMenu*>(browse.get()), nullptr);
        EXPECT_EQ(dynamic_cast<orbimenuUserMenu*>(shipped.get()), nullptr);
        EXPECT_EQ(PathOf(shipped->File()), menus / "Safari" / "Shipped");
        // Text for a keyboard key with no modifier: a space, then the key.
        EXPECT_EQ(W(browse->HotKeyText()), L" B");
        // Creating Shipped without a record appended one to the table.
        EXPECT_EQ(safari->HotKeyTable()->size_HotKey(), 2u);
        // A second menu with a name already in use is refused.
        EXPECT_FALSE(safari->CreateMenu(CF(L"Browse"), orbimenuMenuSet::kUserMenu, nullptr));

        // a new menu gets a mouse button and a device button in turn
        trl::auto_retained<orbimenuMenu> made(safari->CreateMenu(CF(L""), orbimenuMenuSet::kUserMenu, nullptr));
        EXPECT_EQ(W(made->Name()), L"Untitled");
        // Pop-up value 9 sets the device fields that reload, below, as the device, key and virtual
        // key.
        orbimenu::SetDeviceInfoFromMenuValue(9, made->HotKeyRecord());
        made->HotKeyRecord()->set_Modifier(L"control");
        made->SetShortcut(made->HotKeyRecord(), true);
        auto* user = dynamic_cast<orbimenuUserMenu*>(made.get());
        // A URL assigned to slot 2 is read back below as that slot's item type.
        user->Assign(PPx::CFURL(CFURLCreateWithString(nullptr, CF(L"http://example.com").Get(), nullptr), PPx::retain_No), 2);
        user->SaveChanges();
        safari->MarkDirty();
        // The menu file is written by the user menu's own save, and the hot-key table by the set's
        // save.
        EXPECT_TRUE(safari->SaveChanges());
    }
    auto again = Set();
    again->Load();
    // Every menu created above left a record in the table that was saved.
    ASSERT_EQ(again->HotKeyTable()->size_HotKey(), 4u);
    auto byMenu = orbimenuMenuSet::HotKeysTable(*again->HotKeyTable());
    HotKeys::c_HotKeyType* untitled = byMenu[CF(L"Untitled")];
    ASSERT_TRUE(untitled);
    EXPECT_EQ(untitled->get_Device(), L"zephrin");
    EXPECT_EQ(untitled->get_Key(), L"2");
    EXPECT_EQ(untitled->get_VirtualKey(), L"16");
    trl::auto_retained<orbimenuMenu> reread(again->CreateMenu(CF(L"Untitled"), orbimenuMenuSet::kUserMenu, untitled));
    // The control modifier shows as its glyph, followed by a space. The pop-up item 9 survives the
    // save.
    EXPECT_EQ(W(reread->HotKeyText()), std::wstring(1, wchar_t(orbimenu::kControlGlyph)) + L" ");
    EXPECT_EQ(reread->PopUpItem(), 9);
    EXPECT_EQ(reread->MenuItemInfo(2)->get_MenuItemType(), L"http://example.com");
}

// What the configuration window does to open a set: the set, its hot keys, each menu of the table
// loaded with the submenus of its slots; then everything dropped.
TEST_F(MenuSetsTest, OpeningASetAndDroppingItLeavesEveryFileAsItWas)
{
    WriteFile(working / "~hotkeys",
        "<HotKeys TargetApp=\"Safari\">" + HotKey("Browse", "B", "keyboard") + HotKey("Edit", "E", "keyboard")
            + "</HotKeys>");
    // "Browse" lacks its target application, which the load fills in without writing it.
    WriteFile(working / "Browse",
        "<Menu><Name>Browse</Name><MenuItem SubmenuID=\"~Browse-0-A\">x</MenuItem>"
        "<MenuItem SubmenuID=\"MRU Docs\">MRU Docs</MenuItem><MenuItem>reload</MenuItem></Menu>");
    WriteFile(working / "~Browse-0-A", "<Menu><MenuItem>stop</MenuItem></Menu>");
    WriteFile(working / "Edit", "<Menu>\n\t<Name>Edit</Name>\n\t<TargetApp>\n\t\t<Name>Safari</Name>\n\t</TargetApp>\n"
                                "\t<MenuItem>cut</MenuItem>\n</Menu>\n");
    WriteCommands("Safari", Command("reload", "Reload") + Command("stop", "Stop") + Command("cut", "Cut"));
    // An hour old, so that any write would show in the times however coarse they are.
    struct Seen {
        std::string bytes;
        fs::file_time_type time;
        bool operator==(const Seen&) const = default;
    };
    std::map<fs::path, Seen> before;
    for (const auto& entry : fs::recursive_directory_iterator(UserRoot())) {
        if (!entry.is_regular_file())
            continue;
        // Each file's time is set an hour back before it is recorded, so any later write changes
        // the time even on filesystems with coarse times.
        fs::last_write_time(entry.path(), fs::file_time_type::clock::now() - std::chrono::hours(1));
        before[entry.path()] = Seen { ReadFile(entry.path()), fs::last_write_time(entry.path()) };
    }
    // The four files written above, under the user root, are all there.
    ASSERT_EQ(before.size(), 4u);

    {
        auto safari = Set();
        safari->Load();
        auto byMenu = orbimenuMenuSet::HotKeysTable(*safari->HotKeyTable());
        std::vector<trl::auto_retained<orbimenuMenu>> opened;
        for (const auto& [name, record] : byMenu) {
            opened.emplace_back(safari->CreateMenu(name, orbimenuMenuSet::kUserMenu, record));
            ASSERT_TRUE(opened.back());
            opened.back()->Load();
            EXPECT_EQ(opened.back()->TargetApp().get_Name(), L"Safari");
            // Only slots with a submenu are opened, in working-copy mode, as the window does.
            for (UInt16 slot = 0; slot < opened.back()->NumItems(); ++slot) {
                if (!opened.back()->HasSubmenu(slot))
                    continue;
                auto submenu = opened.back()->GetSubmenu(slot, orbimenu::kWorkingCopy);
                ASSERT_TRUE(submenu);
                submenu->Load();
            }
        }
        EXPECT_EQ(opened.size(), 2u);
        // Menus are released before Flush, so nothing still holds the set's data when it is
        // dropped.
        opened.clear();
        safari->Flush();
    }

    std::map<fs::path, Seen> after;
    for (const auto& entry : fs::recursive_directory_iterator(UserRoot()))
        if (entry.is_regular_file())
            after[entry.path()] = Seen { ReadFile(entry.path()), fs::last_write_time(entry.path()) };
    // The comparison covers bytes and times. A file added during the run also shows as an extra
    // key.
    EXPECT_TRUE(after == before) << "a file was written, or a temporary left";
}

TEST_F(MenuSetsTest, AFlushedSetLoadsAgain)
{
    WriteCommands("Safari", Command("stop", "Stop"));
    WriteFile(working / "~hotkeys", "<HotKeys>" + HotKey("Browse", "B", "keyboard") + "</HotKeys>");
    auto safari = Set();
    safari->Load();
    safari->Palette()->LoadCommands(orbimenu::kSetFolder);
    trl::auto_retained<orbimenuMenu> browse(safari->CreateMenu(CF(L"Browse"), orbimenuMenuSet::kUserMenu, nullptr));
    // Flush drops the palette, the hot-key table and the menu names, and unloads the set's
    // commands from the command cache.
    safari->Flush();
    EXPECT_FALSE(safari->Palette());
    EXPECT_FALSE(safari->HotKeyTable());
    EXPECT_TRUE(safari->MenuNames().empty());
    EXPECT_EQ(orbimenuMenuCmds::GetCmd(CF(L"Safari"), CF(L"stop")), nullptr);

    WriteFile(working / "~hotkeys", "<HotKeys>" + HotKey("Browse") + HotKey("Other") + "</HotKeys>");
    // Load after a flush reads the files again, here a table that changed while the set was
    // flushed.
    safari->Load();
    ASSERT_TRUE(safari->Palette() && safari->HotKeyTable());
    EXPECT_EQ(safari->HotKeyTable()->size_HotKey(), 2u);
    safari->Palette()->LoadCommands(orbimenu::kSetFolder);
    EXPECT_EQ(safari->Palette()->Items().size(), 1u);
    EXPECT_NE(orbimenuMenuCmds::GetCmd(CF(L"Safari"), CF(L"stop")), nullptr);
    // The flush cleared the names, so Browse can be created a second time.
    trl::auto_retained<orbimenuMenu> again(safari->CreateMenu(CF(L"Browse"), orbimenuMenuSet::kUserMenu, nullptr));
    EXPECT_TRUE(again);
}

// A set that goes leaves its palette whole to another holder, and takes it along when it was the last.
TEST_F(MenuSetsTest, AGoingSetReleasesItsPalette)
{
    WriteCommands("Safari", Command("stop", "Stop"));
    trl::auto_retained<orbimenuMenuCmds> kept;
    {
        auto safari = Set();
        safari->Load();
        safari->Palette()->LoadCommands(orbimenu::kSetFolder);
        // Kept becomes a second holder of the palette, which outlives the set.
        kept.reset(safari->Palette());
    }
    ASSERT_EQ(kept->Items().size(), 1u);
    EXPECT_NE(orbimenuMenuCmds::GetCmd(CF(L"Safari"), CF(L"stop")), nullptr);
    // Flushing the palette before letting it go removes its commands, so the next set loads them
    // afresh.
    kept->Flush();
    kept.reset();

    {
        auto safari = Set();
        safari->Load();
        safari->Palette()->LoadCommands(orbimenu::kSetFolder);
        ASSERT_NE(orbimenuMenuCmds::GetCmd(CF(L"Safari"), CF(L"stop")), nullptr);
    }
    // This time the set was the palette's last holder, so its commands left the cache with it.
    EXPECT_EQ(orbimenuMenuCmds::GetCmd(CF(L"Safari"), CF(L"stop")), nullptr);
}

TEST_F(MenuSetsTest, UniqueNamesRenamesAndGoodbyes)
{
    WriteFile(working / "~hotkeys", "<HotKeys>" + HotKey("A") + "</HotKeys>");
    auto safari = Set();
    safari->Load();
    auto byMenu = orbimenuMenuSet::HotKeysTable(*safari->HotKeyTable());
    trl::auto_retained<orbimenuMenu> a(safari->CreateMenu(CF(L"A"), orbimenuMenuSet::kUserMenu, byMenu[CF(L"A")]));
    trl::auto_retained<orbimenuMenu> b(safari->CreateMenu(CF(L"B"), orbimenuMenuSet::kUserMenu, nullptr));
    trl::auto_retained<orbimenuMenu> u0(safari->CreateMenu(CF(L"Untitled"), orbimenuMenuSet::kUserMenu, nullptr));
    trl::auto_retained<orbimenuMenu> u1(safari->CreateMenu(CF(L"Untitled1"), orbimenuMenuSet::kUserMenu, nullptr));
    // The empty name takes Untitled with the first free number. Untitled and Untitled1 are taken,
    // so it becomes Untitled2, with a file of the same name in the working copy.
    trl::auto_retained<orbimenuMenu> u2(safari->CreateMenu(CF(L""), orbimenuMenuSet::kUserMenu, nullptr));
    EXPECT_EQ(W(u2->Name()), L"Untitled2");
    EXPECT_EQ(PathOf(u2->File()), working / "Untitled2");
    // A name with a path separator is refused, so no menu file can land outside the set's folder.
    EXPECT_FALSE(safari->CreateMenu(CF(L"../escape"), orbimenuMenuSet::kUserMenu, nullptr));

    auto* userA = dynamic_cast<orbimenuUserMenu*>(a.get());
    // Renaming onto a name in use fails and leaves the set clean.
    EXPECT_FALSE(safari->Rename(userA, CF(L"B")));
    EXPECT_FALSE(safari->IsDirty());
    EXPECT_FALSE(safari->Rename(userA, CF(L"x/y")));
    EXPECT_THROW(safari->Rename(userA, orbimenu::NullText()), orbimenu::RuntimeError);
    // A successful rename dirties the set and moves the entry in the name table.
    EXPECT_TRUE(safari->Rename(userA, CF(L"C")));
    EXPECT_TRUE(safari->IsDirty());
    EXPECT_EQ(safari->MenuNames().count(CF(L"A")), 0u);
    EXPECT_EQ(safari->MenuNames().count(CF(L"C")), 1u);

    // Saving clears the dirty flag, so the flags checked below come only from the goodbyes.
    safari->SaveChanges();
    HotKeys::c_HotKeyType stranger;
    auto* userB = dynamic_cast<orbimenuUserMenu*>(b.get());
    // B's record is not in the set's table. Saying goodbye to B removes only its name and leaves
    // the set clean.
    userB->SetShortcut(&stranger, true);
    safari->SayGoodbyeTo(userB);
    EXPECT_FALSE(safari->IsDirty());
    EXPECT_EQ(safari->MenuNames().count(CF(L"B")), 0u);
    const std::size_t records = safari->HotKeyTable()->size_HotKey();
    // A's record is in the table. Dropping A removes that record and dirties the set.
    safari->SayGoodbyeTo(userA);
    EXPECT_TRUE(safari->IsDirty());
    EXPECT_EQ(safari->HotKeyTable()->size_HotKey(), records - 1);
}

TEST_F(MenuSetsTest, SavingWritesOnlyDirtySetsAndNeverKeepsAStaleTable)
{
    WriteFile(working / "~hotkeys", "<HotKeys>" + HotKey("Gone", "G", "keyboard") + "</HotKeys>");
    const std::string before = ReadFile(working / "~hotkeys");
    {
        auto safari = Set();
        safari->Load();
        // Nothing is dirty, so the save writes nothing, returns false, and leaves the file's bytes
        // as they were.
        EXPECT_FALSE(safari->SaveChanges());
        EXPECT_EQ(ReadFile(working / "~hotkeys"), before);
        // Binding the menu to the only record in the table means the goodbye leaves the table
        // empty.
        trl::auto_retained<orbimenuMenu> gone(safari->CreateMenu(CF(L"Gone"), orbimenuMenuSet::kUserMenu,
            &safari->HotKeyTable()->get_HotKey(0)));
        safari->SayGoodbyeTo(dynamic_cast<orbimenuUserMenu*>(gone.get()));
        // destroyed dirty: the table, now empty, must not survive on disk
    }
    // The destructor saved the dirty set. An empty table is saved by removing the file, so
    // reloading gives an empty table.
    EXPECT_FALSE(fs::exists(working / "~hotkeys"));
    auto again = Set();
    again->Load();
    EXPECT_EQ(again->HotKeyTable()->size_HotKey(), 0u);
}

TEST_F(MenuSetsTest, AFailedWriteIsReportedAndKeepsTheSetDirty)
{
    auto safari = Set();
    safari->Load();
    trl::auto_retained<orbimenuMenu> made(safari->CreateMenu(CF(L"New"), orbimenuMenuSet::kUserMenu, nullptr));
    // With a folder at that path, the table file cannot be replaced, so the write fails.
    fs::create_directory(working / "~hotkeys");  // a folder where the table goes cannot be replaced
    safari->MarkDirty();
    EXPECT_FALSE(safari->SaveChanges());
    EXPECT_TRUE(safari->IsDirty());
    fs::remove(working / "~hotkeys");
    // Once the folder is gone, the same save succeeds and clears the flag.
    EXPECT_TRUE(safari->SaveChanges());
    EXPECT_FALSE(safari->IsDirty());
}

TEST_F(MenuSetsTest, DestroyingADirtySetWritesItsTable)
{
    {
        auto safari = Set();
        safari->Load();
        trl::auto_retained<orbimenuMenu> made(safari->CreateMenu(CF(L"New"), orbimenuMenuSet::kUserMenu, nullptr));
        safari->MarkDirty();
    }
    // The destructor wrote the dirty table, including the record of the new menu.
    EXPECT_NE(ReadFile(working / "~hotkeys").find("<Menu>New</Menu>"), std::string::npos);
}

TEST_F(MenuSetsTest, HotKeysTableKeepsTheLaterOfTwoRecords)
{
    HotKeys::c_HotKeys table;
    // A appears twice, so the map must choose between its two records.
    for (const wchar_t* menu : {L"A", L"B", L"A"}) {
        table.append_HotKey();
        table.back_HotKey().set_Menu(menu);
    }
    auto byMenu = orbimenuMenuSet::HotKeysTable(table);
    EXPECT_EQ(byMenu.size(), 2u);
    // The later record for A wins; B's single record stays.
    EXPECT_EQ(byMenu[CF(L"A")], &table.get_HotKey(2));
    EXPECT_EQ(byMenu[CF(L"B")], &table.get_HotKey(1));
}

TEST_F(MenuSetsTest, AliasTableTakesTheLastAliasOfTheFirstRecord)
{
    // The settings hold two records for the same application and one for another.
    WriteFile(resources / "~settings",
        "<Settings><ProcessNames AppName=\"Photoshop\"><Alias>X</Alias><Alias>Y</Alias></ProcessNames>"
        "<ProcessNames AppName=\"Photoshop\"><Alias>Z</Alias></ProcessNames>"
        "<ProcessNames AppName=\"Mail\"><Alias>Mail.app</Alias></ProcessNames></Settings>");
    auto aliases = orbimenuMenuSet::AliasTable();
    EXPECT_EQ(aliases.size(), 2u);
    // Only the first record for an application counts, and within it the last alias wins.
    EXPECT_EQ(W(aliases[CF(L"Photoshop")]), L"Y");
    EXPECT_EQ(W(aliases[CF(L"Mail")]), L"Mail.app");
    fs::remove(resources / "~settings");
    // With no settings file, building the table throws.
    EXPECT_THROW(orbimenuMenuSet::AliasTable(), orbimenu::RuntimeError);
}

// The configuration window's set row treats names that differ only in case as one name.
class CaseBlindSet : public orbimenuMenuSet {
public:
    // Passing true to UseMenuNameOrder is what makes this set compare names without regard to
    // case, as the test below checks.
    CaseBlindSet() : orbimenuMenuSet(PPx::CFString("Safari"), PPx::CFString()) { UseMenuNameOrder({true}); }
};

TEST_F(MenuSetsTest, ARowMayTreatNamesDifferingInCaseAsOne)
{
    trl::auto_retained<CaseBlindSet> safari(new CaseBlindSet);
    safari->Load();
    trl::auto_retained<orbimenuMenu> tools(safari->CreateMenu(CF(L"Tools"), orbimenuMenuSet::kUserMenu, nullptr));
    ASSERT_TRUE(tools);
    // The names differ only in case, so this counts as taken. Renaming to such a name is refused
    // for the same reason.
    EXPECT_FALSE(safari->CreateMenu(CF(L"tOOLS"), orbimenuMenuSet::kUserMenu, nullptr));
    EXPECT_FALSE(safari->Rename(dynamic_cast<orbimenuUserMenu*>(tools.get()), CF(L"TOOLS")));
    // The table finds the name under any case.
    EXPECT_EQ(safari->MenuNames().count(CF(L"tools")), 1u);
    // This name differs by more than case, so it is free.
    trl::auto_retained<orbimenuMenu> tool(safari->CreateMenu(CF(L"Tool"), orbimenuMenuSet::kUserMenu, nullptr));
    EXPECT_TRUE(tool);
}

// A new menu without a name takes the bundle's localized "Untitled", compared as the set compares.
TEST_F(MenuSetsTest, NewMenusAreNamedAfterTheLocalizedUntitled)
{
    // The bundle's strings file supplies the localized word used for menus made without a name.
    WriteFile(resources / "English.lproj" / "Localizable.strings", "\"Untitled\" = \"Sans titre\";\n");
    auto plain = Set();
    plain->Load();
    trl::auto_retained<orbimenuMenu> first(plain->CreateMenu(CF(L""), orbimenuMenuSet::kUserMenu, nullptr));
    EXPECT_EQ(W(first->Name()), L"Sans titre");
    // Only one set per name may be alive, so this one must go before the case-blind set of the
    // same name is made.
    plain.reset();

    trl::auto_retained<CaseBlindSet> blind(new CaseBlindSet);
    blind->Load();
    trl::auto_retained<orbimenuMenu> taken(blind->CreateMenu(CF(L"sans TITRE"), orbimenuMenuSet::kUserMenu, nullptr));
    trl::auto_retained<orbimenuMenu> made(blind->CreateMenu(CF(L""), orbimenuMenuSet::kUserMenu, nullptr));
    ASSERT_TRUE(made);
    // The localized word is taken under case-blind comparison, so the new menu gets the first
    // numbered form.
    EXPECT_EQ(W(made->Name()), L"Sans titre1");
}

}

