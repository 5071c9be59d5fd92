// The one-window lock of the settings folder: only this user's own windows can hold it, and what
// another user (or a careless script) leaves at the lock file's place is refused, never followed.

#include "config/CorvantConfigView.h"
#include "menus/MenuFolders.h"

#include <standin/toolkit.h>
#include <support/runtime_support.h>
#include <testsupport/hostile_files.h>

#include "config_window_fixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <string>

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

bool ReadByte(int fd, char& byte)
{
    pollfd ready { fd, POLLIN, 0 };
    return poll(&ready, 1, 10000) == 1 && read(fd, &byte, 1) == 1;
}

}

// Any user who can read the settings folder could once lock it and keep the owner's window shut.
// Another user holds that lock; the owner's window opens, and its own lock file is out of that
// user's reach.
TEST_F(ConfigWindowLock, AnotherUserCannotShutTheOwnerOut)
{
    const fs::path settings = orbimenu::UserPrefsFolder().GetPOSIXPath();
    // The other user can reach the settings folder, as on a shared machine.
    fs::permissions(env.root(), fs::perms::owner_all | fs::perms::others_exec);
    int held[2], go[2];
    ASSERT_EQ(pipe(held), 0);
    ASSERT_EQ(pipe(go), 0);
    std::string why;
    const fs::path lockFile = LockFile();
    auto other = std::async(std::launch::async, [&] {
        const auto status = runtime_test::RunAsOtherUser([&] {
            const int folder = open(settings.c_str(), O_RDONLY | O_DIRECTORY);
            if (folder < 0 || flock(folder, LOCK_EX | LOCK_NB) != 0)
                return 2;
            char byte = 'h';
            if (write(held[1], &byte, 1) != 1 || !ReadByte(go[0], byte))
                return 3;
            const int lock = open(lockFile.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
            return lock >= 0 && flock(lock, LOCK_EX | LOCK_NB) == 0 ? 1 : 0;
        }, why);
        // The child is gone: a reader waiting for it is let go.
        (void)!write(held[1], "x", 1);
        return status;
    });
    char byte = 0;
    const bool holding = ReadByte(held[0], byte) && byte == 'h';
    std::optional<std::string> refusal;
    CorvantConfigView* view = nullptr;
    if (holding) {
        try {
            view = CreateConfigView(nullptr, false);
        } catch (const PPx::RuntimeError& error) {
            refusal = error.what();
        }
    }
    (void)!write(go[1], "g", 1);
    const auto status = other.get();
    for (int fd : { held[0], held[1], go[0], go[1] })
        close(fd);
    if (view) {
        WindowRef window = GetWindowRef(view);
        DeleteConfigView(view);
        DisposeWindow(window);
    }
    if (!status)
        GTEST_SKIP() << why;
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
