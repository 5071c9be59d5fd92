/*
 * Tests the command-palette model. A set's "~commands" file in the bundle is loaded into nested
 * sets of commands, and a shared cache maps command ids to commands. Each test writes XML through
 * ModelFixture and loads a palette with LoadedPalette, which flushes it at the end of its scope.
 * The fixture's TearDown releases the global commands. Further tests cover short-name overrides,
 * the global palette, load and flush cycles, user sets that save only when dirty, and actions from
 * the user's palette file merged into the "Actions" set.
 */
#include "ModelFixture.h"

#include "menus/ModelFactories.h"
#include "menus/seams/Errors.h"
#include "menus/ActionsPalette.h"

namespace {

using namespace model_test;
using orbimenu::kSetFolder;

// Returns null when item i is a set rather than a command. `at` throws when i is out of range.
orbimenuCmd* CommandAt(const orbimenuCmdSet& set, std::size_t i)
{
    return dynamic_cast<orbimenuCmd*>(set.Items().at(i).get());
}
orbimenuCmdSet* SetAt(const orbimenuCmdSet& set, std::size_t i)
{
    return dynamic_cast<orbimenuCmdSet*>(set.Items().at(i).get());
}

class CommandSetsTest : public ModelFixture {};

TEST_F(CommandSetsTest, ItemsAreCommandsThenNonEmptyNestedSetsAtTheirDepths)
{
    // The file holds an empty set, a nested set, a plain command, a "Scripts" command and a
    // command lacking Action and Name.
    WriteCommands("Safari",
        "<CommandSet SetName=\"Empty\"></CommandSet>"
        "<CommandSet SetName=\"Tabs\">" + Command("tab.new", "New Tab") + Command("tab.close", "Close Tab")
            + "<CommandSet SetName=\"Deep\">" + Command("tab.deep", "Deep") + "</CommandSet></CommandSet>"
        + Command("reload", "Reload") + Command("script", "A Script", "", "Scripts")
        + "<Command><AppCmdID>broken</AppCmdID></Command>",
        "Safari");
    LoadedPalette palette(CF(L"Safari"));
    // Only the plain command and "Tabs" remain at the top. The command comes first even though the
    // set was written earlier, and the empty set is dropped.
    ASSERT_EQ(palette->Items().size(), 2u);
    orbimenuCmd* reload = CommandAt(*palette, 0);
    ASSERT_TRUE(reload);
    EXPECT_EQ(W(reload->Name()), L"Reload");
    EXPECT_EQ(reload->Depth(), 0);
    orbimenuCmdSet* tabs = SetAt(*palette, 1);
    ASSERT_TRUE(tabs);
    EXPECT_EQ(W(tabs->Name()), L"Tabs");
    EXPECT_EQ(tabs->Depth(), 1);
    // "Tabs" holds its two commands, then "Deep", which sits at depth 2 together with its command.
    ASSERT_EQ(tabs->Items().size(), 3u);
    orbimenuCmdSet* deep = SetAt(*tabs, 2);
    EXPECT_EQ(deep->Depth(), 2);
    EXPECT_EQ(CommandAt(*deep, 0)->Depth(), 2);
    EXPECT_EQ(W(CommandAt(*deep, 0)->MenuSetName()), L"Safari");

    EXPECT_EQ(orbimenuMenuCmds::GetCmd(CF(L"Safari"), CF(L"tab.deep")), CommandAt(*deep, 0));
    // Neither the "Scripts" command nor the incomplete one is registered in the id cache.
    EXPECT_EQ(orbimenuMenuCmds::Commands().count(CF(L"script")), 0u);
    EXPECT_EQ(orbimenuMenuCmds::Commands().count(CF(L"broken")), 0u);
}

TEST_F(CommandSetsTest, TheFirstPaletteLoadedOwnsAnIdUntilItsCommandGoes)
{
    WriteCommands("Mail", Command("X", "Mail X"));
    WriteCommands("Safari", Command("X", "Safari X"));
    // Held in a unique_ptr so this palette, loaded first, can be flushed while the other stays
    // loaded.
    auto mail = std::make_unique<LoadedPalette>(CF(L"Mail"));
    LoadedPalette safari(CF(L"Safari"));
    // The cache is shared across palettes. The id is taken by whichever palette loaded it first,
    // even when asking through another set.
    orbimenuCmd* found = orbimenuMenuCmds::GetCmd(CF(L"Safari"), CF(L"X"));
    ASSERT_TRUE(found);
    EXPECT_EQ(W(found->Name()), L"Mail X");

    mail.reset();  // flushing destroys Mail's X, which takes the id out of the cache
    // The second palette's own "X" does not take the freed id back.
    EXPECT_EQ(orbimenuMenuCmds::Commands().count(CF(L"X")), 0u);
    EXPECT_EQ(orbimenuMenuCmds::GetCmd(CF(L"Safari"), CF(L"X")), nullptr);
}

TEST_F(CommandSetsTest, ReferencesThatAreNoLoadedId)
{
    LoadedPalette safari(CF(L"Safari"));
    // The cache size is recorded to prove that unknown references add nothing.
    const std::size_t cached = orbimenuMenuCmds::Commands().size();
    // An id that is not loaded but reads as a reference yields a fresh command on each call. It is
    // named by the text and writes the text back as MenuItemType.
    trl::auto_retained<orbimenuCmd> first(orbimenuMenuCmds::GetCmd(CF(L"Safari"), CF(L"http://example.com/a")));
    trl::auto_retained<orbimenuCmd> second(orbimenuMenuCmds::GetCmd(CF(L"Safari"), CF(L"http://example.com/a")));
    ASSERT_TRUE(first);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(W(first->Name()), L"http://example.com/a");
    MenuXML::c_MenuItemType item;
    first->AssignTo(&item);
    EXPECT_EQ(item.get_MenuItemType(), L"http://example.com/a");
    // A plain unknown id and an empty id both give null.
    EXPECT_EQ(orbimenuMenuCmds::GetCmd(CF(L"Safari"), CF(L"later.id")), nullptr);
    EXPECT_EQ(orbimenuMenuCmds::GetCmd(CF(L"Safari"), CF(L"")), nullptr);
    EXPECT_EQ(orbimenuMenuCmds::Commands().size(), cached);

    // a palette loaded later still registers the id
    WriteCommands("Mail", Command("later.id", "Later"));
    LoadedPalette mail(CF(L"Mail"));
    EXPECT_NE(orbimenuMenuCmds::GetCmd(CF(L"Safari"), CF(L"later.id")), nullptr);
}

TEST_F(CommandSetsTest, ShortNamesTravelUpToThePaletteAndMarkItDirty)
{
    WriteCommands("Safari", "<CommandSet SetName=\"Tabs\">" + Command("tab.new", "New Tab", "<ShortName>New</ShortName>")
        + Command("tab.close", "Close Tab") + "</CommandSet>");
    LoadedPalette palette(CF(L"Safari"));
    orbimenuCmdSet* tabs = SetAt(*palette, 0);
    orbimenuCmd* newTab = CommandAt(*tabs, 0);
    orbimenuCmd* closeTab = CommandAt(*tabs, 1);
    EXPECT_EQ(W(newTab->ShortName()), L"New");
    EXPECT_EQ(W(closeTab->ShortName()), L"Close Tab");
    EXPECT_FALSE(palette->IsDirty());

    // A change made on the nested set reaches the palette, which becomes dirty.
    tabs->ChangeShortName(CF(L"tab.new"), CF(L"N"));
    EXPECT_TRUE(palette->IsDirty());
    EXPECT_EQ(W(newTab->ShortName()), L"N");

    // the record's own short name, or the empty text, removes the override
    EXPECT_TRUE(newTab->ShortName(CF(L"Newer")));
    EXPECT_EQ(W(newTab->ShortName()), L"Newer");
    // Setting the record's own short name removes the override entry rather than storing a copy.
    EXPECT_TRUE(newTab->ShortName(CF(L"New")));
    EXPECT_EQ(palette->ShortNames().count(CF(L"tab.new")), 0u);
    EXPECT_TRUE(closeTab->ShortName(CF(L"")));
    EXPECT_EQ(W(closeTab->ShortName()), L"Close Tab");

    // an empty override is still an override: an empty label
    palette->ChangeShortName(CF(L"tab.close"), CF(L""));
    EXPECT_EQ(W(closeTab->ShortName()), L"");

    // A set with no parent has no palette to record the change in, so the command keeps its name.
    orbimenuPlainCmdSet orphan(nullptr, nullptr);
    orphan.ChangeShortName(CF(L"tab.new"), CF(L"Z"));
    EXPECT_EQ(W(newTab->ShortName()), L"New");
}

TEST_F(CommandSetsTest, GlobalPaletteLoadsFirstAndTakesItsNameFromTheFile)
{
    // Global commands, written at the root of the "menus" folder, load with the first palette and
    // take their name from the file's SetName. They are then found through any set.
    WriteCommands("", Command("global.cmd", "Global"), "Everywhere");
    WriteCommands("Safari", Command("reload", "Reload"));
    LoadedPalette safari(CF(L"Safari"));
    EXPECT_EQ(W(orbimenuMenuCmds::GlobalCommands().Name()), L"Everywhere");
    EXPECT_NE(orbimenuMenuCmds::GetCmd(CF(L"Safari"), CF(L"global.cmd")), nullptr);

    // a loaded palette reads nothing again, whatever the directory
    WriteCommands("Safari", Command("reload", "Reload") + Command("extra", "Extra"));
    // While a palette is loaded, LoadCommands reads nothing, even for another directory.
    safari->LoadCommands(orbimenu::kWorkingCopy);
    EXPECT_EQ(safari->Items().size(), 1u);
    // after a flush the next load reads the file again
    safari->Flush();
    safari->LoadCommands(kSetFolder);
    EXPECT_EQ(safari->Items().size(), 2u);
}

TEST_F(CommandSetsTest, PaletteWithoutDefaultsStaysEmptyAndRenameIsRefused)
{
    // A set without a defaults folder loads empty at depth 0 and refuses to rename.
    LoadedPalette palette(CF(L"Nothing"));
    EXPECT_TRUE(palette->Items().empty());
    EXPECT_EQ(palette->Depth(), 0);
    EXPECT_FALSE(palette->Rename(nullptr, CF(L"x")));
    // The working-copy file path is resolved even though nothing exists on disk.
    EXPECT_EQ(PathOf(palette->FileRef(orbimenu::kWorkingCopy)), UserRoot() / "Nothing" / "~temp" / "~commands");

    // With a bundle made with the false flag, loading throws RuntimeError.
    menus_test::MakeCurrentBundle(env.root() / "Other.bundle", false);
    trl::auto_retained<orbimenuMenuCmds> other(orbimenuMenuCmds::GetCmdSet(CF(L"Other")));
    EXPECT_THROW(other->LoadCommands(kSetFolder), orbimenu::RuntimeError);
}

TEST_F(CommandSetsTest, UserCommandSetSavesOnlyWhenDirtyAndReportsAFailedWrite)
{
    CommandSet::c_CommandSet record;
    record.set_SetName(L"Mine");
    record.append_Command();
    record.back_Command().set_AppCmdID(L"a");
    record.back_Command().set_Action(L"act");
    record.back_Command().set_Name(L"A");
    trl::auto_retained<orbimenuPlainUserCmdSet> set(new orbimenuPlainUserCmdSet(&record, nullptr));
    const PPx::FSObject file((env.home() / "mine.xml").string());
    // A clean set reports false from SaveChanges.
    EXPECT_FALSE(set->SaveChanges(file));
    set->MarkDirty();
    // Once dirty, it writes the record and clears the dirty flag.
    EXPECT_TRUE(set->SaveChanges(file));
    EXPECT_FALSE(set->IsDirty());
    EXPECT_NE(ReadFile(file.GetPOSIXPath()).find("<AppCmdID>a</AppCmdID>"), std::string::npos);

    set->MarkDirty();
    // A write into a missing folder returns false and leaves the set dirty, so it can be saved
    // again.
    EXPECT_FALSE(set->SaveChanges(FileAt(env.home() / "missing-folder" / "mine.xml")));
    EXPECT_TRUE(set->IsDirty());

    // Remove deletes the command from the backing record itself.
    set->Remove(nullptr, &record.get_Command(0));
    EXPECT_EQ(record.size_Command(), 0u);
}

}

