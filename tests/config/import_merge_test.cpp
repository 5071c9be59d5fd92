#include "import_fixture.h"

#include "config/CommitWorkingCopies.h"
#include "config/WorkingCopies.h"

#include "generated/HotKeys.h"
#include "generated/MenuXML.h"
#include "menus/XMLLoadSave.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace importtest {
namespace {

class ImportMerge : public ImportFixture {
protected:
    // The set `name`, with the working copy and offer given, imported from a list made afresh.
    void ImportInFreshList(const std::string& name, bool replace, const Files& working, const Files& offered)
    {
        ResetList();
        ImportMenu::replaceOrbimenus = replace;
        Write(Working(name), working);
        Write(Offered(name), offered);
        List(name);
        EXPECT_TRUE(ImportAll());
    }
    // Menu and key of every record of a hot-key file; with `whole`, its modifiers and key code too.
    std::vector<std::string> Records(const fs::path& file, bool whole = false)
    {
        std::vector<std::string> records;
        std::unique_ptr<HotKeys::c_HotKeys> table(qvx::LoadXML<HotKeys::c_HotKeys>(file.string()));
        for (std::size_t i = 0; table && i < table->size_HotKey(); ++i) {
            const HotKeys::c_HotKeyType& record = table->get_HotKey(i);
            records.push_back(orbimenu::ToUtf8(record.get_Menu()) + ":" + orbimenu::ToUtf8(record.get_Key()));
            if (whole)
                records.back() += ":" + orbimenu::ToUtf8(record.get_Modifier()) + ":"
                    + orbimenu::ToUtf8(record.get_VirtualKey());
        }
        return records;
    }
};

TEST_F(ImportMerge, AnEmptyWorkingCopyTakesTheHotKeyFileWholeAndTheMenusUnderTheirNames)
{
    const std::string hotKeys = HotKeys({ HotKey("Photo", "P") });
    Write(Offered("Safari"), { { "Photo", Menu("pictures") }, { "Mail", Menu("letters") }, { "~hotkeys", hotKeys },
                                 { "~commands", "<CommandSet/>" }, { "~shortnames", "<plist/>" }, { "~icon.png", "x" },
                                 { ".hidden", "x" } });
    fs::create_directories(Offered("Safari") / "~temp");
    ImportSet* set = List("Safari");
    ASSERT_EQ(set->Menus().size(), 2u);
    EXPECT_EQ(set->CheckedValue(), kThemeButtonOn);
    EXPECT_TRUE(ImportAll());
    EXPECT_EQ(Contents(Working("Safari")),
        (Files { { "Mail", Menu("letters") }, { "Photo", Menu("pictures") }, { "~hotkeys", hotKeys } }));
}

TEST_F(ImportMerge, ClashingNamesGetNumbersAndClashingHotKeysStayBehind)
{
    struct Case {
        const char* name;
        const char* present; // the working copy's menu
    };
    for (const Case& c : { Case { "same case", "Photo" }, Case { "other case", "photo" } }) {
        SCOPED_TRACE(c.name);
        ResetList();
        Write(Working(c.name), { { c.present, Menu("mine") }, { "~hotkeys", HotKeys({ HotKey(c.present, "P") }) } });
        Write(Offered(c.name), { { "Photo", Menu("theirs") }, { "Mail", Menu("letters") },
                                   { "~hotkeys", HotKeys({ HotKey("Photo", "P"), HotKey("Mail", "M") }) } });
        ImportSet* set = List(c.name);
        ImportMenu* photo = MenuNamed(set, "Photo");
        ASSERT_TRUE(photo);
        EXPECT_EQ(standin::cf::ToUtf8(photo->TargetName().Get()), "Photo [1]");
        EXPECT_TRUE(photo->Clashes());
        EXPECT_FALSE(MenuNamed(set, "Mail")->Clashes());
        EXPECT_TRUE(ImportAll());
        const Files files = Contents(Working(c.name));
        EXPECT_EQ(files.at(c.present), Menu("mine"));
        EXPECT_EQ(files.at("Photo [1]"), Menu("theirs"));
        EXPECT_EQ(files.at("Mail"), Menu("letters"));
        EXPECT_EQ(Records(Working(c.name) / "~hotkeys"), (std::vector<std::string> { std::string(c.present) + ":P", "Mail:M" }));
    }
}

TEST_F(ImportMerge, SubmenusComeAlongUnderFreeNamesAndTheMenuNamesThem)
{
    Write(Working("Safari"), { { "Sub", Menu("mine") }, { "Other", Menu("other") } });
    Write(Offered("Safari"), { { "Photo", Menu("pictures", { "Sub", "Sub", "Gone" }) }, { "Sub", Menu("theirs") } });
    ImportSet* set = List("Safari");
    EXPECT_EQ(standin::cf::ToUtf8(MenuNamed(set, "Sub")->TargetName().Get()), "Sub [1]");
    EXPECT_TRUE(ImportAll());
    const Files files = Contents(Working("Safari"));
    EXPECT_EQ(files.at("Sub"), Menu("mine"));
    // Named twice and offered as a menu of its own, it comes once, and both slots name that copy.
    EXPECT_EQ(SubmenuIDs(Working("Safari") / "Photo"), (std::vector<std::string> { "Sub [1]", "Sub [1]", "Gone" }));
    EXPECT_EQ(files.at("Sub [1]"), Menu("theirs"));
    EXPECT_EQ(files.count("Sub [2]"), 0u);
    EXPECT_EQ(files.count("Gone"), 0u);
}

TEST_F(ImportMerge, ReplaceEmptiesTheWorkingCopyFirstAndStrikesNothing)
{
    Write(Working("Safari"), { { "Photo", Menu("mine") }, { "Old", Menu("old") }, { "~commands", "<CommandSet/>" },
                                 { "~hotkeys", HotKeys({ HotKey("Photo", "P") }) } });
    fs::create_directories(Working("Safari") / "folder");
    const std::string hotKeys = HotKeys({ HotKey("Photo", "P") });
    Write(Offered("Safari"), { { "Photo", Menu("theirs") }, { "~hotkeys", hotKeys } });
    ImportMenu::replaceOrbimenus = true;
    ImportSet* set = List("Safari");
    EXPECT_EQ(standin::cf::ToUtf8(MenuNamed(set, "Photo")->TargetName().Get()), "Photo");
    EXPECT_TRUE(ImportAll());
    EXPECT_EQ(Contents(Working("Safari")), (Files { { "Photo", Menu("theirs") }, { "~hotkeys", hotKeys } }));
}

// "Replace my menus" empties the working copy, never a folder that a link in its place names.
TEST_F(ImportMerge, ReplaceNeverEntersALinkInTheWorkingCopysPlace)
{
    const fs::path outside = offer.parent_path() / "outside";
    Write(outside, { { "Photo", Menu("outside") } });
    fs::create_directories(Working("Safari").parent_path());
    fs::create_directory_symlink(outside, Working("Safari"));
    Write(Offered("Safari"), { { "Photo", Menu("theirs") } });
    ImportMenu::replaceOrbimenus = true;
    List("Safari");
    EXPECT_TRUE(ImportAll());
    EXPECT_EQ(Contents(outside), (Files { { "Photo", Menu("outside") } }));
    EXPECT_FALSE(fs::is_symlink(Working("Safari")));
    EXPECT_EQ(Contents(Working("Safari")), (Files { { "Photo", Menu("theirs") } }));
}

TEST_F(ImportMerge, OnlyCheckedMenusAndSetsWithAnyCheckedAreImported)
{
    Write(Offered("Set 10"), { { "A", Menu("a") }, { "B", Menu("b") }, { "~hotkeys", HotKeys({ HotKey("A", "A") }) } });
    Write(Offered("Set 2"), { { "C", Menu("c") }, { "~hotkeys", HotKeys({ HotKey("C", "C") }) } });
    ImportSet* ten = List("Set 10", CFSTR("A first by its shown name"));
    ImportSet* two = List("Set 2");
    // Listed by folder name, numerically.
    const auto& tenName = static_cast<const ImportItem::NameText&>(*ten);
    const auto& twoName = static_cast<const ImportItem::NameText&>(*two);
    EXPECT_LT(two->CompareWith(ImportItem::NameTag(), tenName, *browser, nullptr), 0);
    EXPECT_GT(ten->CompareWith(ImportItem::NameTag(), twoName, *browser, nullptr), 0);

    MenuNamed(ten, "B")->SetProperty(ImportItem::CheckTag(), *browser, 0);
    EXPECT_EQ(ten->CheckedValue(), kThemeButtonMixed);
    two->SetProperty(ImportItem::CheckTag(), *browser, 0);
    EXPECT_FALSE(MenuNamed(two, "C")->IsChecked());
    EXPECT_TRUE(ImportAll());
    EXPECT_EQ(Contents(Working("Set 10")), (Files { { "A", Menu("a") }, { "~hotkeys", HotKeys({ HotKey("A", "A") }) } }));
    // Skipped whole: not even the hot keys came.
    EXPECT_TRUE(Contents(Working("Set 2")).empty());

    MenuNamed(ten, "A")->SetProperty(ImportItem::CheckTag(), *browser, 0);
    EXPECT_FALSE(ImportAll()) << "nothing checked imports nothing";
}

TEST_F(ImportMerge, AClosedSetsBoxSetsAllItsMenus)
{
    Write(Offered("Safari"), { { "A", Menu("a") }, { "B", Menu("b") } });
    ImportSet* set = List("Safari");
    browser->Close(set, true);
    EXPECT_FALSE(set->IsOpen());
    set->SetProperty(ImportItem::CheckTag(), *browser, 0);
    for (const auto& menu : set->Menus())
        EXPECT_FALSE(menu->IsChecked());
    EXPECT_EQ(set->CheckedValue(), kThemeButtonOff);
    set->SetProperty(ImportItem::CheckTag(), *browser, 1);
    browser->Open(set, true);
    EXPECT_TRUE(set->IsOpen());
    EXPECT_EQ(browser->NumItems(kDataBrowserItemAnyState, set, false), 2u);
    for (const auto& menu : set->Menus())
        EXPECT_TRUE(menu->IsChecked());
    EXPECT_EQ(set->CheckedValue(), kThemeButtonOn);
}

TEST_F(ImportMerge, TwoMenusWithOneNewHotKeyBothGetIt)
{
    Write(Working("Safari"), { { "Mine", Menu("mine") }, { "~hotkeys", HotKeys({ HotKey("Mine", "Q") }) } });
    Write(Offered("Safari"), { { "A", Menu("a") }, { "B", Menu("b") },
                                 { "~hotkeys", HotKeys({ HotKey("A", "K"), HotKey("B", "K") }) } });
    List("Safari");
    EXPECT_TRUE(ImportAll());
    EXPECT_EQ(Records(Working("Safari") / "~hotkeys"), (std::vector<std::string> { "Mine:Q", "A:K", "B:K" }));
}

// The background program registers a keyboard hot key by its key code: a merged record is the
// offered one, not one rebuilt from the text the sheet shows.
TEST_F(ImportMerge, MergedHotKeysCarryTheOfferedKeyCodeAndModifiers)
{
    Write(Working("Safari"), { { "Mine", Menu("mine") }, { "~hotkeys", HotKeys({ HotKey("Mine", "Q", "command", "12") }) } });
    Write(Offered("Safari"), { { "Apps", Menu("apps", { "Browsers" }) }, { "Browsers", Menu("browsers") },
                                 { "~hotkeys", HotKeys({ HotKey("Apps", "A", "command+option", "0"),
                                                   HotKey("Browsers", "B", "shift", "11") }) } });
    List("Safari");
    EXPECT_TRUE(ImportAll());
    EXPECT_EQ(Records(Working("Safari") / "~hotkeys", true),
        (std::vector<std::string> { "Mine:Q:command:12", "Apps:A:command+option:0", "Browsers:B:shift:11" }));
}

// Beside the user's menus, a hot-key file that cannot be read is left as it is, and says so; the
// menus still come.
TEST_F(ImportMerge, AWorkingHotKeyFileThatCannotBeReadIsLeftAloneWithALine)
{
    const std::string damaged = "<HotKeys><HotKey><Menu>Mine</Menu><Key>Q";
    Write(Working("Safari"), { { "Mine", Menu("mine") }, { "~hotkeys", damaged } });
    Write(Offered("Safari"), { { "A", Menu("a") }, { "~hotkeys", HotKeys({ HotKey("A", "K") }) } });
    List("Safari");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(ImportAll());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadFile(Working("Safari") / "~hotkeys"), damaged);
    EXPECT_EQ(ReadFile(Working("Safari") / "A"), Menu("a"));
    EXPECT_NE(said.find("~hotkeys were left as they are"), std::string::npos) << said;
}

