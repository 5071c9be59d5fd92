// Saves through a temporary file: never readable by others while written, and what an
// interrupted save left is removed by the next save of the same file, and nothing else is.

#include "standin/core/replace_file.h"
#include "standin/core/write_failure.h"

#include <testsupport/temp_environment.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

void WriteBytes(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Temporaries(const fs::path& folder, const std::string& target)
{
    std::vector<std::string> names;
    for (auto& entry : fs::directory_iterator(folder))
        if (standin::IsSaveTemporaryOf(target, entry.path().filename().string()))
            names.push_back(entry.path().filename().string());
    return names;
}

// Watches a folder and records, from the moment each temporary appears until the save ends, every
// mode it has (through a descriptor opened at once, so a later rename does not hide it).
class TemporaryModes {
public:
    TemporaryModes(const fs::path& folder, std::string target) : folder_(folder), target_(std::move(target))
    {
        inotify_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        inotify_add_watch(inotify_, folder.c_str(), IN_CREATE | IN_MODIFY | IN_ATTRIB | IN_MOVED_FROM);
    }
    ~TemporaryModes()
    {
        for (auto& [name, fd] : open_)
            close(fd);
        close(inotify_);
    }

    // Reads events until `done` says the save has ended and the queue is empty.
    template <class Done>
    void WatchUntil(Done done)
    {
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t length = read(inotify_, buffer, sizeof buffer);
            if (length <= 0) {
                if (done())
                    return;
                std::this_thread::yield();
                continue;
            }
            for (ssize_t at = 0; at < length;) {
                auto* event = reinterpret_cast<inotify_event*>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + event->len);
                const std::string name = event->len ? event->name : "";
                if (!standin::IsSaveTemporaryOf(target_, name))
                    continue;
                if (!open_.count(name)) {
                    const int fd = open((folder_ / name).c_str(), O_RDONLY | O_CLOEXEC);
                    if (fd < 0)
                        continue;
                    open_[name] = fd;
                }
                struct stat st {};
                fstat(open_[name], &st);
                modes_.push_back(st.st_mode & 07777);
            }
        }
    }

    const std::vector<mode_t>& modes() const { return modes_; }

private:
    fs::path folder_;
    std::string target_;
    int inotify_ = -1;
    std::map<std::string, int> open_;
    std::vector<mode_t> modes_;
};

}

TEST(ReplaceFileContent, APrivateDocumentsTemporaryIsNeverReadableByOthers)
{
    trelvo::test::TempEnvironment env;
    const fs::path document = env.root() / "private.plist";
    WriteBytes(document, "old");
    fs::permissions(document, fs::perms::owner_read | fs::perms::owner_write);
    const std::string content(32 << 20, 'x');

    TemporaryModes watch(env.root(), "private.plist");
    std::atomic<bool> saved{false}, done{false};
    std::thread save([&] {
        saved = standin::ReplaceFileContent(document.string(), content);
        done = true;
    });
    watch.WatchUntil([&] { return done.load(); });
    save.join();

    ASSERT_TRUE(saved);
    ASSERT_FALSE(watch.modes().empty()) << "the temporary was never seen";
    for (mode_t mode : watch.modes())
        EXPECT_EQ(mode & 077, 0u) << std::oct << mode;
    EXPECT_EQ(fs::status(document).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::file_size(document), content.size());
}

