// Holders of the lock file that are no window of the owner's give it up, and a window killed while
// it puts a new lock file in the place of such a holder's leaves nothing that the next one keeps.

#include "config/SettingsFolderLock.h"
#include "menus/MenuFolders.h"

#include "window_lock_fixture.h"

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>

#include <cinttypes>
#include <cstring>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;
using namespace locktest;

namespace {

// Opens the lock file and has a child of its own take the lock through that descriptor and end:
// the lock table names the ended child, while the descriptor still open here holds the lock on.
// The child's number goes to `report`.
bool LockThroughAnEndedChild(const fs::path& lockFile, int report)
{
    const int lock = open(lockFile.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (lock < 0)
        return false;
    const pid_t taker = fork();
    if (taker == 0)
        _exit(flock(lock, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
    int status = 0;
    return taker > 0 && waitpid(taker, &status, 0) == taker && WIFEXITED(status) && WEXITSTATUS(status) == 0
        && write(report, &taker, sizeof taker) == ssize_t(sizeof taker);
}

// A process holding the lock file through the descriptor its ended child took the lock with;
// `taker` is that child's number, 0 when none took it.
struct EndedTaker {
    EndedTaker(LockHolding::Whose whose, const fs::path& lockFile)
    {
        int report[2] { -1, -1 };
        const bool piped = pipe(report) == 0;
        holder.emplace(whose, [&] { return piped && LockThroughAnEndedChild(lockFile, report[1]); }, [] { return 0; });
        if (!holder->Holding() || read(report[0], &taker, sizeof taker) != ssize_t(sizeof taker))
            taker = 0;
        if (piped) {
            close(report[0]);
            close(report[1]);
        }
    }
    std::optional<LockHolding> holder;
    pid_t taker = 0;
};

// The numbers the kernel's lock table gives the flock holders of the file at `path`.
std::vector<pid_t> TableHolders(const fs::path& path)
{
    const struct stat file = Status(path);
    std::vector<pid_t> holders;
    std::ifstream table("/proc/locks");
    std::string line;
    while (std::getline(table, line)) {
        unsigned major = 0, minor = 0;
        std::uintmax_t inode = 0;
        long pid = 0;
        char type[16] {};
        if (std::sscanf(line.c_str(), "%*d: %15s %*s %*s %ld %x:%x:%" SCNuMAX, type, &pid, &major, &minor, &inode) == 5
            && std::string(type) == "FLOCK" && inode == file.st_ino)
            holders.push_back(pid_t(pid));
    }
    return holders;
}

// A process of this user's that waits until it is ended, given the number asked for where the
// system lets this run choose the next number; `why` says why not otherwise.
class NumberedProcess {
public:
    NumberedProcess(pid_t number, std::string& why)
    {
        for (int attempt = 0; attempt < 5 && mProcess != number; ++attempt) {
            End();
            const int next = open("/proc/sys/kernel/ns_last_pid", O_WRONLY | O_CLOEXEC);
            const std::string last = std::to_string(number - 1);
            const bool set = next >= 0 && write(next, last.data(), last.size()) == ssize_t(last.size());
            if (next >= 0)
                close(next);
            if (!set) {
                why = "the next process number cannot be chosen here (" + std::string(std::strerror(errno)) + ")";
                return;
            }
            mProcess = fork();
            if (mProcess == 0) {
                alarm(30);
                pause();
                _exit(0);
            }
        }
        if (mProcess != number)
            why = "the number " + std::to_string(number) + " went to another process";
    }
    ~NumberedProcess() { End(); }
    NumberedProcess(const NumberedProcess&) = delete;
    NumberedProcess& operator=(const NumberedProcess&) = delete;
    bool Running() const { return mProcess > 0; }

private:
    void End()
    {
        if (mProcess <= 0)
            return;
        kill(mProcess, SIGKILL);
        waitpid(mProcess, nullptr, 0);
        mProcess = -1;
    }
    pid_t mProcess = -1;
};

// What the tracer sees of a traced child's system call on entry.
using SystemCall = __ptrace_syscall_info;

// Runs `body` in a child process traced from here and kills the child (SIGKILL) as it enters the
// first system call `stop` picks. The child's number when it was killed there; nothing when it
// could not be traced or never made that call (`why` says which).
std::optional<pid_t> KillAtSystemCall(const std::function<void()>& body,
    const std::function<bool(pid_t, const SystemCall&)>& stop, std::string& why)
{
    const pid_t child = fork();
    if (child == 0) {
        alarm(10); // a child left untraced ends
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            _exit(126);
        raise(SIGSTOP);
        body();
        _exit(0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) {
        why = "no child process";
        return std::nullopt;
    }
    if (!WIFSTOPPED(status)) {
        why = "this system lets no child be traced";
        return std::nullopt;
    }
    bool ended = false;
    if (ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL) == 0) {
        long signal = 0;
        while (!ended && ptrace(PTRACE_SYSCALL, child, nullptr, signal) == 0 && waitpid(child, &status, 0) == child) {
            ended = !WIFSTOPPED(status);
            signal = 0;
            if (ended || WSTOPSIG(status) != (SIGTRAP | 0x80)) {
                signal = ended ? 0 : WSTOPSIG(status);
                continue;
            }
            SystemCall call {};
            if (ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof call, &call) > 0
                && call.op == PTRACE_SYSCALL_INFO_ENTRY && stop(child, call)) {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                return child;
            }
        }
    }
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    why = ended ? "the child never made that system call" : "the child could not be traced";
    return std::nullopt;
}

// Where a traced child's descriptor leads.
std::string DescriptorPath(pid_t child, std::uint64_t fd)
{
    char target[4096];
    const std::string link = "/proc/" + std::to_string(child) + "/fd/" + std::to_string(fd);
    const ssize_t length = readlink(link.c_str(), target, sizeof target);
    return length > 0 ? std::string(target, std::size_t(length)) : std::string();
}

// A string of a traced child's memory.
std::string TextAt(pid_t child, std::uint64_t address)
{
    const int memory = open(("/proc/" + std::to_string(child) + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
    char text[256] {};
    const bool read = memory >= 0 && pread(memory, text, sizeof text - 1, off_t(address)) > 0;
    if (memory >= 0)
        close(memory);
    return read ? std::string(text) : std::string();
}

// The number of a process of this user's that has ended.
pid_t EndedProcess()
{
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

}

// The lock table names the process that took the lock; one that has ended leaves its descriptor's
// other holders holding it, and its number may go to another process. None of them is a window of
// the owner's: the owner's window opens on a new lock file, this user's alone, which it holds.
TEST_F(ConfigWindowLock, AHolderThatIsNoWindowOfTheOwnersGivesUpTheLockFile)
{
    orbimenu::UserPrefsFolder();
    // Another user can reach the settings folder, as on a shared machine.
    fs::permissions(env.root(), fs::perms::owner_all | fs::perms::others_exec);
    const fs::path lockFile = LockFile();
    struct Case {
        const char* name;
        LockHolding::Whose whose;
        bool numberGivenAgain;
    };
    const Case cases[] = {
        { "another user's process, whose child took the lock and ended", LockHolding::kOtherUsers, false },
        { "a process of the owner's, whose child took the lock and ended", LockHolding::kOwners, false },
        { "the ended child's number given again to a running process of the owner's", LockHolding::kOwners, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(lockFile);
        std::ofstream(lockFile) << "";
        // Open to others, as after a copy or a restore, when the other user opened it.
        fs::permissions(lockFile, fs::perms(0644));
        const ino_t planted = Status(lockFile).st_ino;
        EndedTaker held(c.whose, lockFile);
        if (!held.taker) {
            const auto status = held.holder->LetGo();
            if (!status) {
                std::printf("skipped \"%s\": %s\n", c.name, held.holder->Why().c_str());
                continue;
            }
            ADD_FAILURE() << "no child took the lock (status " << *status << ")";
            continue;
        }
        std::optional<NumberedProcess> reused;
        if (c.numberGivenAgain) {
            std::string why;
            if (TableHolders(lockFile) != std::vector<pid_t> { held.taker })
                why = "the lock table does not name the ended child here";
            else
                reused.emplace(held.taker, why);
            if (!why.empty()) {
                std::printf("skipped \"%s\": %s\n", c.name, why.c_str());
                continue;
            }
        }
        const OpenedBesideHolder window = OpenWindowBesideHolder(lockFile);
        EXPECT_EQ(held.holder->LetGo(), 0);
        ExpectANewLockFileOfItsOwn(window, planted, lockFile);
    }
}

// Killed as it locks the new file, as it exchanges it for the old, or as it removes the old one, a
// window leaves a hidden file of its own beside the lock file. The next window opens and removes it.
TEST_F(ConfigWindowLock, AWindowKilledDuringTheSwapLeavesNothingTheNextWindowKeeps)
{
    const fs::path settings = orbimenu::UserPrefsFolder().GetPOSIXPath();
    const fs::path lockFile = LockFile();
    struct Step {
        const char* name;
        std::function<bool(pid_t, const SystemCall&)> at;
    };
    const Step steps[] = {
        { "at the new file's lock",
            [](pid_t child, const SystemCall& call) {
                return call.entry.nr == SYS_flock
                    && DescriptorPath(child, call.entry.args[0]).find("/.~lock-") != std::string::npos;
            } },
        { "at the exchange",
            [](pid_t, const SystemCall& call) {
                return call.entry.nr == SYS_renameat2 && (call.entry.args[4] & RENAME_EXCHANGE) != 0;
            } },
        { "at the old file's removal",
            [](pid_t child, const SystemCall& call) {
                return call.entry.nr == SYS_unlinkat && TextAt(child, call.entry.args[1]).rfind(".~lock-", 0) == 0;
            } },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        for (const std::string& name : FileNames(settings))
            fs::remove(settings / name);
        std::ofstream(lockFile) << "";
        fs::permissions(lockFile, fs::perms(0600));
        EndedTaker held(LockHolding::kOwners, lockFile);
        ASSERT_NE(held.taker, 0) << "no child took the lock";
        std::string why;
        const auto killed = KillAtSystemCall(
            [&] {
                try {
                    SettingsFolderLock lock(settings);
                } catch (const std::exception&) {
                }
            },
            step.at, why);
        if (!killed && why != "the child never made that system call")
            GTEST_SKIP() << why;
        ASSERT_TRUE(killed) << why;
        const std::string left = ".~lock-" + std::to_string(*killed) + "-0";
        ASSERT_EQ(FileNames(settings), (std::set<std::string> { "~lock", left }));

        testing::internal::CaptureStderr();
        const auto refusal = OpenWindow();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(held.holder->LetGo(), 0);
        EXPECT_FALSE(refusal) << *refusal;
        EXPECT_EQ(FileNames(settings), std::set<std::string> { "~lock" }) << "the killed window's file stayed";
    }
}

// Only the owner's own plain files under the names a swap gives, of windows no longer running, go;
// a link is never followed, and another user's file, or a name a swap never gives, stays.
TEST_F(ConfigWindowLock, OnlyTheOwnersLeftoversOfEndedWindowsAreRemoved)
{
    const fs::path settings = orbimenu::UserPrefsFolder().GetPOSIXPath();
    const fs::path elsewhere = env.root() / "elsewhere";
    std::ofstream(elsewhere) << "mine";
    const std::string ended = std::to_string(EndedProcess());
    const pid_t running = fork();
    if (running == 0) {
        alarm(30);
        pause();
        _exit(0);
    }
    const bool root = geteuid() == 0;
    struct Planted {
        std::string name;
        std::function<void(const fs::path&)> make;
        bool removed;
    };
    const auto file = [](const fs::path& path) { std::ofstream(path) << ""; };
    std::vector<Planted> planted {
        { ".~lock-" + ended + "-0", file, true },
        { ".~lock-" + ended + "-12", [](const fs::path& path) { std::ofstream(path) << "written"; }, true },
        { ".~lock-" + std::to_string(running) + "-0", file, false },
        { ".~lock-" + ended + "-1", [&](const fs::path& path) { fs::create_symlink(elsewhere, path); }, false },
        { ".~lock-" + ended + "-2", [](const fs::path& path) { fs::create_directory(path); }, false },
        { ".~lock-" + ended, file, false },
        { ".~lock-" + ended + "-3x", file, false },
        { ".~lock--" + ended + "-3", file, false },
    };
    if (root)
        planted.push_back({ ".~lock-" + ended + "-4",
            [&](const fs::path& path) {
                file(path);
                ASSERT_EQ(lchown(path.c_str(), kStranger, kStranger), 0);
            },
            false });
    else
        std::printf("skipped another user's leftover: planting another user's file needs root\n");
    for (const Planted& p : planted)
        p.make(settings / p.name);

    const auto refusal = OpenWindow();
    kill(running, SIGKILL);
    waitpid(running, nullptr, 0);
    EXPECT_FALSE(refusal) << *refusal;
    for (const Planted& p : planted)
        EXPECT_EQ(fs::exists(fs::symlink_status(settings / p.name)), !p.removed) << p.name;
    EXPECT_EQ(Status(elsewhere).st_size, 4) << "the link was followed";
}