// With menus of the user's in the working copy, the import adds beside them: a file it did not
// write itself is neither replaced nor deleted, whatever the offered menus name.
TEST_F(ImportMerge, AMergeNeverReplacesOrDeletesAFileItDidNotMake)
{
    {
        SCOPED_TRACE("a chain of plain submenu names ending in the user's menu");
        const std::string mineKeys = HotKeys({ HotKey("Tools", "T", "command", "17") });
        Write(Working("Finder"), { { "Tools", Menu("mine") }, { "~hotkeys", mineKeys } });
        Write(Offered("Finder"), { { "Apps", Menu("apps", { "Browsers" }) }, { "Browsers", Menu("browsers", { "Tools" }) },
                                     { "Tools", Menu("theirs") },
                                     { "~hotkeys", HotKeys({ HotKey("Tools", "T", "command", "17"),
                                                       HotKey("Apps", "A", "command", "0") }) } });
        List("Finder");
        EXPECT_TRUE(ImportAll());
        const Files files = Contents(Working("Finder"));
        EXPECT_EQ(files.at("Tools"), Menu("mine"));
        EXPECT_EQ(files.at("Tools [1]"), Menu("theirs"));
        EXPECT_EQ(files.at("Apps"), Menu("apps", { "Browsers" }));
        EXPECT_EQ(SubmenuIDs(Working("Finder") / "Browsers"), std::vector<std::string> { "Tools [1]" });
        EXPECT_EQ(files.size(), 5u);
        EXPECT_EQ(Records(Working("Finder") / "~hotkeys", true),
            (std::vector<std::string> { "Tools:T:command:17", "Apps:A:command:0", "Browsers:::" }));
    }
    {
        SCOPED_TRACE("a file made after the rows were built");
        Write(Working("Mail"), { { "Mine", Menu("mine") } });
        Write(Offered("Mail"), { { "Photo", Menu("theirs") } });
        List("Mail");
        WriteFile(Working("Mail") / "Photo", Menu("late"));
        EXPECT_TRUE(ImportAll());
        EXPECT_EQ(ContentsButHotKeys(Working("Mail")), (Files { { "Mine", Menu("mine") }, { "Photo", Menu("late") }, { "Photo [1]", Menu("theirs") } }));
        EXPECT_EQ(Records(Working("Mail") / "~hotkeys"), std::vector<std::string> { "Photo [1]:" });
    }
}

