// The one-window lock of the settings folder: only this user's own windows can hold it, what
// another user (or a careless script) leaves at the lock file's place is refused, never followed,
// and another user's process that holds the lock still gets the file replaced.

#include "config/CorvantConfigView.h"
#include "menus/MenuFolders.h"

#include <standin/toolkit.h>
#include <support/runtime_support.h>
#include <testsupport/hostile_files.h>

#include "config_window_fixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr uid_t kStranger = 65534;

class ConfigWindowLock : public configtest::ConfigWindowTest {
protected:
    fs::path LockFile() const { return Settings() / "~lock"; }

    // The window's error when it is refused, nullopt when it opens (it is closed again).
    static std::optional<std::string> OpenWindow()
    {
        try {
            CorvantConfigView* view = CreateConfigView(nullptr, false);
            if (!view)
                return "no window";
            WindowRef window = GetWindowRef(view);
            DeleteConfigView(view);
            DisposeWindow(window);
            return std::nullopt;
        } catch (const PPx::RuntimeError& error) {
            return std::string(error.what());
        }
    }
};

struct stat Status(const fs::path& path)
{
    struct stat info {};
    lstat(path.c_str(), &info);
    return info;
}

// Octal, as a person reads a mode.
std::string Mode(const fs::path& path)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", unsigned(Status(path).st_mode & 07777));
    return text;
}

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

// Whether a descriptor of its own could take the lock of the file now at `path`.
bool Lockable(const fs::path& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    const bool free = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (fd >= 0)
        close(fd);
    return free;
}

bool ReadByte(int fd, char& byte)
{
    pollfd ready { fd, POLLIN, 0 };
    return poll(&ready, 1, 10000) == 1 && read(fd, &byte, 1) == 1;
}

// A window this test opened, when it opened.
void CloseView(CorvantConfigView* view)
{
    if (!view)
        return;
    WindowRef window = GetWindowRef(view);
    DeleteConfigView(view);
    DisposeWindow(window);
}

// A process of another user that takes a lock with `take` and holds it until let go, then answers
// with `then`'s status (2: it took no lock; 3: it was never let go).
class OtherUserHolding {
public:
    OtherUserHolding(std::function<bool()> take, std::function<int()> then)
    {
        if (pipe(mHeld) != 0 || pipe(mGo) != 0)
            return;
        mOther = std::async(std::launch::async, [this, take = std::move(take), then = std::move(then)] {
            const auto status = runtime_test::RunAsOtherUser([&] {
                if (!take())
                    return 2;
                char byte = 'h';
                if (write(mHeld[1], &byte, 1) != 1 || !ReadByte(mGo[0], byte))
                    return 3;
                return then();
            }, mWhy);
            // The child is gone: a reader waiting for it is let go.
            (void)!write(mHeld[1], "x", 1);
            return status;
        });
        char byte = 0;
        mHolding = ReadByte(mHeld[0], byte) && byte == 'h';
    }
    ~OtherUserHolding() { LetGo(); }
    bool Holding() const { return mHolding; }
    // The child's status; nothing when this run cannot change to another user (`Why` says why).
    std::optional<int> LetGo()
    {
        if (!mOther.valid())
            return mStatus;
        (void)!write(mGo[1], "g", 1);
        mStatus = mOther.get();
        for (int fd : { mHeld[0], mHeld[1], mGo[0], mGo[1] })
            close(fd);
        return mStatus;
    }
    const std::string& Why() const { return mWhy; }

private:
    int mHeld[2] { -1, -1 };
    int mGo[2] { -1, -1 };
    std::string mWhy;
    bool mHolding = false;
    std::optional<int> mStatus;
    std::future<std::optional<int>> mOther;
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
    OtherUserHolding other(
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
    OtherUserHolding other(
        [&] {
            const int lock = open(lockFile.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
            return lock >= 0 && flock(lock, LOCK_EX | LOCK_NB) == 0;
        },
        // The file at the lock file's place by now.
        [&] { return open(lockFile.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK) >= 0 ? 1 : 0; });
    const bool holding = other.Holding();
    std::optional<std::string> refusal;
    CorvantConfigView* view = nullptr;
    testing::internal::CaptureStderr();
    if (holding) {
        try {
            view = CreateConfigView(nullptr, false);
        } catch (const PPx::RuntimeError& error) {
            refusal = error.what();
        }
    }
    const std::string said = testing::internal::GetCapturedStderr();
    const struct stat now = Status(lockFile);
    const bool lockable = Lockable(lockFile);
    const auto status = other.LetGo();
    CloseView(view);
    if (!status)
        GTEST_SKIP() << other.Why();
    ASSERT_TRUE(holding) << "the other user did not take the lock (status " << *status << ")";
    EXPECT_FALSE(refusal) << *refusal;
    EXPECT_NE(view, nullptr);
    EXPECT_NE(now.st_ino, planted) << "the lock file was not replaced";
    EXPECT_EQ(now.st_uid, geteuid());
    EXPECT_EQ(now.st_mode & 07777, 0600u);
    EXPECT_TRUE(S_ISREG(now.st_mode));
    EXPECT_FALSE(lockable) << "the window does not hold the new lock file";
    EXPECT_EQ(*status, 0) << "the other user opened the new lock file";
    EXPECT_NE(said.find(lockFile.string() + " was held by process"), std::string::npos) << said;
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(settings))
        if (!fs::is_directory(entry.symlink_status()))
            left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<std::string> { "~lock" }) << "a temporary name was left behind";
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