namespace {

using namespace model_test;

class ActionsInPaletteTest : public ModelFixture {
protected:
    void SetUp() override
    {
        // The base SetUp runs first so that `menus` is set before WriteCommands uses it.
        ModelFixture::SetUp();
        WriteCommands("Photoshop",
            "<CommandSet SetName=\"Actions\">" + Command("own.action", "Own") + "</CommandSet>", "Photoshop");
    }
};

TEST_F(ActionsInPaletteTest, TheUsersActionsBecomeNestedSetsOfTheActionsSet)
{
    // a palette of one set with one action, byte by byte
    std::string palette("\0\0\0\x10\0\0\0\x01", 8);
    palette += std::string("\0\0\0\x02\0M\0\0", 8) + std::string("\0\0\0\0\x01", 5);
    palette += std::string("\0\0", 2) + std::string(4, '\0') + std::string("\0\0\0\x02\0X\0\0", 8)
        + std::string("\0\0\0\0\0", 5);
    // Written under the temporary home's preferences, where this test expects the loader to find
    // the user's actions.
    WriteFile(env.home() / "Library" / "Preferences" / "Adobe Photoshop CS2 Settings" / "Actions Palette.psp", palette);
    LoadedPalette loaded(CF(L"Photoshop"));
    ASSERT_EQ(loaded->Items().size(), 1u);
    auto* actions = dynamic_cast<orbimenuCmdSet*>(loaded->Items()[0].get());
    ASSERT_EQ(actions->Items().size(), 2u);  // its own command, then the action set
    auto* set = dynamic_cast<orbimenuCmdSet*>(actions->Items()[1].get());
    ASSERT_TRUE(set);
    EXPECT_EQ(W(set->Name()), L"M");
    auto* action = dynamic_cast<orbimenuCmd*>(set->Items()[0].get());
    EXPECT_EQ(W(action->Name()), L"X");
    // An action's id is ActionTextCRC of "set,action" in decimal text, and the action is
    // registered in the cache under that id.
    EXPECT_EQ(orbimenuMenuCmds::GetCmd(CF(L"Photoshop"), CF(std::to_wstring(Trelvo::ActionTextCRC(L"M,X")))), action);
}

TEST_F(ActionsInPaletteTest, WithoutAPaletteFileTheActionsSetKeepsWhatTheFileGave)
{
    // With no actions file, the "Actions" set holds only the command from "~commands".
    LoadedPalette loaded(CF(L"Photoshop"));
    auto* actions = dynamic_cast<orbimenuCmdSet*>(loaded->Items()[0].get());
    ASSERT_EQ(actions->Items().size(), 1u);
    EXPECT_EQ(W(actions->Items()[0]->Name()), L"Own");
}

}
