// Committing working copies into the menu-set folders, on real folders, and the "update_cfg"
// values that name them.

#include "ModelFixture.h"
#include "config/CommitWorkingCopies.h"
#include "config/UpdateCfgMessages.h"

#include <standin/core/replace_file.h>
#include <standin/core/write_failure.h>
#include <testsupport/temp_environment.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

using model_test::Names;
using model_test::ReadFile;
using model_test::WriteFile;

mode_t ModeOf(const fs::path& path)
{
    struct stat st {};
    lstat(path.c_str(), &st);
    return st.st_mode & 07777;
}

class CommitWorkingCopiesTest : public ::testing::Test {
protected:
    void TearDown() override { standin::ClearWriteFailures(); }
    fs::path Settings() const { return env.root() / "settings"; }

    trelvo::test::TempEnvironment env;
    WorkingCopyBook book;
};

}

TEST_F(CommitWorkingCopiesTest, EverySetFolderHoldsExactlyItsWorkingCopysFiles)
{
    const fs::path s = Settings();
    // A set edited in the window, with a file put in behind its back and a file kept by mode.
    WriteFile(s / "A/Main", "old main");
    WriteFile(s / "A/Stray", "put there by hand");
    WriteFile(s / "A/.DS_Store", "finder");
    WriteFile(s / "A/Sub/kept", "sub-folders stay");
    fs::permissions(s / "A/Main", fs::perms(0640));
    WriteFile(s / "A/~temp/Main", "new main");
    WriteFile(s / "A/~temp/~hotkeys", "hot keys");
    WriteFile(s / "A/~temp/.hidden", "not copied");
    WriteFile(s / "A/~temp/Folder/inner", "not copied");
    // A set deleted in the window: no working copy.
    book.Start(s / "B").dropped = true;
    WriteFile(s / "B/Main", "b");
    WriteFile(s / "B/~hotkeys", "b keys");
    WriteFile(s / "B/Nested/x", "stays");
    // Bookkeeping folders are not sets, even with a working copy of their own.
    WriteFile(s / "~skins/Skin/skin.xml", "skin");
    WriteFile(s / "~skins/~temp/skin.xml", "not a set");
    // The settings folder's own working copy.
    WriteFile(s / "~temp/Settings", "new settings");
    WriteFile(s / "Settings", "old settings");

    EXPECT_TRUE(CommitWorkingCopies(s, book));

    EXPECT_EQ(Names(s / "A"), (std::set<std::string> { ".DS_Store", "Main", "Sub", "~hotkeys", "~temp" }));
    EXPECT_EQ(ReadFile(s / "A/Main"), "new main");
    EXPECT_EQ(ReadFile(s / "A/~hotkeys"), "hot keys");
    EXPECT_EQ(ModeOf(s / "A/Main"), 0640u) << "a replaced file keeps its mode";
    EXPECT_EQ(ModeOf(s / "A/~hotkeys"), 0600u) << "a new file is the user's only";
    EXPECT_EQ(ReadFile(s / "A/Sub/kept"), "sub-folders stay");
    EXPECT_EQ(Names(s / "A/~temp"), (std::set<std::string> { ".hidden", "Folder", "Main", "~hotkeys" }))
        << "the working copy stays for further edits";

    EXPECT_EQ(Names(s / "B"), (std::set<std::string> { "Nested" }));
    EXPECT_EQ(ReadFile(s / "~skins/Skin/skin.xml"), "skin");
    EXPECT_EQ(Names(s / "~skins"), (std::set<std::string> { "Skin", "~temp" }));
    EXPECT_EQ(ReadFile(s / "Settings"), "new settings");
    EXPECT_TRUE(Names(s / "~temp").empty());
}