// The bookkeeping files of an offer stay behind even when a menu names one as its submenu; a
// submenu made in the window, whose name begins with "~" too, comes along under the merge's names.
TEST_F(ImportMerge, BookkeepingFilesStayBehindAndSubmenusMadeInTheWindowComeAlong)
{
    const std::string made = "~Photo-2-6F9619FF-8B86-D011-B42D-00C04FC964FF";
    const std::vector<std::string> bookkeeping { "~commands", "~shortnames", "~hotkeys", "~ICON.png", "~temp",
        "~Photo.12345.tmp" };
    Files offered { { "Sub", Menu("sub") }, { made, Menu("their submenu") },
        { "~hotkeys", HotKeys({ HotKey("Photo", "P") }) } };
    for (const std::string& name : bookkeeping)
        offered.emplace(name, "<CommandSet>theirs</CommandSet>");
    std::vector<std::string> submenus = bookkeeping;
    submenus.insert(submenus.end(), { made, "Sub" });
    offered["Photo"] = Menu("theirs", submenus);

    const Files mine { { "Mine", Menu("mine") }, { "~commands", "<CommandSet>mine</CommandSet>" },
        { "~shortnames", "<plist>mine</plist>" }, { made, Menu("my submenu") } };
    struct Case {
        const char* name;
        bool replace;
        Files working;
        std::string madeTarget;
    };
    for (const Case& c : { Case { "beside the user's menus", false, mine, made + " [1]" },
             Case { "into an empty working copy", false, {}, made }, Case { "replacing the user's menus", true, mine, made } }) {
        SCOPED_TRACE(c.name);
        ImportInFreshList(c.name, c.replace, c.working, offered);
        std::vector<std::string> targets = bookkeeping;
        targets.insert(targets.end(), { c.madeTarget, "Sub" });
        EXPECT_EQ(SubmenuIDs(Working(c.name) / "Photo"), targets);
        Files expected = c.replace ? Files {} : c.working;
        expected.insert({ { "Sub", Menu("sub") }, { c.madeTarget, Menu("their submenu") } });
        // Into an emptied or empty working copy the offered hot keys come whole, as a set's own file;
        // beside the user's menus, which have none yet, the records of the menus that came.
        if (c.replace || c.working.empty())
            expected.insert(*offered.find("~hotkeys"));
        else
            EXPECT_EQ(Records(Working(c.name) / "~hotkeys"), (std::vector<std::string> { "Photo:P", "Sub:" }));
        Files files = Contents(Working(c.name));
        files.erase("Photo");
        if (!c.replace && !c.working.empty())
            files.erase("~hotkeys");
        EXPECT_EQ(files, expected);
    }
}

