#pragma once
// The one-window lock's tests: windows opened in this process on a temporary HOME's settings
// folder, and processes that hold its lock file meanwhile, another user's or the owner's.

#include "config/CorvantConfigView.h"

#include <standin/toolkit.h>
#include <support/runtime_support.h>

#include "config_window_fixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <future>
#include <optional>
#include <set>
#include <string>

namespace locktest {

namespace fs = std::filesystem;

inline constexpr uid_t kStranger = 65534;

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

inline struct stat Status(const fs::path& path)
{
    struct stat info {};
    lstat(path.c_str(), &info);
    return info;
}

// Octal, as a person reads a mode.
inline std::string Mode(const fs::path& path)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", unsigned(Status(path).st_mode & 07777));
    return text;
}

// Whether a descriptor of its own could take the lock of the file now at `path`.
inline bool Lockable(const fs::path& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    const bool free = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (fd >= 0)
        close(fd);
    return free;
}

inline bool ReadByte(int fd, char& byte)
{
    pollfd ready { fd, POLLIN, 0 };
    return poll(&ready, 1, 10000) == 1 && read(fd, &byte, 1) == 1;
}

// A window this test opened, when it opened.
inline void CloseView(CorvantConfigView* view)
{
    if (!view)
        return;
    WindowRef window = GetWindowRef(view);
    DeleteConfigView(view);
    DisposeWindow(window);
}

// The names in the folder that are not folders.
inline std::set<std::string> FileNames(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (!fs::is_directory(entry.symlink_status()))
            names.insert(entry.path().filename());
    return names;
}

// A window opened in this process while another process holds the lock file, and closed again: its
// refusal, what it said, and the lock file while it was open.
struct OpenedBesideHolder {
    std::optional<std::string> refusal;
    std::string said;
    struct stat lockFile {};
    bool lockFileFree = false;
};

inline OpenedBesideHolder OpenWindowBesideHolder(const fs::path& lockFile)
{
    OpenedBesideHolder opened;
    testing::internal::CaptureStderr();
    CorvantConfigView* view = nullptr;
    try {
        view = CreateConfigView(nullptr, false);
        if (!view)
            opened.refusal = "no window";
    } catch (const PPx::RuntimeError& error) {
        opened.refusal = error.what();
    }
    opened.said = testing::internal::GetCapturedStderr();
    opened.lockFile = Status(lockFile);
    opened.lockFileFree = Lockable(lockFile);
    CloseView(view);
    return opened;
}

// The window opened on a new lock file in the place of `planted`, this user's alone, and held it.
inline void ExpectANewLockFileOfItsOwn(const OpenedBesideHolder& window, ino_t planted, const fs::path& lockFile)
{
    EXPECT_FALSE(window.refusal) << *window.refusal;
    EXPECT_NE(window.lockFile.st_ino, planted) << "the lock file was not replaced";
    EXPECT_EQ(window.lockFile.st_uid, geteuid());
    EXPECT_EQ(window.lockFile.st_mode & 07777, 0600u);
    EXPECT_TRUE(S_ISREG(window.lockFile.st_mode));
    EXPECT_FALSE(window.lockFileFree) << "the window does not hold the new lock file";
    EXPECT_NE(window.said.find(lockFile.string() + " was held by "), std::string::npos) << window.said;
}

// `body` in a child process of this user's; its exit status. The body uses system calls only.
inline int RunAsThisUser(const std::function<int()>& body)
{
    const pid_t child = fork();
    if (child == 0) {
        alarm(10); // a child that waits for nothing ends
        _exit(body());
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A process that takes a lock with `take` and holds it until let go, then answers with `then`'s
// status (2: it took no lock; 3: it was never let go): another user's, or one of the owner's.
class LockHolding {
public:
    enum Whose { kOtherUsers, kOwners };
    LockHolding(Whose whose, std::function<bool()> take, std::function<int()> then)
    {
        if (pipe(mHeld) != 0 || pipe(mGo) != 0)
            return;
        mHolder = std::async(std::launch::async, [this, whose, take = std::move(take), then = std::move(then)] {
            const auto hold = [&] {
                if (!take())
                    return 2;
                char byte = 'h';
                if (write(mHeld[1], &byte, 1) != 1 || !ReadByte(mGo[0], byte))
                    return 3;
                return then();
            };
            const std::optional<int> status
                = whose == kOtherUsers ? runtime_test::RunAsOtherUser(hold, mWhy) : RunAsThisUser(hold);
            // The child is gone: a reader waiting for it is let go.
            (void)!write(mHeld[1], "x", 1);
            return status;
        });
        char byte = 0;
        mHolding = ReadByte(mHeld[0], byte) && byte == 'h';
    }
    ~LockHolding() { LetGo(); }
    LockHolding(const LockHolding&) = delete;
    LockHolding& operator=(const LockHolding&) = delete;
    bool Holding() const { return mHolding; }
    // The child's status; nothing when this run cannot change to another user (`Why` says why).
    std::optional<int> LetGo()
    {
        if (!mHolder.valid())
            return mStatus;
        (void)!write(mGo[1], "g", 1);
        mStatus = mHolder.get();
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
    std::future<std::optional<int>> mHolder;
};

}