TEST(ReplaceFileContent, ANewFileGetsTheModeCreationWouldGive)
{
    trelvo::test::TempEnvironment env;
    const mode_t old_mask = umask(027);
    ASSERT_TRUE(standin::ReplaceFileContent((env.root() / "new.xml").string(), "<Menu/>"));
    ASSERT_TRUE(standin::ReplaceFileContent((env.root() / "record").string(), "pid=1\n", 0600));
    umask(old_mask);

    struct stat st {};
    ASSERT_EQ(stat((env.root() / "new.xml").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    ASSERT_EQ(stat((env.root() / "record").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(ReplaceFileContent, ASaveKilledMidWriteLeavesATemporaryTheNextSaveRemoves)
{
    trelvo::test::TempEnvironment env;
    const fs::path document = env.root() / "Menu 1";
    WriteBytes(document, "version 1");

    // Killed once its first bytes are written, the save is cut off in the middle of its write;
    // tried again should the machine let it finish first.
    bool killed = false;
    for (int attempt = 0; attempt < 5 && !killed; ++attempt) {
        const int inotify = inotify_init1(IN_CLOEXEC);
        inotify_add_watch(inotify, env.root().c_str(), IN_MODIFY);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const std::string huge(256 << 20, 'z');
            _exit(standin::ReplaceFileContent(document.string(), huge) ? 0 : 1);
        }
        alignas(inotify_event) char buffer[4096];
        ASSERT_GT(read(inotify, buffer, sizeof buffer), 0);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        close(inotify);
        killed = WIFSIGNALED(status);
        if (!killed)
            WriteBytes(document, "version 1");
    }
    ASSERT_TRUE(killed);
    ASSERT_EQ(Temporaries(env.root(), "Menu 1").size(), 1u);
    EXPECT_EQ(ReadBytes(document), "version 1");

    ASSERT_TRUE(standin::ReplaceFileContent(document.string(), "version 2"));
    EXPECT_TRUE(Temporaries(env.root(), "Menu 1").empty());
    EXPECT_EQ(ReadBytes(document), "version 2");
}

TEST(ReplaceFileContent, CleaningTakesOnlyThisFilesUnheldTemporariesOfThisUser)
{
    trelvo::test::TempEnvironment env;
    const fs::path folder = env.root();
    WriteBytes(folder / "doc", "old");
    const std::vector<std::string> stale = {"~doc.1.tmp", "~doc.4294967295.tmp"};
    for (auto& name : stale)
        WriteBytes(folder / name, "partial");
    // Names of other files, and things that only look like temporaries, stay.
    const std::vector<std::string> kept = {"~doc.tmp", "~doc.12a.tmp", "~doc.1.tmp.bak", "~docs.1.tmp", "doc.1.tmp",
        "~other.1.tmp"};
    for (auto& name : kept)
        WriteBytes(folder / name, "not ours to take");
    fs::create_directory(folder / "~doc.2.tmp");
    fs::create_symlink(folder / "~other.1.tmp", folder / "~doc.3.tmp");
    // A save that is running holds its temporary locked.
    WriteBytes(folder / "~doc.5.tmp", "being written");
    const int held = open((folder / "~doc.5.tmp").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    const bool as_root = geteuid() == 0;
    if (as_root) {
        WriteBytes(folder / "~doc.6.tmp", "another user's");
        ASSERT_EQ(chown((folder / "~doc.6.tmp").c_str(), 65534, 65534), 0);
    }

    ASSERT_TRUE(standin::ReplaceFileContent((folder / "doc").string(), "new"));
    close(held);

    for (auto& name : stale) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(folder / name))) << name;
    }
    for (auto& name : kept) {
        EXPECT_EQ(ReadBytes(folder / name), "not ours to take") << name;
    }
    EXPECT_TRUE(fs::is_directory(folder / "~doc.2.tmp"));
    EXPECT_TRUE(fs::is_symlink(folder / "~doc.3.tmp"));
    EXPECT_EQ(ReadBytes(folder / "~doc.5.tmp"), "being written");
    if (as_root) {
        EXPECT_TRUE(fs::exists(folder / "~doc.6.tmp"));
    }
    EXPECT_EQ(ReadBytes(folder / "doc"), "new");
}

// Listing a folder on every save made saving many files in one folder cost the square of their
// number: a folder is listed once, and each leftover found waits for the save of its own file.
TEST(ReplaceFileContent, AFolderIsListedForLeftoversOnlyAtItsFirstSave)
{
    trelvo::test::TempEnvironment env;
    const fs::path folder = env.root();
    WriteBytes(folder / "~a.1.tmp", "partial");
    WriteBytes(folder / "~b.2.tmp", "partial");

    ASSERT_TRUE(standin::ReplaceFileContent((folder / "a").string(), "1"));
    EXPECT_FALSE(fs::exists(folder / "~a.1.tmp"));
    EXPECT_TRUE(fs::exists(folder / "~b.2.tmp")) << "another file's leftover waits for that file's save";

    WriteBytes(folder / "~a.3.tmp", "left after the folder was listed");
    ASSERT_TRUE(standin::ReplaceFileContent((folder / "a").string(), "2"));
    EXPECT_TRUE(fs::exists(folder / "~a.3.tmp")) << "the folder was listed again";

    ASSERT_TRUE(standin::ReplaceFileContent((folder / "b").string(), "1"));
    EXPECT_FALSE(fs::exists(folder / "~b.2.tmp"));
    EXPECT_EQ(ReadBytes(folder / "a"), "2");
    EXPECT_EQ(ReadBytes(folder / "b"), "1");
}

// The test switch fails one write into the named folder only, leaving the old file whole.
// A name as long as the longest said to be replaceable is written whatever number its temporary
// draws; one byte longer fails with the longest numbers. A folder not made yet answers as the one
// it will be made in.
TEST(ReplaceFileContent, TheLongestReplaceableNameIsAlwaysWrittenAndOneByteMoreNot)
{
    trelvo::test::TempEnvironment env;
    const std::size_t longest = standin::LongestReplaceableName(env.root().string());
    ASSERT_GT(longest, 0u);
    EXPECT_EQ(standin::LongestReplaceableName((env.root() / "not" / "made").string()), longest);
    const fs::path fits = env.root() / std::string(longest, 'n');
    const fs::path longer = env.root() / std::string(longest + 1, 'n');
    int written = 0, longerWritten = 0;
    // Three numbers in four have the most digits: 32 shorter ones in a row are one chance in 10^20.
    for (int save = 0; save < 32; ++save) {
        written += standin::ReplaceFileContent(fits.string(), "x");
        longerWritten += standin::ReplaceFileContent(longer.string(), "x");
    }
    EXPECT_EQ(written, 32);
    EXPECT_LT(longerWritten, 32);
}

TEST(ReplaceFileContent, AnArmedFailureRefusesTheNextWriteIntoItsFolderOnce)
{
    trelvo::test::TempEnvironment env;
    const fs::path folder = env.root() / "set";
    fs::create_directories(folder / "sub");
    WriteBytes(folder / "a", "old");

    standin::FailNextWriteInto((env.root() / "set/./").string());
    EXPECT_TRUE(standin::ReplaceFileContent((folder / "sub/a").string(), "elsewhere"));
    EXPECT_TRUE(standin::ReplaceFileContent((env.root() / "a").string(), "elsewhere"));
    EXPECT_FALSE(standin::ReplaceFileContent((folder / "a").string(), "new"));
    EXPECT_EQ(ReadBytes(folder / "a"), "old");
    EXPECT_TRUE(Temporaries(folder, "a").empty());
    EXPECT_TRUE(standin::ReplaceFileContent((folder / "a").string(), "new"));
    EXPECT_EQ(ReadBytes(folder / "a"), "new");

    standin::FailNextWriteInto(folder.string());
    standin::ClearWriteFailures();
    EXPECT_TRUE(standin::ReplaceFileContent((folder / "a").string(), "newer"));
}