// A set folder the window has no working copy of, put back by hand while the window is open: the
// import merges beside its menus, and the save keeps every file of the user's.
TEST_F(ImportMerge, ASetFolderThatAppearedKeepsTheUsersFilesThroughImportAndSave)
{
    const fs::path settings = Working("Safari").parent_path().parent_path();
    const fs::path set = settings / "Safari";
    const Files mine { { "Photo", Menu("mine") }, { "Mine", Menu("mine too") },
        { "~hotkeys", HotKeys({ HotKey("Photo", "P", "command", "35") }) } };
    Write(set, mine);
    Write(Offered("Safari"), { { "Photo", Menu("theirs") }, { "Other", Menu("other") },
                                 { "~hotkeys", HotKeys({ HotKey("Other", "O", "command", "31") }) } });
    List("Safari");
    EXPECT_TRUE(ImportAll());
    EXPECT_TRUE(CommitWorkingCopies(settings, WindowWorkingCopies()));
    const Files files = Contents(set);
    for (const char* name : { "Photo", "Mine" })
        EXPECT_EQ(files.at(name), mine.at(name)) << name;
    EXPECT_EQ(files.at("Photo [1]"), Menu("theirs"));
    EXPECT_EQ(files.at("Other"), Menu("other"));
    EXPECT_EQ(Records(set / "~hotkeys", true),
        (std::vector<std::string> { "Photo:P:command:35", "Other:O:command:31", "Photo [1]:::" }));
}

// Into a working copy that the import empties, or that was empty, the set comes as it is: a
// submenu listed before the menu that names it is not copied a second time.
TEST_F(ImportMerge, AnEmptiedWorkingCopyTakesTheSetAsItIs)
{
    const Files offered { { "Browsers", Menu("browsers") }, { "Tools", Menu("tools", { "Browsers", "Web" }) },
        { "Web", Menu("web", { "Browsers" }) }, { "~hotkeys", HotKeys({ HotKey("Tools", "T", "command+shift", "17") }) } };
    struct Case {
        const char* name;
        bool replace;
    };
    for (const Case& c : { Case { "replace", true }, Case { "empty", false } }) {
        SCOPED_TRACE(c.name);
        ResetList();
        ImportMenu::replaceOrbimenus = c.replace;
        if (c.replace)
            Write(Working(c.name), { { "Browsers", Menu("mine") }, { "Old", Menu("old") } });
        Write(Offered(c.name), offered);
        List(c.name);
        EXPECT_TRUE(ImportAll());
        EXPECT_EQ(Contents(Working(c.name)), offered);
    }
}

TEST_F(ImportMerge, AFolderWithoutMenusIsNoSet)
{
    Write(Offered("Safari"), { { "~hotkeys", HotKeys({ HotKey("A", "K") }) }, { ".hidden", "x" } });
    fs::create_directories(Offered("Safari") / "folder");
    FSRef ref {};
    standin::files::MakeRef(Offered("Safari").string(), ref);
    try {
        PPx::AutoRetained<ImportSet> set(new ImportSet(&ref, nullptr, *browser));
        ADD_FAILURE() << "a set was built";
    } catch (const PPx::RuntimeError& error) {
        EXPECT_EQ(error.What(), SInt32('runt'));
        EXPECT_STREQ(error.what(), "empty menu set");
    }
}

