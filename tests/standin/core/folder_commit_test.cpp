// Several files of one folder put in place and removed all or nothing: a step that fails puts back
// what the others did, and a commit killed at any step is finished or undone by the next look.

#include "standin/core/folder_commit.h"
#include "standin/core/save_steps.h"
#include "standin/core/write_failure.h"

#include <testsupport/temp_environment.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

void WriteBytes(const fs::path& path, const std::string& text, fs::perms mode)
{
    std::ofstream(path, std::ios::binary) << text;
    fs::permissions(path, mode);
}

// Every entry of the folder, hidden ones and folders included, with what it is, holds and its mode.
std::map<std::string, std::string> Snapshot(const fs::path& folder)
{
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        struct stat status {};
        lstat(entry.path().c_str(), &status);
        std::ostringstream shown;
        shown << std::oct << (status.st_mode & 07777) << ' ';
        if (S_ISLNK(status.st_mode)) {
            shown << "link to " << fs::read_symlink(entry.path()).string();
        } else if (S_ISDIR(status.st_mode)) {
            shown << "folder";
        } else {
            std::ifstream in(entry.path(), std::ios::binary);
            shown << in.rdbuf();
        }
        entries[name] = shown.str();
    }
    return entries;
}

// A folder with A (0640), B, Gone and a link; the commit replaces A and B, adds New, removes Gone
// and the link.
class FolderCommitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Reset();
        before = Snapshot(Folder());
    }
    void TearDown() override
    {
        standin::ClearWriteFailures();
        standin::EndProcessAtSaveStep(0);
    }
    fs::path Folder() const { return env.root() / "set"; }
    void Reset()
    {
        fs::remove_all(Folder());
        fs::create_directories(Folder());
        WriteBytes(Folder() / "A", "old A", fs::perms(0640));
        WriteBytes(Folder() / "B", "old B", fs::perms(0600));
        WriteBytes(Folder() / "Gone", "gone", fs::perms(0644));
        fs::create_symlink("A", Folder() / "Link");
    }
    bool Commit(standin::FolderCommit::Failure& failure)
    {
        standin::FolderCommit commit(Folder().string());
        for (const auto& [name, text] : { std::pair { "A", "new A" }, { "B", "new B" }, { "New", "new file" } }) {
            std::optional<standin::StagedFile> staged =
                standin::StageFileContent((Folder() / name).string(), text, 0600);
            if (!staged)
                return false;
            commit.Put(std::move(*staged));
        }
        commit.Remove("Gone");
        commit.Remove("Link");
        return commit.Run(failure);
    }
    static std::map<std::string, std::string> After()
    {
        return { { "A", "640 new A" }, { "B", "600 new B" }, { "New", "600 new file" } };
    }

    trelvo::test::TempEnvironment env;
    std::map<std::string, std::string> before;
};

}

TEST_F(FolderCommitTest, EachPutThatFailsLeavesTheFolderExactlyAsItWas)
{
    const std::string steps[] = { "A", "B", "New" };
    int failing = 0;
    for (;; ++failing) {
        SCOPED_TRACE("put " + std::to_string(failing) + " fails");
        Reset();
        standin::FailPutIntoAfter(Folder().string(), unsigned(failing));
        standin::FolderCommit::Failure failure;
        if (Commit(failure))
            break;
        ASSERT_LT(failing, 3);
        EXPECT_EQ(failure.name, steps[failing]);
        EXPECT_EQ(failure.why, "cannot put it in its place");
        EXPECT_TRUE(failure.undone);
        EXPECT_EQ(Snapshot(Folder()), before) << "content, mode, the link, and no bookkeeping or temporary left";
        standin::ClearWriteFailures();
    }
    EXPECT_EQ(failing, 3);
    EXPECT_EQ(Snapshot(Folder()), After());

}

TEST_F(FolderCommitTest, AKillAtEveryStepIsFinishedOrUndoneByTheNextLook)
{
    int step = 1;
    std::map<standin::InterruptedCommit, int> seen;
    for (bool killed = true; killed; ++step) {
        SCOPED_TRACE("killed at step " + std::to_string(step));
        Reset();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            standin::EndProcessAtSaveStep(unsigned(step));
            standin::FolderCommit::Failure failure;
            _exit(Commit(failure) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        ASSERT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0));

        const standin::InterruptedCommit mended = standin::FinishInterruptedCommit(Folder().string());
        ++seen[mended];
        // What the window sweeps as it opens: the temporaries of files being written when killed.
        standin::RemoveStaleSaveTemporaries(Folder().string());
        const std::map<std::string, std::string> now = Snapshot(Folder());
        if (mended == standin::InterruptedCommit::kFinished || !killed) {
            EXPECT_EQ(now, After());
        } else {
            EXPECT_EQ(now, before);
        }
        EXPECT_EQ(standin::FinishInterruptedCommit(Folder().string()), standin::InterruptedCommit::kNone);
        if (HasFailure())
            break;
    }
    // Three temporaries made, the record written, three files kept and put, two removed, done, cleared.
    EXPECT_GE(step, 14);
    EXPECT_GT(seen[standin::InterruptedCommit::kUndone], 5);
    EXPECT_GE(seen[standin::InterruptedCommit::kFinished], 1);
}

TEST_F(FolderCommitTest, ARecordThatCannotBeReadIsLeftWithEverythingElse)
{
    fs::create_directories(Folder() / ".~saving");
    WriteBytes(Folder() / ".~saving/record", "not a record", fs::perms(0600));
    WriteBytes(Folder() / ".~saving/0", "kept?", fs::perms(0600));
    const std::map<std::string, std::string> left = Snapshot(Folder());
    std::string why;
    EXPECT_EQ(standin::FinishInterruptedCommit(Folder().string(), &why), standin::InterruptedCommit::kLeft);
    EXPECT_EQ(why, "its record cannot be read: it is damaged");
    EXPECT_EQ(Snapshot(Folder()), left);
    EXPECT_EQ(Snapshot(Folder() / ".~saving").size(), 2u);
    // Nor does a commit take it over: what it keeps is never mixed with this one's.
    standin::FolderCommit::Failure failure;
    EXPECT_FALSE(Commit(failure));
    EXPECT_EQ(failure.name, ".~saving");
    EXPECT_TRUE(failure.undone);
    EXPECT_EQ(Snapshot(Folder()), left);
    EXPECT_EQ(Snapshot(Folder() / ".~saving").size(), 2u);

    // Without a record nothing had been changed yet: only the bookkeeping goes.
    fs::remove(Folder() / ".~saving/record");
    EXPECT_EQ(standin::FinishInterruptedCommit(Folder().string()), standin::InterruptedCommit::kNone);
    EXPECT_EQ(Snapshot(Folder()), before);
}
