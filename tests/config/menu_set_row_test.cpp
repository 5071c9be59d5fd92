/*
 * Tests for the menu-set rows of the configuration pane. They cover how sets are found in the
 * bundle's "menus" defaults and the user's settings folder, how each set fills its "~temp" working
 * copy, how an opened set lists its menus, and how notifications such as new, copy, revert and
 * clear change the list, the working copy and the name registry. The fixture owns every set it
 * makes in `sets`. Opening a set sends it the 'open' notification and then makes it the list's
 * target. TearDown drops the target before releasing the sets, and tests that reopen a name do the
 * same.
 */
#include "config_fixture.h"

#include "config/CommitWorkingCopies.h"
#include "config/orbimenuConfigPane.h"
#include "config/orbimenuMenuSetMac.h"
#include "config/orbimenuSeparatorMac.h"

#include <standin/launch.h>

#include <algorithm>

namespace {

using configtest::Children;
using DBx::DataBrowser;
using model_test::WriteFile;
namespace fs = std::filesystem;

std::string HotKey(const std::string& menu, const std::string& key = "")
{
    // One <HotKey> record for `menu` with an empty Device; `key` is empty unless given.
    return "<HotKey><Menu>" + menu + "</Menu><Key>" + key + "</Key><Device></Device></HotKey>";
}

std::string Text(const PPx::CFString& text)
{
    // An invalid CFString becomes the text "(null)", so a missing name shows in a failure message
    // as its own value instead of an empty string.
    return text.IsValid() ? standin::cf::ToUtf8(text.Get()) : std::string("(null)");
}

std::string NameOf(DataBrowser::Item* row)
{
    // Separators are tested first and shown as "--"; a row that is neither a separator nor an
    // orbimenuItemMac comes out as "?".
    if (dynamic_cast<orbimenuSeparatorMac*>(row))
        return "--";
    auto* item = dynamic_cast<orbimenuItemMac*>(row);
    return item ? Text(item->Name()) : std::string("?");
}

std::vector<std::string> Names(const std::vector<DataBrowser::Item*>& rows)
{
    std::vector<std::string> names;
    for (DataBrowser::Item* row : rows)
        names.push_back(NameOf(row));
    // Sorted so that comparisons ignore row order; in ASCII "--" < "Edit" < "Mine" < "tools",
    // which is why the expected lists start with the separator.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> FilesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    // The error_code overload makes a missing folder yield an empty list instead of throwing; dot
    // files such as ".keep" are listed.
    for (const auto& entry : fs::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string Read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    // Reads the file's bytes unchanged; a file that cannot be opened gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Holds the icons a test compares with, so that each stays one object.
struct HeldIcons {
    // Releases every icon fetched, and only when the holder goes out of scope, so the icons a test
    // compares stay alive until it ends.
    ~HeldIcons()
    {
        for (IconRef icon : icons)
            ReleaseIconRef(icon);
    }
    IconRef System(OSType type)
    {
        IconRef icon = nullptr;
        // The result is stored even if the lookup fails, so an expected icon can be null.
        GetIconRef(kOnSystemDisk, 'macs', type, &icon);
        icons.push_back(icon);
        return icon;
    }
    IconRef OfFile(const fs::path& path)
    {
        IconRef icon = nullptr;
        GetIconRefFromFileAtPath(path.c_str(), &icon);
        icons.push_back(icon);
        return icon;
    }
    std::vector<IconRef> icons;
};

struct Collect : orbimenuConfigPane::AddMenuSetFunctor {
    // Retains each set PopulateMenuSets hands over, so the rows outlive the call and their names
    // stay taken.
    void AddMenuSet(orbimenuMenuSetMac* row) override { rows.emplace_back(row); }
    std::vector<trl::auto_retained<orbimenuMenuSetMac>> rows;
};

// A list in a window, a bundle whose "menus" hold the defaults, and the user's settings folder.
class MenuSetRowTest : public configtest::PaletteTest {
protected:
    void SetUp() override
    {
        PaletteTest::SetUp();
        // The rows draw their icon and name in this editable custom-type column, 200 wide.
        AddEditableColumn(kIconAndNameColumn, 200, kDataBrowserCustomType);
    }
    void TearDown() override
    {
        // Rows leave the list before the wrapper goes.
        browser->Target(nullptr);
        // Runs after the target is cleared, so no list still holds a row when its last reference
        // goes.
        sets.clear();
        PaletteTest::TearDown();
    }
    fs::path UserFolder(const std::string& set = "") const
    {
        const fs::path root = env.home() / "Library/Preferences/Trelvo orbimenu Preferences";
        // With no set name this is the settings folder itself.
        return set.empty() ? root : root / set;
    }
    void WriteMenu(const fs::path& file) { WriteFile(file, "<Menu><MenuItem>a</MenuItem></Menu>\n"); }
    orbimenuMenuSetMac* Make(const std::string& folder, const std::string& display = "")
    {
        // MakeOne returns nullptr for a name already taken, and Make then returns null; otherwise
        // the set lives until `sets` is cleared.
        sets.emplace_back(orbimenuMenuSetMac::MakeOne(PPx::CFString(folder), PPx::CFString(display)));
        return sets.back().get();
    }
    // The set opened ('open') and made the list's target.
    orbimenuMenuSetMac* Open(const std::string& folder)
    {
        orbimenuMenuSetMac* set = Make(folder);
        DataBrowser::Item* row = set;
        // The set gets the 'open' notification before it becomes the target, the order in which
        // the list would send them.
        row->HandleNotification(*browser, DBx::kItemNotificationOpen, nullptr);
        browser->Target(set);
        browser->NumItems(kDataBrowserItemAnyState, nullptr, true);
        return set;
    }
    std::vector<std::string> Listed() { return Names(Children(control, nullptr)); }
    void Notify(orbimenuMenuSetMac* set, DataBrowserItemNotification message, DataBrowser& list)
    {
        DataBrowser::Item* row = set;
        row->HandleNotification(list, message, nullptr);
    }
    orbimenuMenuMac* Row(const std::string& name)
    {
        // Returns the first top-level row with that name, or null if there is none or the row is
        // not a menu (a "--" separator casts to null).
        for (DataBrowser::Item* row : Children(control, nullptr))
            if (NameOf(row) == name)
                return dynamic_cast<orbimenuMenuMac*>(row);
        return nullptr;
    }
    static bool Registered(orbimenuMenuSet* set, const char* name)
    {
        // The tests expect "TOOLS" to match a menu stored as "tools", so the registry's lookup
        // does not depend on case.
        return set->MenuNames().count(PPx::CFString(name)) != 0;
    }

    std::vector<trl::auto_retained<orbimenuMenuSetMac>> sets;
};

using MenuSetRowPopulation = MenuSetRowTest;

TEST_F(MenuSetRowPopulation, ListsTheDefaultsSetsThenTheUsersOwnOnce)
{
    // Defaults: three real sets, plus "~skins" and ".hidden", which must not become sets.
    for (const char* set : { "_System_", "Safari", "Mail", "~skins", ".hidden" })
        fs::create_directories(menus / set);
    WriteFile(menus / "notes", "a plain file");
    for (const char* set : { "Safari", "Mine", "~skins", ".invisible" })
        fs::create_directories(UserFolder(set));
    WriteFile(UserFolder() / "stray", "a plain file");
    fs::create_directories(env.root() / "elsewhere");
    // A link named like a set; it is neither listed nor given a working copy.
    fs::create_directory_symlink(env.root() / "elsewhere", UserFolder("Linked"));
    // Gives Mail the alias "Post", so its row shows that name while SetName stays "Mail".
    WriteFile(resources / "~settings",
        "<Settings><ProcessNames AppName=\"Mail\"><Alias>Post</Alias></ProcessNames></Settings>");

    Collect first;
    orbimenuConfigPane::PopulateMenuSets(first);
    std::vector<std::string> names, folders;
    for (const auto& row : first.rows) {
        names.push_back(Text(row->Name()));
        folders.push_back(Text(row->SetName()));
    }
    // Default sets come first in ASCII order ("Mail" < "Safari" < "_System_"), then sets found
    // only in the user's folder; "Safari" appears once even though both places have it.
    EXPECT_EQ(folders, (std::vector<std::string> { "Mail", "Safari", "_System_", "Mine" }));
    EXPECT_EQ(names, (std::vector<std::string> { "Post", "Safari", "_System_", "Mine" }));
    for (const char* set : { "Mail", "Safari", "_System_", "Mine" })
        EXPECT_TRUE(fs::is_directory(UserFolder(set) / "~temp")) << set;
    EXPECT_FALSE(fs::exists(env.root() / "elsewhere" / "~temp")) << "a link is not followed";

    Collect second;
    orbimenuConfigPane::PopulateMenuSets(second);
    // The first population's rows still hold every name, so a second pass finds nothing new.
    EXPECT_TRUE(second.rows.empty()) << "the living sets keep their names";
}

TEST_F(MenuSetRowPopulation, MakeOneRefusesNullAndTakenNamesAndTheModelMakesRows)
{
    // A null folder name throws; a name already taken returns nullptr instead.
    EXPECT_THROW(orbimenuMenuSetMac::MakeOne(orbimenu::NullText(), PPx::CFString()), std::exception);
    trl::auto_retained<orbimenuMenuSet> made(orbimenuMenuSet::MakeOne(PPx::CFString("Safari"), PPx::CFString()));
    EXPECT_TRUE(dynamic_cast<orbimenuMenuSetMac*>(made.get()));
    EXPECT_EQ(orbimenuMenuSetMac::MakeOne(PPx::CFString("Safari"), PPx::CFString()), nullptr);
    // Releasing the only reference frees "Safari", so the next MakeOne succeeds.
    made.reset();
    trl::auto_retained<orbimenuMenuSetMac> again(orbimenuMenuSetMac::MakeOne(PPx::CFString("Safari"), PPx::CFString()));
    EXPECT_TRUE(again);
}

using MenuSetRowConstruction = MenuSetRowTest;

TEST_F(MenuSetRowConstruction, FillsTheWorkingCopyFromTheSetFolder)
{
    // Defaults give Safari a ~hotkeys file and the user folder has none, so construction copies it
    // there.
    WriteFile(menus / "Safari" / "~hotkeys", "<HotKeys>" + HotKey("Default") + "</HotKeys>");
    WriteFile(UserFolder("Safari") / "Tabs", "mine");
    WriteFile(UserFolder("Safari") / ".DS_Store", "x");
    fs::create_directories(UserFolder("Safari") / "folder");
    // Stale "~temp/Tabs" is overwritten by the saved file; "Left" has no saved file and is kept.
    WriteFile(UserFolder("Safari") / "~temp" / "Tabs", "stale");
    WriteFile(UserFolder("Safari") / "~temp" / "Left", "from a killed window");

    Make("Safari");
    EXPECT_EQ(Read(UserFolder("Safari") / "~hotkeys"), Read(menus / "Safari" / "~hotkeys"))
        << "the defaults' hot keys are copied for a set without its own";
    // ".DS_Store" and the subfolder are not copied, and the copied "~hotkeys" joins the working
    // copy.
    EXPECT_EQ(FilesIn(UserFolder("Safari") / "~temp"), (std::vector<std::string> { "Left", "Tabs", "~hotkeys" }));
    EXPECT_EQ(Read(UserFolder("Safari") / "~temp" / "Tabs"), "mine");
}

TEST_F(MenuSetRowConstruction, IconsAndDisplayNames)
{
    const fs::path applications = env.system_root() / "Applications";
    fs::create_directories(applications / "TextEdit.app");
    fs::create_directories(applications / "Preview.app");
    fs::create_directories(menus / "_System_");
    fs::create_directories(menus / "_system_x");
    fs::create_directories(menus / "Safari");
    fs::create_directories(menus / "Painter");
    fs::copy_file(fs::path(CORE_RESOURCES) / "Gear.icns", menus / "Painter" / "~icon.icns");
    WriteFile(UserFolder("textedit") / "~hotkeys", "<HotKeys/>");
    fs::create_directories(UserFolder("Preview"));
    HeldIcons held;

    struct Case {
        const char* folder;
        const char* name;
        IconRef icon;
    };
    // _System_ takes the system's 'FNDR' icon, a default set with no matching app takes 'ques', a
    // user-only set with no app has none, and "textedit" is named "TextEdit" after the app it
    // matches without regard to case.
    const Case cases[] = {
        { "_System_", "_System_", held.System('FNDR') },
        { "Safari", "Safari", held.System('ques') },
        { "Nothing", "Nothing", nullptr },
        { "textedit", "TextEdit", held.OfFile(applications) },
        { "Preview", "Preview", nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        orbimenuMenuSetMac* set = Make(c.folder);
        EXPECT_EQ(Text(set->Name()), c.name);
        EXPECT_EQ(set->Icon(), c.icon);
    }
    orbimenuMenuSetMac* painter = Make("Painter");
    // Painter's own "~icon.icns" wins over the 'ques' fallback.
    EXPECT_TRUE(IsValidIconRef(painter->Icon()));
    EXPECT_NE(painter->Icon(), held.System('ques'));
    IconRef system = orbimenuMenuSetMac::CopyIconForSet(PPx::CFString("_SYSTEM_"));
    // Before "_SYSTEM_" exists in the defaults, that spelling gets no icon.
    EXPECT_EQ(system, nullptr) << "no defaults folder of that spelling";
    fs::create_directories(menus / "_SYSTEM_");
    system = orbimenuMenuSetMac::CopyIconForSet(PPx::CFString("_SYSTEM_"));
    EXPECT_EQ(system, held.System('FNDR')) << "the name compares without regard to case";
    ReleaseIconRef(system);
    // A name with no app still yields an "<name>.app" reference, while a name that climbs out with
    // "../" yields an invalid one.
    EXPECT_EQ(Text(orbimenu::FindMatchingApp(PPx::CFString("Missing")).GetName()), "Missing.app");
    EXPECT_FALSE(orbimenu::FindMatchingApp(PPx::CFString("../TextEdit")).IsValid());
}

using MenuSetRowList = MenuSetRowTest;

TEST_F(MenuSetRowList, UserMenusShadowDefaultsWithoutRegardToCaseAndOneSeparatorFollows)
{
    for (const char* menu : { "Tools", "Edit", ".hidden", "~notes" })
        WriteMenu(menus / "Safari" / menu);
    fs::create_directories(menus / "Safari" / "folder");
    WriteMenu(UserFolder("Safari") / "tools");
    WriteMenu(UserFolder("Safari") / "Mine");
    WriteMenu(env.root() / "outside");
    orbimenuMenuSetMac* set = Open("Safari");
    // The link appears in the working copy after opening; clearing and setting the target again
    // rereads the folder, and the link is neither listed nor registered.
    fs::create_symlink(env.root() / "outside", UserFolder("Safari") / "~temp" / "Link");
    browser->Target(nullptr);
    browser->Target(set);
    // The user's "tools" hides the default "Tools", and one "--" separator marks the remaining
    // defaults.
    EXPECT_EQ(Listed(), (std::vector<std::string> { "--", "Edit", "Mine", "tools" }));
    EXPECT_TRUE(Registered(set, "TOOLS"));
    EXPECT_FALSE(Registered(set, "Link"));
    // Three records: Edit, Mine and tools; there is none for the separator or for the hidden
    // "Tools".
    EXPECT_EQ(set->HotKeyTable()->size_HotKey(), 3u) << "a shadowed default menu leaves no record behind";

    struct Case {
        const char* set;
        std::vector<const char*> defaults;
        std::vector<const char*> mine;
        std::vector<std::string> listed;
    };
    // With no defaults left to show, no separator appears, even when every default is hidden by a
    // user menu ("a" by "A").
    const Case cases[] = {
        { "NoDefaults", {}, { "A" }, { "A" } },
        { "AllShadowed", { "a" }, { "A" }, { "A" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        for (const char* menu : c.defaults)
            WriteMenu(menus / c.set / menu);
        for (const char* menu : c.mine)
            WriteMenu(UserFolder(c.set) / menu);
        Open(c.set);
        EXPECT_EQ(Listed(), c.listed);
    }
}

TEST_F(MenuSetRowList, ClosingWritesTheHotKeysAndForgetsTheMenus)
{
    WriteMenu(UserFolder("Safari") / "Mine");
    orbimenuMenuSetMac* set = Open("Safari");
    set->MarkDirty();
    // Clearing the target closes the set: hot keys go to "~temp/~hotkeys", the dirty mark is
    // cleared, and the menu names and table are dropped.
    browser->Target(nullptr);
    EXPECT_FALSE(set->IsDirty());
    EXPECT_NE(Read(UserFolder("Safari") / "~temp" / "~hotkeys").find("<Menu>Mine</Menu>"), std::string::npos);
    EXPECT_TRUE(set->MenuNames().empty());
    EXPECT_EQ(set->HotKeyTable(), nullptr);
}

using MenuSetRowCommands = MenuSetRowTest;

TEST_F(MenuSetRowCommands, NewAndDuplicateMakeUserMenusAndMarkTheSet)
{
    WriteMenu(UserFolder("Safari") / "x");
    orbimenuMenuSetMac* set = Open("Safari");
    // 'new' adds an "Untitled" user menu with a hot-key record, marks the set dirty and marks the
    // window modified.
    Notify(set, DBx::kItemNotificationNew, *browser);
    EXPECT_EQ(Listed(), (std::vector<std::string> { "Untitled", "x" }));
    EXPECT_TRUE(set->IsDirty());
    EXPECT_TRUE(IsWindowModified(window));
    EXPECT_EQ(set->HotKeyTable()->size_HotKey(), 2u);

    struct Case {
        const char* taken;
        const char* copy;
    };
    // The copy is named "<name> copy", or "<name> copy 1" when that name is taken; "X Copy" counts
    // as taken, so names compare without regard to case.
    const Case cases[] = { { nullptr, "x copy" }, { "x copy", "x copy 1" }, { "X Copy", "x copy 1" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.copy);
        // Each case starts fresh: the folder is rewritten and the old set released, so "Safari" is
        // free again for Open.
        fs::remove_all(UserFolder("Safari"));
        WriteMenu(UserFolder("Safari") / "x");
        if (c.taken)
            WriteMenu(UserFolder("Safari") / c.taken);
        browser->Target(nullptr);
        sets.clear();
        set = Open("Safari");
        browser->Select(Row("x"), kDataBrowserItemsAssign);
        Notify(set, DBx::kItemNotificationCopy, *browser);
        EXPECT_TRUE(Row(c.copy)) << ::testing::PrintToString(Listed());
        EXPECT_TRUE(fs::exists(UserFolder("Safari") / "~temp" / c.copy));
    }
}

TEST_F(MenuSetRowCommands, HotKeyReloadGivesMenusWithoutARecordANewOne)
{
    WriteMenu(menus / "Safari" / "Shipped");
    WriteMenu(UserFolder("Safari") / "A");
    WriteMenu(UserFolder("Safari") / "B");
    WriteFile(UserFolder("Safari") / "~hotkeys", "<HotKeys>" + HotKey("A", "F5") + HotKey("B", "F6") + "</HotKeys>");
    orbimenuMenuSetMac* set = Open("Safari");
    // Another process wrote the set's hot keys anew, without B and without the shipped menu.
    WriteFile(UserFolder("Safari") / "~hotkeys", "<HotKeys>" + HotKey("A", "F7") + "</HotKeys>");

    // With the null list the table is only reread, so it holds A's single record and the set stays
    // clean.
    Notify(set, DBx::kItemNotificationMenuSetsUpdated, DataBrowser::NullDB());
    EXPECT_FALSE(set->IsDirty()) << "without the list nothing is repaired";
    EXPECT_EQ(set->HotKeyTable()->size_HotKey(), 1u);

    Notify(set, DBx::kItemNotificationMenuSetsUpdated, *browser);
    EXPECT_TRUE(set->IsDirty());
    // With the real list, each listed menu without a record gets a new one and the set is marked
    // dirty.
    ASSERT_EQ(set->HotKeyTable()->size_HotKey(), 3u) << "A's record, then new ones for B and Shipped, none for the separator";
    EXPECT_EQ(Row("A")->HotKeyRecord(), &set->HotKeyTable()->get_HotKey(0));
    EXPECT_EQ(set->HotKeyTable()->get_HotKey(0).get_Key(), L"F7");
    std::vector<std::wstring> repaired;
    for (std::size_t i = 1; i < 3; ++i)
        repaired.push_back(set->HotKeyTable()->get_HotKey(i).get_Menu());
    std::sort(repaired.begin(), repaired.end());
    EXPECT_EQ(repaired, (std::vector<std::wstring> { L"B", L"Shipped" }));
    // The expectation is that the working copy's hot-key file ends up matching the saved one.
    EXPECT_EQ(Read(UserFolder("Safari") / "~temp" / "~hotkeys"), Read(UserFolder("Safari") / "~hotkeys"));
}

TEST_F(MenuSetRowCommands, RevertRebuildsTheWorkingCopyFromTheSetFolder)
{
    WriteMenu(UserFolder("Safari") / "A");
    orbimenuMenuSetMac* set = Open("Safari");
    browser->Target(nullptr);
    const fs::path working = UserFolder("Safari") / "~temp";
    WriteFile(working / "A", "changed");
    WriteFile(working / "New", "added");
    fs::create_directories(working / "sub");
    // After the set is reloaded and marked dirty, the working copy has an edited A, a new file, a
    // new subfolder and a dot file.
    WriteFile(working / ".keep", "stays");
    set->Load();
    set->MarkDirty();

    Notify(set, DBx::kItemNotificationRevert, *browser);
    EXPECT_FALSE(set->IsDirty());
    EXPECT_EQ(set->HotKeyTable(), nullptr);
    EXPECT_EQ(set->Palette(), nullptr);
    // Revert brings A back from the set folder and removes "New" and "sub"; ".keep" survives
    // because dot files are left alone; the table and palette are dropped.
    EXPECT_EQ(FilesIn(working), (std::vector<std::string> { ".keep", "A" }));
    EXPECT_EQ(Read(working / "A"), Read(UserFolder("Safari") / "A"));
}

TEST_F(MenuSetRowCommands, ClearEmptiesAShippedSetAndRemovesAnAddedOne)
{
    fs::create_directories(menus / "Shipped");
    WriteMenu(UserFolder("Shipped") / "A");
    WriteMenu(UserFolder("Added") / "A");
    orbimenuMenuSetMac* shipped = Make("Shipped");
    orbimenuMenuSetMac* added = Make("Added", "My Added");
    // Clear empties a shipped set's working copy but keeps its name; for a set that exists only in
    // the user folder, it removes "~temp" and frees both the folder name and the display name.
    shipped->Clear();
    added->Clear();
    EXPECT_TRUE(shipped->IsDirty());
    EXPECT_TRUE(added->IsDirty());
    EXPECT_TRUE(FilesIn(UserFolder("Shipped") / "~temp").empty());
    EXPECT_FALSE(fs::exists(UserFolder("Added") / "~temp"));
    EXPECT_EQ(orbimenuMenuSet::sMenuSetNames().count(PPx::CFString("Added")), 0u);
    EXPECT_EQ(orbimenuMenuSet::sMenuSetNames().count(PPx::CFString("My Added")), 0u);
    EXPECT_EQ(orbimenuMenuSet::sMenuSetNames().count(PPx::CFString("Shipped")), 1u);
}

// An added set deleted and then reverted is whole again: its working copy is made anew, and a save
// keeps its files.
TEST_F(MenuSetRowCommands, RevertAfterAnAddedSetWasDeletedMakesItsWorkingCopyAgain)
{
    WriteMenu(UserFolder("Added") / "A");
    orbimenuMenuSetMac* added = Make("Added");
    added->Clear();
    ASSERT_FALSE(fs::exists(UserFolder("Added") / "~temp"));

    // Reverting an added set that was cleared rebuilds "~temp" from its folder and registers its
    // name again, even without a list.
    Notify(added, DBx::kItemNotificationRevert, DataBrowser::NullDB());
    EXPECT_EQ(FilesIn(UserFolder("Added") / "~temp"), (std::vector<std::string> { "A" }));
    EXPECT_EQ(orbimenuMenuSet::sMenuSetNames().count(PPx::CFString("Added")), 1u);
    // Committing the working copies keeps A in the set folder beside "~temp".
    EXPECT_TRUE(CommitWorkingCopies(UserFolder(), WindowWorkingCopies()));
    EXPECT_EQ(FilesIn(UserFolder("Added")), (std::vector<std::string> { "A", "~temp" }));
}

TEST_F(MenuSetRowCommands, RenameAndDeleteKeepTheRegistryOfTheTargetSet)
{
    WriteMenu(UserFolder("Safari") / "A");
    WriteMenu(UserFolder("Safari") / "C");
    orbimenuMenuSetMac* set = Open("Safari");
    const std::size_t records = set->HotKeyTable()->size_HotKey();

    orbimenuMenuMac* a = Row("A");
    ASSERT_TRUE(a);
    const CFStringRef name = CFSTR("B");
    // Renaming A to B through the name cell moves the registry entry and marks the set dirty.
    ASSERT_EQ(a->SetText(orbimenuItemMac::NameTag(), *browser, name), noErr);
    EXPECT_TRUE(Registered(set, "B"));
    EXPECT_FALSE(Registered(set, "A"));
    EXPECT_TRUE(set->IsDirty());

    orbimenuMenuMac* c = Row("C");
    DataBrowser::Item* row = c;
    // 'clear' on a menu row unregisters C and drops exactly one hot-key record, leaving only B
    // listed.
    row->HandleNotification(*browser, DBx::kItemNotificationClear, nullptr);
    EXPECT_FALSE(Registered(set, "C"));
    EXPECT_EQ(set->HotKeyTable()->size_HotKey(), records - 1);
    EXPECT_EQ(Listed(), std::vector<std::string> { "B" });
}

}
