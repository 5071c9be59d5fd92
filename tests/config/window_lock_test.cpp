// The one-window lock of the settings folder: only this user's own windows can hold it, what
// another user (or a careless script) leaves at the lock file's place is refused, never followed,
// and another user's process that holds the lock still gets the file replaced.

#include "menus/MenuFolders.h"

#include <testsupport/hostile_files.h>

#include "window_lock_fixture.h"

#include <linux/capability.h>
#include <sys/syscall.h>

#include <fstream>

namespace fs = std::filesystem;
using namespace locktest;

namespace {

// While it lives, this thread is held to files' modes as a user other than root is: root's
// override of them leaves its effective capabilities, and comes back after.
class HeldToFileModes {
public:
    HeldToFileModes()
    {
        if (syscall(SYS_capget, &mHeader, mSaved) != 0)
            return;
        __user_cap_data_struct lowered[2] = { mSaved[0], mSaved[1] };
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        mHeld = syscall(SYS_capset, &mHeader, lowered) == 0;
    }
    ~HeldToFileModes()
    {
        if (mHeld)
            syscall(SYS_capset, &mHeader, mSaved);
    }
    HeldToFileModes(const HeldToFileModes&) = delete;
    HeldToFileModes& operator=(const HeldToFileModes&) = delete;
    bool Held() const { return mHeld; }

private:
    __user_cap_header_struct mHeader { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct mSaved[2] {};
    bool mHeld = false;
};

}

// Any user who can read the settings folder could once lock it and keep the owner's window shut.
// Another user holds that lock; the owner's window opens, and its own lock file is out of that
// user's reach.
TEST_F(ConfigWindowLock, AnotherUserCannotShutTheOwnerOut)
{
    const fs::path settings = orbimenu::UserPrefsFolder().GetPOSIXPath();
    // The other user can reach the settings folder, as on a shared machine.
    fs::permissions(env.root(), fs::perms::owner_all | fs::perms::others_exec);
    const fs::path lockFile = LockFile();
    LockHolding other(LockHolding::kOtherUsers,
        [&] {
            const int folder = open(settings.c_str(), O_RDONLY | O_DIRECTORY);
            return folder >= 0 && flock(folder, LOCK_EX | LOCK_NB) == 0;
        },
        [&] {
            const int lock = open(lockFile.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
            return lock >= 0 && flock(lock, LOCK_EX | LOCK_NB) == 0 ? 1 : 0;
        });
    const bool holding = other.Holding();
    std::optional<std::string> refusal;
    CorvantConfigView* view = nullptr;
    if (holding) {
        try {
            view = CreateConfigView(nullptr, false);
        } catch (const PPx::RuntimeError& error) {
            refusal = error.what();
        }
    }
    const auto status = other.LetGo();
    CloseView(view);
    if (!status)
        GTEST_SKIP() << other.Why();
    ASSERT_TRUE(holding) << "the other user did not take the folder's lock (status " << *status << ")";
    EXPECT_FALSE(refusal) << *refusal;
    EXPECT_NE(view, nullptr);
    EXPECT_EQ(*status, 0) << "the other user took the owner's lock file";
}

// Whatever stands at the lock file's place: the window opens only on a plain file of this user's
// that no other user can open, and leaves everything else as it found it.
TEST_F(ConfigWindowLock, ALockFileNotThisUsersAloneIsRefusedOrMadeSo)
{
    orbimenu::UserPrefsFolder();
    const fs::path elsewhere = env.root() / "elsewhere";
    const fs::path lockFile = LockFile();
    const bool root = geteuid() == 0;
    struct Case {
        const char* name;
        std::function<void()> plant;
        const char* refusal; // nullptr: the window opens
        std::function<void()> check;
        bool needsRoot = false;
    };
    const Case cases[] = {
        { "a link to where no file is",
            [&] { fs::create_symlink(elsewhere, lockFile); },
            "is a link",
            [&] {
                EXPECT_TRUE(fs::is_symlink(fs::symlink_status(lockFile)));
                EXPECT_FALSE(fs::exists(fs::symlink_status(elsewhere))) << "the link was followed";
            } },
        { "a link to a file of the user's",
            [&] {
                std::ofstream(elsewhere) << "mine";
                fs::permissions(elsewhere, fs::perms(0644));
                fs::create_symlink(elsewhere, lockFile);
            },
            "is a link",
            [&] { EXPECT_EQ(Mode(elsewhere), "0644"); } },
        { "another name of a file of the user's",
            [&] {
                std::ofstream(elsewhere) << "mine";
                fs::permissions(elsewhere, fs::perms(0644));
                fs::create_hard_link(elsewhere, lockFile);
            },
            "has other names",
            [&] { EXPECT_EQ(Mode(elsewhere), "0644"); } },
        { "a folder",
            [&] { fs::create_directory(lockFile); },
            "is not a plain file",
            [&] { EXPECT_TRUE(fs::is_directory(fs::symlink_status(lockFile))); } },
        { "another user's file",
            [&] {
                std::ofstream(lockFile) << "theirs";
                ASSERT_EQ(lchown(lockFile.c_str(), kStranger, kStranger), 0);
            },
            "belongs to another user",
            [&] { EXPECT_EQ(Status(lockFile).st_uid, kStranger); },
            true },
        { "a file others may read and write",
            [&] {
                std::ofstream(lockFile) << "";
                fs::permissions(lockFile, fs::perms(0666));
            },
            nullptr,
            [&] { EXPECT_EQ(Mode(lockFile), "0600"); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && !root) {
            std::printf("skipped \"%s\": planting another user's file needs root\n", c.name);
            continue;
        }
        fs::remove_all(lockFile);
        fs::remove(elsewhere);
        c.plant();
        const auto refusal = OpenWindow();
        if (c.refusal) {
            ASSERT_TRUE(refusal) << "the window opened";
            EXPECT_NE(refusal->find(lockFile.string() + " " + c.refusal), std::string::npos) << *refusal;
        } else {
            EXPECT_FALSE(refusal) << *refusal;
        }
        c.check();
    }

    // A named pipe nobody reads is refused at once rather than waited on.
    fs::remove_all(lockFile);
    std::optional<std::string> refusal;
    EXPECT_TRUE(trelvo::test::ReturnsDespiteNamedPipe(lockFile, [&] { refusal = OpenWindow(); }));
    ASSERT_TRUE(refusal) << "the window opened on a named pipe";
    EXPECT_NE(refusal->find("is not a plain file"), std::string::npos) << *refusal;
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(lockFile)));
}

// A lock file once open to others (0644 after a copy or a restore) lets another user's process that
// opened it then hold its lock still. The owner's window opens all the same, on a new lock file of
// the owner's alone, which that user can no longer open; the old one is gone.
TEST_F(ConfigWindowLock, AnotherUsersOldDescriptorGivesUpTheLockFile)
{
    const fs::path settings = orbimenu::UserPrefsFolder().GetPOSIXPath();
    fs::permissions(env.root(), fs::perms::owner_all | fs::perms::others_exec);
    const fs::path lockFile = LockFile();
    std::ofstream(lockFile) << "";
    fs::permissions(lockFile, fs::perms(0644));
    const ino_t planted = Status(lockFile).st_ino;
    LockHolding other(LockHolding::kOtherUsers,
        [&] {
            const int lock = open(lockFile.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
            return lock >= 0 && flock(lock, LOCK_EX | LOCK_NB) == 0;
        },
        // The file at the lock file's place by now.
        [&] { return open(lockFile.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK) >= 0 ? 1 : 0; });
    const bool holding = other.Holding();
    std::optional<OpenedBesideHolder> window;
    if (holding)
        window = OpenWindowBesideHolder(lockFile);
    const auto status = other.LetGo();
    if (!status)
        GTEST_SKIP() << other.Why();
    ASSERT_TRUE(holding) << "the other user did not take the lock (status " << *status << ")";
    ExpectANewLockFileOfItsOwn(*window, planted, lockFile);
    EXPECT_EQ(*status, 0) << "the other user opened the new lock file";
    EXPECT_NE(window->said.find(lockFile.string() + " was held by process"), std::string::npos) << window->said;
    EXPECT_EQ(FileNames(settings), std::set<std::string> { "~lock" }) << "a temporary name was left behind";
}

// A holder of this user's is another window: the window is refused, the file kept, and the refusal
// names the holder and the file. So also when the file was open to others, whose mode is corrected.
TEST_F(ConfigWindowLock, AHolderOfThisUsersRefusesTheWindowAndKeepsTheFile)
{
    orbimenu::UserPrefsFolder();
    const fs::path lockFile = LockFile();
    std::ofstream(lockFile) << "";
    fs::permissions(lockFile, fs::perms(0644));
    const ino_t planted = Status(lockFile).st_ino;
    const int holder = open(lockFile.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
    testing::internal::CaptureStderr();
    const auto refusal = OpenWindow();
    testing::internal::GetCapturedStderr();
    close(holder);
    ASSERT_TRUE(refusal) << "a second window opened";
    EXPECT_EQ(*refusal, "the menu sets are open in another configuration window: its process "
            + std::to_string(getpid()) + " holds the lock file " + lockFile.string()
            + "; close that window to open this one");
    EXPECT_EQ(Status(lockFile).st_ino, planted);
    EXPECT_EQ(Mode(lockFile), "0600");
}

// A lock file its owner made read-only is locked through a descriptor for reading: the window opens
// and holds it, and the file stays as it was. Where no lock file can be made, the refusal says so.
TEST_F(ConfigWindowLock, AReadOnlyLockFileIsLockedForReading)
{
    const fs::path settings = orbimenu::UserPrefsFolder().GetPOSIXPath();
    const fs::path lockFile = LockFile();
    std::ofstream(lockFile) << "";
    fs::permissions(lockFile, fs::perms(0400));
    const ino_t planted = Status(lockFile).st_ino;
    HeldToFileModes modes;
    if (!modes.Held())
        GTEST_SKIP() << "this thread's capabilities cannot be changed, so root would write a read-only file";
    ASSERT_EQ(open(lockFile.c_str(), O_WRONLY | O_CLOEXEC), -1) << "the file could be written after all";
    CorvantConfigView* view = nullptr;
    std::optional<std::string> refusal;
    try {
        view = CreateConfigView(nullptr, false);
    } catch (const PPx::RuntimeError& error) {
        refusal = error.what();
    }
    const bool lockable = Lockable(lockFile);
    CloseView(view);
    EXPECT_FALSE(refusal) << *refusal;
    EXPECT_FALSE(lockable) << "the window does not hold the lock";
    EXPECT_EQ(Status(lockFile).st_ino, planted);
    EXPECT_EQ(Mode(lockFile), "0400");

    // No lock file, and a folder this user cannot write: nothing to lock.
    fs::remove(lockFile);
    fs::permissions(settings, fs::perms(0500));
    refusal = OpenWindow();
    fs::permissions(settings, fs::perms(0700));
    ASSERT_TRUE(refusal) << "the window opened without a lock";
    EXPECT_NE(refusal->find(lockFile.string() + " cannot be made (Permission denied); make the settings folder "
                  "writable to open the window"), std::string::npos) << *refusal;
}