// Offers that try to reach outside the working copy: nothing outside it is read through a
// link, written or deleted.
TEST_F(ImportMerge, HostileOffersTouchNothingOutsideTheWorkingCopy)
{
    const fs::path outside = env.root() / "outside";
    Write(outside, { { "stamp", "secret" }, { "x", "keep" } });
    Write(env.root() / "tmp", { { "x", "keep" } });
    struct Case {
        const char* name;
        std::vector<std::string> submenus;
    };
    const Case cases[] = {
        { "parent path", { "../x", "../../../../outside/x" } },
        { "absolute path", { (env.root() / "tmp" / "x").string(), "/tmp/x" } },
        { "dot dot", { "..", "." } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetList();
        std::vector<std::string> withQ = c.submenus;
        withQ.push_back("Q");
        Write(Working(c.name), { { "Photo", Menu("mine", c.submenus) }, { "x", "mine" } });
        // Q comes once, as Photo's submenu and as a menu of its own.
        Write(Offered(c.name), { { "Photo", Menu("theirs", withQ) }, { "Q", Menu("q", c.submenus) }, { "x", Menu("x") } });
        fs::create_symlink(outside / "stamp", Offered(c.name) / "Linked");
        fs::create_symlink(outside / "stamp", Offered(c.name) / "~hotkeys");
        const auto outsideBefore = Contents(outside);
        const auto tmpBefore = Contents(env.root() / "tmp");
        const auto preferencesBefore = Contents(Working(c.name).parent_path());

        ImportSet* set = List(c.name);
        for (const auto& menu : set->Menus())
            EXPECT_NE(standin::cf::ToUtf8(menu->Name().Get()), "Linked");
        EXPECT_TRUE(ImportAll());

        EXPECT_EQ(Contents(outside), outsideBefore);
        EXPECT_EQ(Contents(env.root() / "tmp"), tmpBefore);
        EXPECT_EQ(Contents(Working(c.name).parent_path()), preferencesBefore);
        // The menus keep their references; nothing came through the links.
        EXPECT_EQ(ContentsButHotKeys(Working(c.name)), (Files { { "Photo", Menu("mine", c.submenus) }, { "Photo [1]", Menu("theirs", withQ) },
                                                 { "Q", Menu("q", c.submenus) }, { "x", "mine" }, { "x [1]", Menu("x") } }));
    }
}

// The owner of an offered folder swaps a named pipe or a link in for a menu file while imports
// run: no import waits on the pipe, and no link lands in the working copy or is read through.
TEST_F(ImportMerge, PipesAndLinksSwappedInForAMenuAreNeverOpened)
{
    using Clock = std::chrono::steady_clock;
    // Each import reads "Target" once, whichever of the many slots naming it comes first.
    Files offered { { "Target", Menu("target") } };
    for (int n = 10; n < 35; ++n)
        offered["Photo " + std::to_string(n)] = Menu("photo", std::vector<std::string>(8, "Target"));
    Write(Offered("Safari"), offered);
    WriteFile(env.root() / "secret", Menu("secret"));
    const fs::path pipes = env.root() / "pipes";
    fs::create_directories(pipes);
    ImportMenu::replaceOrbimenus = true;
    List("Safari");

    std::atomic<bool> stop { false };
    std::thread swapper([&] {
        const fs::path spare = env.root() / "spare";
        for (int n = 0; !stop; ++n) {
            std::error_code error;
            if (n % 3 == 0) {
                WriteFile(spare, Menu("target"));
            } else if (n % 3 == 1) {
                // Each pipe keeps a second name, by which a waiting open can be released.
                const fs::path pipe = pipes / std::to_string(n);
                ::mkfifo(pipe.c_str(), 0600);
                fs::create_hard_link(pipe, spare, error);
            } else {
                fs::create_symlink(env.root() / "secret", spare, error);
            }
            fs::rename(spare, Offered("Safari") / "Target", error);
        }
    });
    // Bounds the test: an import found waiting is released by a writer on every pipe.
    std::atomic<bool> done { false };
    std::atomic<bool> waited { false };
    std::thread watchdog([&] {
        const auto limit = Clock::now() + std::chrono::seconds(15);
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (Clock::now() < limit)
                continue;
            waited = true;
            stop = true;
            std::error_code error;
            for (const auto& entry : fs::directory_iterator(pipes, error))
                if (const int fd = ::open(entry.path().c_str(), O_WRONLY | O_NONBLOCK); fd >= 0)
                    ::close(fd);
        }
    });

    const auto until = Clock::now() + std::chrono::seconds(3);
    int imports = 0;
    // Each refusal says so: many lines, not wanted in the test's output.
    testing::internal::CaptureStderr();
    while (Clock::now() < until && !waited) {
        ImportAll();
        ++imports;
        for (const auto& [name, text] : Contents(Working("Safari")))
            EXPECT_TRUE(text == Menu("target") || name.rfind("Photo", 0) == 0) << name << ": " << text;
    }
    done = true;
    stop = true;
    swapper.join();
    watchdog.join();
    const std::string lines = testing::internal::GetCapturedStderr();
    EXPECT_NE(lines.find("Target was not imported: it is a link"), std::string::npos);
    EXPECT_FALSE(waited) << "an import waited on a pipe";
    EXPECT_GT(imports, 0);
}

}
}

