// Making working copies and saving them, on real folders: what a save may touch, a working copy
// that could not be made whole, links in a working copy's place, leftovers of killed saves, files
// too large to edit, and a save that writes only what changed.

#include "ModelFixture.h"
#include "config/CommitWorkingCopies.h"
#include "config/WorkingCopies.h"

#include <standin/core/write_failure.h>
#include <testsupport/temp_environment.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace {

using model_test::Names;
using model_test::ReadFile;
using model_test::WriteFile;

ino_t InodeOf(const fs::path& path)
{
    struct stat st {};
    lstat(path.c_str(), &st);
    return st.st_ino;
}

class WorkingCopyTest : public ::testing::Test {
protected:
    fs::path Settings() const { return env.root() / "settings"; }

    trelvo::test::TempEnvironment env;
    WorkingCopyBook book;
};

}

// A save touches only the sets the window listed: one the user deleted is emptied and removed; one whose
// working copy went behind the window's back (another window closing) is left with a line; folders
// the window never listed, hidden ones among them, keep every file.
TEST_F(WorkingCopyTest, ASaveEmptiesOnlyASetTheUserDeleted)
{
    const fs::path s = Settings();
    for (const char* set : { "Deleted", "Deleted holding more", "Vanished", "Kept", ".git", "Copied in by hand" })
        WriteFile(s / set / "Main", std::string(set) + " main");
    WriteFile(s / "Deleted holding more/.sync", "not the window's");
    for (const char* set : { "Deleted", "Deleted holding more", "Vanished", "Kept" })
        ASSERT_TRUE(MakeWorkingCopy(s / set, book));
    for (const char* set : { "Deleted", "Deleted holding more" }) {
        fs::remove_all(s / set / "~temp");
        book.Find(s / set)->dropped = true;
    }
    fs::remove_all(s / "Vanished/~temp");
    WriteFile(s / "Kept/~temp/Main", "edited");

    testing::internal::CaptureStderr();
    EXPECT_FALSE(CommitWorkingCopies(s, book));
    const std::string said = testing::internal::GetCapturedStderr();

    EXPECT_FALSE(fs::exists(s / "Deleted")) << "a deleted set goes from disk";
    EXPECT_EQ(Names(s / "Deleted holding more"), std::set<std::string> { ".sync" });
    EXPECT_EQ(ReadFile(s / "Kept/Main"), "edited");
    for (const char* set : { "Vanished", ".git", "Copied in by hand" })
        EXPECT_EQ(ReadFile(s / set / "Main"), std::string(set) + " main") << set;
    EXPECT_NE(said.find((s / "Vanished").string() + "\": its working copy is gone"), std::string::npos) << said;
}

// Revert makes again a working copy whose files no longer match, and one that is gone.
TEST_F(WorkingCopyTest, RemakeEmptiesTheWorkingCopyOrMakesAMissingOne)
{
    const fs::path set = Settings() / "Set";
    WriteFile(set / "Main", "saved");
    ASSERT_TRUE(MakeWorkingCopy(set, book));
    WriteFile(set / "~temp/Main", "edited");
    WriteFile(set / "~temp/New", "new");
    WriteFile(set / "~temp/.keep", "kept");
    ASSERT_TRUE(RemakeWorkingCopy(set, book));
    EXPECT_EQ(Names(set / "~temp"), (std::set<std::string> { ".keep", "Main" }));
    EXPECT_EQ(ReadFile(set / "~temp/Main"), "saved");

    fs::remove_all(set / "~temp");
    book.Find(set)->dropped = true;
    ASSERT_TRUE(RemakeWorkingCopy(set, book));
    EXPECT_EQ(ReadFile(set / "~temp/Main"), "saved");
    EXPECT_TRUE(CommitWorkingCopies(Settings(), book));
    EXPECT_EQ(ReadFile(set / "Main"), "saved");
}