TEST_F(CommitWorkingCopiesTest, NothingIsWrittenOrDeletedThroughALink)
{
    const fs::path s = Settings();
    const fs::path outside = env.root() / "outside";
    WriteFile(outside / "Main", "outside file");
    WriteFile(outside / "Folder/file", "outside folder");
    WriteFile(outside / "~temp/Main", "a set behind a link");
    // A set folder that is a link.
    fs::create_directories(s);
    fs::create_directory_symlink(outside, s / "Linked");
    // A set whose files are links to a file and to a folder outside.
    WriteFile(s / "A/~temp/Main", "new");
    fs::create_symlink(outside / "Main", s / "A/Main");
    fs::create_directory_symlink(outside / "Folder", s / "A/Folder");
    fs::create_symlink(outside / "Main", s / "A/~temp/Linked file");
    // A set whose working copy is a link: left as it was.
    WriteFile(s / "C/Main", "c");
    fs::create_directory_symlink(outside / "~temp", s / "C/~temp");

    testing::internal::CaptureStderr();
    EXPECT_FALSE(CommitWorkingCopies(s, book));
    const std::string diagnostics = testing::internal::GetCapturedStderr();

    EXPECT_EQ(ReadFile(outside / "Main"), "outside file");
    EXPECT_EQ(ReadFile(outside / "Folder/file"), "outside folder");
    EXPECT_EQ(Names(outside), (std::set<std::string> { "Folder", "Main", "~temp" }));
    EXPECT_FALSE(fs::is_symlink(s / "A/Main"));
    EXPECT_EQ(ReadFile(s / "A/Main"), "new");
    EXPECT_TRUE(fs::is_symlink(s / "A/Folder"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(s / "A/Linked file"))) << "a link in a working copy is not a file of it";
    EXPECT_EQ(ReadFile(s / "C/Main"), "c");
    EXPECT_NE(diagnostics.find((s / "C").string()), std::string::npos) << diagnostics;
    const std::vector<std::string> listed = SubFolderNames(s);
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), (std::set<std::string> { "A", "C" }))
        << "a link to a folder is not a sub-folder";
}

// A set any of whose files cannot be written keeps every file it had, those written before the
// failure and those the working copy no longer names among them, and says so; the other sets go on.
// The next commit does it all.
TEST_F(CommitWorkingCopiesTest, AFailedCopyLeavesItsSetAsItWasAndTheOtherSetsAreCommitted)
{
    const fs::path s = Settings();
    for (const char* set : { "A", "B" }) {
        for (const char* menu : { "Main", "Second" }) {
            WriteFile(s / set / menu, std::string(set) + " old " + menu);
            WriteFile(s / set / "~temp" / menu, std::string(set) + " new " + menu);
        }
        WriteFile(s / set / "Extra", "extra");
    }
    // The first of A's files is written, the second is not.
    standin::FailWriteIntoAfter((s / "A").string(), 1);

    testing::internal::CaptureStderr();
    EXPECT_FALSE(CommitWorkingCopies(s, book));
    const std::string diagnostics = testing::internal::GetCapturedStderr();

    EXPECT_EQ(Names(s / "A"), (std::set<std::string> { "Extra", "Main", "Second", "~temp" }))
        << "no temporary stays either";
    EXPECT_EQ(ReadFile(s / "A/Main"), "A old Main");
    EXPECT_EQ(ReadFile(s / "A/Second"), "A old Second");
    EXPECT_EQ(ReadFile(s / "B/Main"), "B new Main");
    EXPECT_FALSE(fs::exists(s / "B/Extra"));
    EXPECT_TRUE(diagnostics.starts_with("Trelvo orbimenu: could not save \"" + (s / "A").string() + "/"))
        << diagnostics;
    EXPECT_TRUE(diagnostics.ends_with("\": cannot write it whole\n")) << diagnostics;
    EXPECT_EQ(std::count(diagnostics.begin(), diagnostics.end(), '\n'), 1) << diagnostics;

    EXPECT_TRUE(CommitWorkingCopies(s, book));
    EXPECT_EQ(ReadFile(s / "A/Main"), "A new Main");
    EXPECT_EQ(ReadFile(s / "A/Second"), "A new Second");
    EXPECT_FALSE(fs::exists(s / "A/Extra"));
}

// Every changed file of a set is written before any is put in place: a set with more of them than
// the process may hold open is still saved whole.
TEST_F(CommitWorkingCopiesTest, ASetWithMoreChangedFilesThanOpenDescriptorsIsSavedWhole)
{
    const fs::path s = Settings();
    constexpr int kMenus = 300;
    for (int i = 0; i < kMenus; ++i) {
        WriteFile(s / "A" / ("Menu " + std::to_string(i)), "old");
        WriteFile(s / "A/~temp" / ("Menu " + std::to_string(i)), "new " + std::to_string(i));
    }
    WriteFile(s / "A/Gone", "deleted in the window");
    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit lowered = saved;
    lowered.rlim_cur = 128;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    const bool complete = CommitWorkingCopies(s, book);
    setrlimit(RLIMIT_NOFILE, &saved);

    EXPECT_TRUE(complete);
    for (int i = 0; i < kMenus; ++i)
        ASSERT_EQ(ReadFile(s / "A" / ("Menu " + std::to_string(i))), "new " + std::to_string(i)) << i;
    EXPECT_FALSE(fs::exists(s / "A/Gone"));
    EXPECT_EQ(Names(s / "A").size(), std::size_t(kMenus) + 1) << "the menus and the working copy, no temporary";
}