namespace importtest {
namespace {

// What every imported file of a working copy must keep to: each submenu it names is a file there,
// and none is one of the user's files, which are as they were.
class ImportReach : public ImportMerge {
protected:
    void ExpectOnlyImportedFilesNamed(const fs::path& working, const Files& mine)
    {
        const Files files = Contents(working);
        for (const auto& [name, text] : mine)
            EXPECT_EQ(files.at(name), text) << "the user's " << name;
        for (const auto& [name, text] : files) {
            if (mine.count(name) || name == "~hotkeys")
                continue;
            for (const std::string& id : SubmenuIDs(working / name)) {
                if (id.empty())
                    continue;
                EXPECT_EQ(mine.count(id), 0u) << name << " names the user's " << id;
                EXPECT_EQ(files.count(id), 1u) << name << " names " << id << ", which is not there";
            }
        }
    }
    // The descriptions met going down the first submenu of each menu from `top`, `levels` deep.
    std::vector<std::string> DownFrom(const fs::path& working, std::string top, std::size_t levels)
    {
        std::vector<std::string> met;
        for (std::size_t level = 0; level <= levels && fs::exists(working / top); ++level) {
            met.push_back(Description(working / top));
            const std::vector<std::string> ids = SubmenuIDs(working / top);
            if (ids.empty() || ids.front().empty())
                break;
            top = ids.front();
        }
        return met;
    }
};

const std::string kLevel1 = "~Tools-1-6F9619FF-8B86-D011-B42D-00C04FC964FF";
const std::string kLevel2 = "~~Tools-1-6F9619FF-8B86-D011-B42D-00C04FC964FF-2-0B1D3E5A-1C2D-4E5F-8A9B-0C1D2E3F4A5B";

// A menu whose submenu made in the window has one of its own, as an export holds them, imported
// into another HOME, beside the user's files of the same names, and replacing them: every level
// comes, and no imported file leads to a file of the user's.
TEST_F(ImportReach, SubmenusOfSubmenusComeAtEveryDepth)
{
    const Files offered { { "Tools", Menu("tools", { kLevel1 }) }, { kLevel1, Menu("level 1", { kLevel2 }) },
        { kLevel2, Menu("level 2", { "Plain" }) }, { "Plain", Menu("plain") },
        { "~hotkeys", HotKeys({ HotKey("Tools", "T") }) } };
    const Files mine { { "Tools", Menu("mine") }, { kLevel1, Menu("mine 1", { kLevel2 }) },
        { kLevel2, Menu("mine 2", { "Plain" }) }, { "Plain", Menu("my plain") } };
    struct Case {
        const char* name;
        bool replace;
        Files working;
        const char* top;
    };
    for (const Case& c : { Case { "another HOME", false, {}, "Tools" }, Case { "beside the user's", false, mine, "Tools [1]" },
             Case { "replacing", true, mine, "Tools" } }) {
        SCOPED_TRACE(c.name);
        ImportInFreshList(c.name, c.replace, c.working, offered);
        EXPECT_EQ(DownFrom(Working(c.name), c.top, 3),
            (std::vector<std::string> { "tools", "level 1", "level 2", "plain" }));
        ExpectOnlyImportedFilesNamed(Working(c.name), c.replace ? Files {} : c.working);
        if (c.working.empty() || c.replace) {
            EXPECT_EQ(Contents(Working(c.name)), offered) << "the set comes as it is";
        }
    }
}

// A names B and X, B names A; the user holds an X. Each menu's copies end where they meet a file
// being copied on the way down, and none leads to the user's X.
TEST_F(ImportReach, ACycleEndsAndNeverReachesTheUsersFile)
{
    const Files mine { { "X", Menu("mine") } };
    Write(Working("Safari"), mine);
    Write(Offered("Safari"), { { "A", Menu("a", { "B", "X" }) }, { "B", Menu("b", { "A" }) }, { "X", Menu("x") } });
    List("Safari");
    EXPECT_TRUE(ImportAll());
    ExpectOnlyImportedFilesNamed(Working("Safari"), mine);
    const std::vector<std::string> a = SubmenuIDs(Working("Safari") / "A");
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(Description(Working("Safari") / a[0]), "b");
    EXPECT_EQ(Description(Working("Safari") / a[1]), "x");
    for (const char* menu : { "B", "X [1]" })
        EXPECT_TRUE(fs::exists(Working("Safari") / menu)) << menu;
    // Down from any menu the descriptions go round: a b a b ...
    EXPECT_EQ(DownFrom(Working("Safari"), "A", 4), (std::vector<std::string> { "a", "b", "a", "b", "a" }));
    EXPECT_EQ(DownFrom(Working("Safari"), "B", 4), (std::vector<std::string> { "b", "a", "b", "a", "b" }));
}

// A chain of 2,000 menus, each naming the next, offered beside the user's menus with only its head
// checked: the whole chain comes, each menu naming the next as it did. The walk does not recurse,
// so no chain exhausts the stack.
TEST_F(ImportReach, ALongChainArrivesWhole)
{
    constexpr int kChain = 2000;
    const auto name = [](int n) {
        char text[16];
        std::snprintf(text, sizeof text, "M%04d", n);
        return std::string(text);
    };
    Files offered;
    for (int n = 0; n < kChain; ++n)
        offered[name(n)] = n + 1 < kChain ? Menu("m" + std::to_string(n), { name(n + 1) }) : Menu("last");
    const Files mine { { "Mine", Menu("mine") } };
    Write(Working("Safari"), mine);
    Write(Offered("Safari"), offered);
    ImportSet* set = List("Safari");
    set->SetProperty(ImportItem::CheckTag(), *browser, 0);
    MenuNamed(set, name(0))->SetProperty(ImportItem::CheckTag(), *browser, 1);
    EXPECT_TRUE(ImportAll());
    Files expected = offered;
    expected.insert(mine.begin(), mine.end());
    EXPECT_EQ(ContentsButHotKeys(Working("Safari")), expected);
}

// The offer of the fan-out: the top names eight menus; each menu of three levels of eight names all
// eight menus of the next level; each menu of the last level names "Big" in all its eight slots.
// Were each reference copied, "Big" alone would come 8^4 times. Each offered file comes once, every
// reference names that copy, and no more is written than the offer holds.
TEST_F(ImportReach, SubmenusNamedOverAndOverComeOnce)
{
    const Files offered = FanOut();
    // The user holds files under the names of the top's submenus: each comes numbered, once.
    const Files mine { { "Mine", Menu("mine") }, { "L1-0", Menu("my L1-0") } };
    Write(Working("Safari"), mine);
    Write(Offered("Safari"), offered);
    ImportSet* set = List("Safari");
    set->SetProperty(ImportItem::CheckTag(), *browser, 0);
    MenuNamed(set, "Top")->SetProperty(ImportItem::CheckTag(), *browser, 1);
    EXPECT_TRUE(ImportAll());
    ExpectOnlyImportedFilesNamed(Working("Safari"), mine);
    const Files files = ContentsButHotKeys(Working("Safari"));
    EXPECT_EQ(files.size(), mine.size() + offered.size());
    std::size_t offeredBytes = 0, writtenBytes = 0;
    for (const auto& [name, text] : offered)
        offeredBytes += text.size();
    for (const auto& [name, text] : files)
        writtenBytes += mine.count(name) ? 0 : text.size();
    EXPECT_LE(writtenBytes, 2 * offeredBytes);
    EXPECT_EQ(SubmenuIDs(Working("Safari") / "Top").front(), "L1-0 [1]");
    EXPECT_EQ(SubmenuIDs(Working("Safari") / "L3-5"), std::vector<std::string>(8, "Big"));
}

// The names one import writes: unique among themselves (ignoring case) as well as against the
// working copy's files, each the one its row shows in the sheet, and none that a row takes ever
// taken by a submenu copy. An offered set exported after an earlier import holds "Photo" and
// "Photo [1]", which "Album" opens.
TEST_F(ImportReach, EveryNameAnImportWritesIsItsOwnAndTheOneItsRowShows)
{
    struct Case {
        const char* name;
        bool replace;
        Files working;
        Files offered;
        std::map<std::string, std::string> shown; // offered menu: the name its row shows
        std::map<std::string, std::vector<std::string>> opens; // written menu: its submenus
        bool filled = true; // every submenu named is in the offer
    };
    const Case cases[] = {
        { "an export of an earlier import", false, { { "Photo", Menu("mine") } },
            { { "Photo", Menu("photo") }, { "Photo [1]", Menu("photo 1") }, { "Album", Menu("album", { "Photo [1]" }) } },
            { { "Photo", "Photo [2]" }, { "Photo [1]", "Photo [1]" }, { "Album", "Album" } },
            { { "Album", { "Photo [1]" } } } },
        { "names apart only in case", false, { { "Mine", Menu("mine") } },
            { { "Photo", Menu("photo") }, { "photo", Menu("lower") }, { "Album", Menu("album", { "photo", "Photo" }) } },
            { { "Photo", "Photo" }, { "photo", "photo [1]" }, { "Album", "Album" } },
            { { "Album", { "photo [1]", "Photo" } } } },
        { "names apart only in case, replacing", true, { { "Mine", Menu("mine") } },
            { { "Photo", Menu("photo") }, { "photo", Menu("lower") } },
            { { "Photo", "Photo" }, { "photo", "photo [1]" } }, {} },
        { "a submenu the offer lacks, named as a row's copy", false, { { "Photo", Menu("mine") } },
            { { "Photo", Menu("photo") }, { "Album", Menu("album", { "Photo [1]" }) } },
            { { "Photo", "Photo [1]" }, { "Album", "Album" } }, { { "Album", { "Photo [1] [1]" } } }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetList();
        ImportMenu::replaceOrbimenus = c.replace;
        Write(Working(c.name), c.working);
        Write(Offered(c.name), c.offered);
        ImportSet* set = List(c.name);
        for (const auto& [offered, shown] : c.shown)
            EXPECT_EQ(standin::cf::ToUtf8(MenuNamed(set, offered)->TargetName().Get()), shown) << offered;
        EXPECT_TRUE(ImportAll());
        const Files files = ContentsButHotKeys(Working(c.name));
        for (const auto& [offered, shown] : c.shown)
            EXPECT_EQ(Description(Working(c.name) / shown), Description(Offered(c.name) / offered)) << offered;
        for (const auto& [menu, submenus] : c.opens)
            EXPECT_EQ(SubmenuIDs(Working(c.name) / menu), submenus) << menu;
        EXPECT_EQ(files.size(), (c.replace ? 0 : c.working.size()) + c.offered.size());
        if (c.filled)
            ExpectOnlyImportedFilesNamed(Working(c.name), c.replace ? Files {} : c.working);
        std::set<std::string> folded;
        for (const auto& [name, text] : files) {
            std::string lower = name;
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return std::tolower(ch); });
            EXPECT_TRUE(folded.insert(lower).second) << name << " has the name of another file but for case";
        }
    }
}

// A menu whose end is damaged is read only in part, so the references it holds cannot be renamed:
// it is written as it came only when each of them keeps its name and so leads to the offered file.
// The set's "ARCHIVE", over the working copy's size limit, stays in place and holds its name.
TEST_F(ImportReach, AMenuReadOnlyInPartNeverLeadsToTheUsersFile)
{
    const fs::path settings = Working("x").parent_path().parent_path();
    const std::string damaged = "<Menu><Description>photos</Description><MenuItem SubmenuID=\"Archive\">a</MenuItem>"
                                "<MenuItem SubmenuID=\"Album\">b</MenuItem><MenuItem SubmenuID=";
    const std::string damagedFree = "<Menu><Description>tools</Description><MenuItem SubmenuID=\"Album\">b</MenuItem>"
                                    "<MenuItem SubmenuID=";
    struct Case {
        const char* name;
        bool replace;
        Files working;
    };
    for (const Case& c : { Case { "replacing", true, { { "Small", Menu("small") } } }, Case { "into an empty working copy", false, {} },
             Case { "beside the user's menus", false, { { "Small", Menu("small") } } } }) {
        SCOPED_TRACE(c.name);
        ResetList();
        ImportMenu::replaceOrbimenus = c.replace;
        const fs::path set = settings / c.name;
        Write(set, c.working);
        fs::create_directories(set);
        std::ofstream(set / "ARCHIVE").close();
        fs::resize_file(set / "ARCHIVE", kMostWorkingCopyFileBytes + 1);
        testing::internal::CaptureStderr();
        MakeWorkingCopy(set, WindowWorkingCopies());
        testing::internal::GetCapturedStderr();
        Write(Offered(c.name), { { "Photos", damaged }, { "Tools", damagedFree }, { "Archive", Menu("theirs") },
                                   { "Album", Menu("album") } });
        List(c.name);
        testing::internal::CaptureStderr();
        EXPECT_TRUE(ImportAll());
        const std::string said = testing::internal::GetCapturedStderr();
        const Files files = Contents(Working(c.name));
        EXPECT_EQ(files.count("Photos"), 0u) << "a menu naming the user's ARCHIVE came";
        EXPECT_NE(said.find("Photos was not imported: it could be read only in part, so its submenu \"Archive\" cannot be "
                            "named \"Archive [1]\""), std::string::npos) << said;
        EXPECT_EQ(files.count("Tools") ? files.at("Tools") : "", damagedFree) << "its references keep their names";
        EXPECT_EQ(Description(Working(c.name) / "Archive [1]"), "theirs");
        EXPECT_EQ(Description(Working(c.name) / "Album"), "album");
        ExpectOnlyImportedFilesNamed(Working(c.name), c.replace ? Files {} : c.working);

        testing::internal::CaptureStderr();
        EXPECT_TRUE(CommitWorkingCopies(settings, WindowWorkingCopies()));
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(fs::exists(set / "Photos"));
        EXPECT_EQ(fs::file_size(set / "ARCHIVE"), kMostWorkingCopyFileBytes + 1);
    }
}

// The set's "ARCHIVE" is over the working copy's size limit and stays in place, unlisted. An offered
// "Archive", and a submenu of that name, come numbered past it, with "Replace my menus" on too;
// their hot keys name the new names, the save completes and the large file is as it was.
TEST_F(ImportReach, ANameHeldByAFileLeftInPlaceIsNumberedPast)
{
    const fs::path settings = Working("x").parent_path().parent_path();
    for (const bool replace : { false, true }) {
        const std::string name = replace ? "Replace" : "Merge";
        SCOPED_TRACE(name);
        ResetList();
        ImportMenu::replaceOrbimenus = replace;
        const fs::path set = settings / name;
        Write(set, { { "Small", Menu("small") }, { "~hotkeys", HotKeys({ HotKey("Small", "S") }) } });
        // Sparse: no disk is spent. Its name is held in any case.
        std::ofstream(set / "ARCHIVE").close();
        fs::resize_file(set / "ARCHIVE", kMostWorkingCopyFileBytes + 1);
        testing::internal::CaptureStderr();
        MakeWorkingCopy(set, WindowWorkingCopies());
        testing::internal::GetCapturedStderr();
        Write(Offered(name), { { "Archive", Menu("theirs", { "Sub" }) }, { "Tools", Menu("tools", { "Archive" }) },
                                 { "Sub", Menu("sub") }, { "~hotkeys", HotKeys({ HotKey("Archive", "A"), HotKey("Tools", "T") }) } });
        ImportSet* offered = List(name);
        EXPECT_EQ(standin::cf::ToUtf8(MenuNamed(offered, "Archive")->TargetName().Get()), "Archive [1]");
        EXPECT_TRUE(ImportAll());

        const Files files = Contents(Working(name));
        EXPECT_EQ(files.count("ARCHIVE") + files.count("Archive"), 0u);
        ExpectOnlyImportedFilesNamed(Working(name), replace ? Files {} : Files { { "Small", Menu("small") } });
        EXPECT_EQ(Description(Working(name) / "Archive [1]"), "theirs");
        const std::vector<std::string> tools = SubmenuIDs(Working(name) / "Tools");
        ASSERT_EQ(tools.size(), 1u);
        EXPECT_EQ(tools[0].rfind("Archive [", 0), 0u) << tools[0];
        EXPECT_EQ(Description(Working(name) / tools[0]), "theirs");
        const std::vector<std::string> keys = Records(Working(name) / "~hotkeys");
        EXPECT_NE(std::find(keys.begin(), keys.end(), "Archive [1]:A"), keys.end());
        EXPECT_NE(std::find(keys.begin(), keys.end(), "Tools:T"), keys.end());
        EXPECT_EQ(std::find(keys.begin(), keys.end(), "Archive:A"), keys.end());

        testing::internal::CaptureStderr();
        EXPECT_TRUE(CommitWorkingCopies(settings, WindowWorkingCopies()));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.find("too large"), std::string::npos) << said;
        EXPECT_EQ(fs::file_size(set / "ARCHIVE"), kMostWorkingCopyFileBytes + 1);
        EXPECT_EQ(Description(set / "Archive [1]"), "theirs");
    }
}

}
}