// A link in a working copy's place is never entered, neither when the working copy is made nor
// when it is made again: the link goes, a real folder takes its place.
TEST_F(WorkingCopyTest, ALinkInTheWorkingCopysPlaceIsNeverEntered)
{
    const fs::path outside = env.root() / "outside";
    WriteFile(outside / "Main", "outside main");
    WriteFile(outside / "Other", "outside other");
    const fs::path set = Settings() / "Set";
    WriteFile(set / "Main", "saved");
    fs::create_directory_symlink(outside, set / "~temp");

    EXPECT_TRUE(MakeWorkingCopy(set, book));
    EXPECT_FALSE(fs::is_symlink(set / "~temp"));
    EXPECT_EQ(ReadFile(set / "~temp/Main"), "saved");

    fs::remove_all(set / "~temp");
    fs::create_directory_symlink(outside, set / "~temp");
    EXPECT_TRUE(RemakeWorkingCopy(set, book));
    EXPECT_FALSE(fs::is_symlink(set / "~temp"));
    EXPECT_EQ(Names(set / "~temp"), (std::set<std::string> { "Main" }));

    EXPECT_EQ(ReadFile(outside / "Main"), "outside main");
    EXPECT_EQ(ReadFile(outside / "Other"), "outside other");
    EXPECT_EQ(Names(outside), (std::set<std::string> { "Main", "Other" }));
}

// Temporaries of saves killed midway are neither copied into the working copy nor saved as set
// files: making the working copy sweeps those no running save holds, and the save drops the rest.
TEST_F(WorkingCopyTest, LeftoversOfKilledSavesAreSkippedAndSwept)
{
    const fs::path set = Settings() / "Set";
    WriteFile(set / "Main", "saved");
    WriteFile(set / "~Main.1234.tmp", "half a menu");
    WriteFile(set / "~~hotkeys.99.tmp", "half the hot keys");
    WriteFile(set / "~Held.7.tmp", "being written");
    const int held = open((set / "~Held.7.tmp").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    EXPECT_TRUE(MakeWorkingCopy(set, book));
    EXPECT_EQ(Names(set / "~temp"), (std::set<std::string> { "Main" }));
    EXPECT_EQ(Names(set), (std::set<std::string> { "Main", "~Held.7.tmp", "~temp" }));
    close(held);
    EXPECT_TRUE(CommitWorkingCopies(Settings(), book));
    EXPECT_EQ(Names(set), (std::set<std::string> { "Main", "~temp" }));
}

// A set file over the save's limit (a sparse file costs no disk) is not copied, is not a failed
// copy, and the save leaves it where it is; a line says so. A working-copy file that takes its name
// later (a menu renamed so) is not saved over it: each save says so, stays incomplete and deletes
// nothing.
TEST_F(WorkingCopyTest, AFileTooLargeToEditStaysInItsSetFolder)
{
    const fs::path set = Settings() / "Set";
    WriteFile(set / "Main", "saved");
    WriteFile(set / "Huge", "");
    fs::resize_file(set / "Huge", kMostWorkingCopyFileBytes + 1);

    std::string said;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(MakeWorkingCopy(set, book));
    said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Names(set / "~temp"), (std::set<std::string> { "Main" }));
    EXPECT_NE(said.find((set / "Huge").string() + "\" is larger than"), std::string::npos) << said;

    WriteFile(set / "~temp/Main", "edited");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(CommitWorkingCopies(Settings(), book));
    said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "");
    EXPECT_EQ(fs::file_size(set / "Huge"), kMostWorkingCopyFileBytes + 1);
    EXPECT_EQ(ReadFile(set / "Main"), "edited");

    fs::rename(set / "~temp/Main", set / "~temp/Huge");
    for (int save = 0; save < 2; ++save) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(CommitWorkingCopies(Settings(), book));
        said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find((set / "Huge").string() + "\": the set's file of this name is too large"), std::string::npos)
            << said;
        EXPECT_EQ(fs::file_size(set / "Huge"), kMostWorkingCopyFileBytes + 1);
        EXPECT_EQ(ReadFile(set / "~temp/Huge"), "edited");
        EXPECT_EQ(ReadFile(set / "Main"), "edited") << "the menu renamed is not lost";
    }
}

// A save writes only the files that changed since the working copy was made or last saved: the
// others keep their very file. A set file changed behind the window's back is a change too.
TEST_F(WorkingCopyTest, ASaveRewritesOnlyTheFilesThatChanged)
{
    const fs::path set = Settings() / "Set";
    for (const char* name : { "A", "B", "C", "~hotkeys" })
        WriteFile(set / name, std::string(name) + " saved");
    ASSERT_TRUE(MakeWorkingCopy(set, book));
    const ino_t a = InodeOf(set / "A");
    WriteFile(set / "~temp/C", "C edited");
    WriteFile(set / "~hotkeys", "changed behind the window's back");
    fs::remove(set / "~temp/B");

    ASSERT_TRUE(CommitWorkingCopies(Settings(), book));
    EXPECT_EQ(InodeOf(set / "A"), a) << "an unchanged file is left alone";
    EXPECT_EQ(ReadFile(set / "C"), "C edited");
    EXPECT_EQ(ReadFile(set / "~hotkeys"), "~hotkeys saved");
    EXPECT_FALSE(fs::exists(set / "B"));

    const ino_t c = InodeOf(set / "C");
    WriteFile(set / "~temp/A", "A edited");
    ASSERT_TRUE(CommitWorkingCopies(Settings(), book));
    EXPECT_EQ(InodeOf(set / "C"), c) << "a file saved once is not written again";
    EXPECT_EQ(ReadFile(set / "A"), "A edited");
}