TEST_F(CommitWorkingCopiesTest, AMissingOrEmptySettingsFolderHasNothingToCommit)
{
    EXPECT_TRUE(CommitWorkingCopies(Settings(), book));
    EXPECT_TRUE(SubFolderNames(Settings()).empty());
    fs::create_directories(Settings());
    EXPECT_TRUE(CommitWorkingCopies(Settings(), book));
    EXPECT_TRUE(SubFolderNames(Settings()).empty());
}

// A commit killed at any point leaves the set, once the next window has looked at it, exactly as
// it was or exactly as the commit made it, with no temporary left; the next commit finishes the job.
TEST(CommitKill, EverySetIsWholeAfterAKillAtAnyPoint)
{
    trelvo::test::TempEnvironment env;
    WorkingCopyBook book;
    const fs::path s = env.root() / "settings";
    constexpr int kFiles = 6;
    const auto content = [](int round, int file) {
        return "round " + std::to_string(round) + " file " + std::to_string(file) + "\n"
            + std::string(std::size_t(16384 + 997 * file), char('a' + round % 26));
    };
    using Files = std::map<std::string, std::string>;
    const auto filesOf = [](const fs::path& set) {
        Files files;
        for (const std::string& name : Names(set))
            if (name != "~temp")
                files[name] = fs::is_regular_file(fs::symlink_status(set / name)) ? ReadFile(set / name) : "(not a file)";
        return files;
    };
    Files saved;
    for (int file = 0; file < kFiles; ++file) {
        const std::string name = "Menu" + std::to_string(file);
        WriteFile(s / "Set" / name, content(0, file));
        saved[name] = content(0, file);
    }
    std::mt19937 random(12345);
    const auto started = std::chrono::steady_clock::now();
    int rounds = 0;
    for (int round = 1; round <= 200 && std::chrono::steady_clock::now() - started < std::chrono::seconds(30);
         ++round, ++rounds) {
        // This round's working copy: every file new, one file dropped, one file added.
        fs::remove_all(s / "Set/~temp");
        Files next;
        for (int file = 0; file < kFiles; ++file)
            if (file != round % kFiles) {
                const std::string name = "Menu" + std::to_string(file);
                next[name] = content(round, file);
                WriteFile(s / "Set/~temp" / name, next[name]);
            }

        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            CommitWorkingCopies(s, book);
            _exit(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);

        // What the next window does before it lists the set.
        FinishInterruptedSaves(s);
        standin::RemoveStaleSaveTemporaries((s / "Set").string());
        const Files now = filesOf(s / "Set");
        EXPECT_TRUE(now == saved || now == next) << "round " << round << ": neither as it was nor as committed";

        // The next commit completes the round.
        ASSERT_TRUE(CommitWorkingCopies(s, book));
        EXPECT_EQ(filesOf(s / "Set"), next) << "round " << round;
        saved = next;
        if (HasFailure())
            break;
    }
    EXPECT_GE(rounds, 20);
}

TEST(UpdateCfg, ValuesCarryWholeNamesAndFitTheEventServer)
{
    EXPECT_TRUE(UpdateCfgValues({}).empty());
    EXPECT_EQ(UpdateCfgValues({ "A", "B", "~skins" }), (std::vector<std::string> { "A,B,~skins" }));
    EXPECT_EQ(UpdateCfgValues({ "" }), (std::vector<std::string> { "" }));

    // The value room is 1023 bytes less the two tags (25): 998.
    const std::string name99(99, 'n');
    std::vector<std::string> fits(10, name99);
    fits.back().pop_back(); // 10 names and 9 commas: 998 bytes
    struct Case {
        std::vector<std::string> names;
        std::size_t messages;
    };
    const Case cases[] = {
        { fits, 1 },
        { { std::string(898, 'x'), name99 }, 1 },
        { std::vector<std::string>(10, name99), 2 }, // 999 bytes
        { std::vector<std::string>(40, std::string(255, 'z')), 14 }, // three longest names a message
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        const std::vector<std::string> values = UpdateCfgValues(c.names);
        EXPECT_EQ(values.size(), c.messages);
        std::vector<std::string> joined;
        for (const std::string& value : values) {
            EXPECT_LE(("<update_cfg>" + value + "</update_cfg>").size(), kMostEventMessageBytes);
            std::stringstream parts(value);
            for (std::string name; std::getline(parts, name, ',');)
                joined.push_back(name);
        }
        EXPECT_EQ(joined, c.names);
    }
}