// The save looks only at names written since the last one; what it must still not miss: a file
// whose copy failed is tried again, and a change made after the system dropped changes it was
// keeping (more writes than its queue holds) is saved.
TEST_F(WorkingCopyTest, ASaveMissesNoChangeWhenACopyFailedOrChangesWereDropped)
{
    const fs::path set = Settings() / "Set";
    for (const char* name : { "A", "B", "C", "D" })
        WriteFile(set / name, std::string(name) + " saved");
    ASSERT_TRUE(MakeWorkingCopy(set, book));

    WriteFile(set / "~temp/A", "A edited");
    standin::FailNextWriteInto(set.string());
    EXPECT_FALSE(CommitWorkingCopies(Settings(), book));
    EXPECT_EQ(ReadFile(set / "A"), "A saved");
    ASSERT_TRUE(CommitWorkingCopies(Settings(), book));
    EXPECT_EQ(ReadFile(set / "A"), "A edited") << "a failed copy is tried again";

    long queued = 16384;
    std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> queued;
    const int b = open((set / "~temp/B").c_str(), O_WRONLY | O_CLOEXEC);
    const int c = open((set / "~temp/C").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(b, 0);
    ASSERT_GE(c, 0);
    // Alternating files, so that no two writes in a row are told as one.
    for (long write = 0; write <= queued; ++write)
        ASSERT_EQ(pwrite(write % 2 ? b : c, "x", 1, 0), 1);
    close(b);
    close(c);
    WriteFile(set / "~temp/D", "D edited");
    ASSERT_TRUE(CommitWorkingCopies(Settings(), book));
    EXPECT_EQ(ReadFile(set / "D"), "D edited") << "written after the changes were dropped";
    EXPECT_EQ(ReadFile(set / "B"), "x saved");
}

// On a full disk the working copy cannot be made whole: no partial or empty file is left in it,
// and once space is freed a save still leaves every saved file as it was. Runs in a mount
// namespace of its own with a small in-memory file system as the settings folder.
TEST_F(WorkingCopyTest, ASetNotMadeWholeOnAFullDiskIsNeverSaved)
{
    const fs::path s = Settings();
    fs::create_directories(s);
    const fs::path log = env.root() / "said";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || mount("tmpfs", s.c_str(), "tmpfs", 0, "size=256k") != 0)
            _exit(77);
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 2);
        const std::string menu(20000, 'm');
        for (const char* name : { "Main", "Other" })
            WriteFile(s / "Set" / name, menu + name);
        WriteFile(s / "Set/~hotkeys", "keys");
        // Fill the disk, then free a little: small files fit, menus do not.
        {
            std::ofstream filler(s / "filler", std::ios::binary);
            const std::string block(4096, 'f');
            while (filler.write(block.data(), block.size()))
                filler.flush();
        }
        fs::resize_file(s / "filler", fs::file_size(s / "filler") - 8192);

        WorkingCopyBook book;
        int failures = 0;
        const auto check = [&](bool ok, const char* what) {
            if (!ok) {
                std::fprintf(stderr, "FAILED: %s\n", what);
                ++failures;
            }
        };
        check(!MakeWorkingCopy(s / "Set", book), "the working copy was said to be whole");
        for (const std::string& name : Names(s / "Set/~temp"))
            check(ReadFile(s / "Set/~temp" / name) == ReadFile(s / "Set" / name), "a partial file was left");
        fs::remove(s / "filler");
        check(!CommitWorkingCopies(s, book), "the save said it was complete");
        check(Names(s / "Set") == std::set<std::string> { "Main", "Other", "~hotkeys", "~temp" }, "a set file went");
        check(ReadFile(s / "Set/Main") == menu + "Main", "a set file was replaced");
        std::fflush(stderr);
        _exit(failures == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    const std::string said = ReadFile(log);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no mount namespace with a small file system here";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
    EXPECT_NE(said.find("could not be copied from its set"), std::string::npos) << said;
    EXPECT_NE(said.find("its working copy was not made whole; the set is left as it was"), std::string::npos) << said;
}
