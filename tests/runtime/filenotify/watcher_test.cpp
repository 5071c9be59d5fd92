/*
 * Tests the file-notification task, a background thread that watches files through a kqueue;
 * RegisterFileNotificationsFor starts it and StopFileNotifications ends it. The fixture sends the
 * tracer's lines to LineRecorder and the callback's calls, through g_observer, to Observer. It
 * also replaces the wait between re-open tries with a hook that records the wait and runs the
 * test's next step, so file changes happen at a known point in the task's loop. Tests block on
 * condition variables bounded by kWatchdog rather than sleeping.
 */
#include "filenotify/KevMPTaskInfo.h"
#include "filenotify/KevRetryWait.h"

#include <standin/opentop/tracer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Upper bound on every wait for a trace line or report, so a missing event fails the test instead
// of hanging it.
constexpr auto kWatchdog = 10s;

// Records every line from every thread and lets the test wait for one.
class LineRecorder : public ot::Tracer {
public:
    struct Line {
        short level;
        std::string text;
    };

    // Returns true once a line equal to text is recorded, or false after kWatchdog; the predicate
    // is checked again on each notify from traceMessage.
    bool waitFor(const std::string& text)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, kWatchdog, [&] { return countLocked(text) > 0; });
    }
    int count(const std::string& text)
    {
        std::lock_guard lock(m_mutex);
        return countLocked(text);
    }
    // Level of the first line equal to text, or -1 when there is none.
    short levelOf(const std::string& text)
    {
        std::lock_guard lock(m_mutex);
        for (const auto& line : m_lines)
            if (line.text == text)
                return line.level;
        return -1;
    }

protected:
    void traceMessage(short section, short level, const std::string& text) override
    {
        // A line from another section fails the test but is still recorded.
        EXPECT_EQ(section, 16);
        {
            std::lock_guard lock(m_mutex);
            m_lines.push_back({ level, text });
        }
        // Notifies after the lock is released, so a woken waiter can take it at once.
        m_changed.notify_all();
    }

private:
    // The caller must hold m_mutex.
    int countLocked(const std::string& text)
    {
        return int(std::count_if(m_lines.begin(), m_lines.end(), [&](const Line& line) { return line.text == text; }));
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Line> m_lines;
};

// One callback call: the descriptor, the name the watcher gave it at that moment, the calling
// thread and the registration's userData.
struct Report {
    int fd;
    std::string folder;
    std::thread::id thread;
    void* userData;
};

// What the callbacks saw, and the waits between re-open tries, each running the test's next step.
struct Observer {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Report> reports;
    std::vector<std::chrono::seconds> waits;
    // Run by the retry-wait hook each time it fires; set through FileWatcherTest::duringWait.
    std::function<void()> duringWait;

    // True once at least count reports have arrived; false after kWatchdog.
    bool waitForReports(std::size_t count)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, kWatchdog, [&] { return reports.size() >= count; });
    }
};

// Points at the running fixture's Observer from SetUp to TearDown; RecordChange is a plain
// function and has no other way to reach it.
Observer* g_observer = nullptr;

// Runs on the watcher's thread. getFileName is called here because the report is read later.
void RecordChange(int fd, const KevMPTaskInfo& info)
{
    Report report { fd, info.getFileName(fd), std::this_thread::get_id(), info.userData };
    {
        std::lock_guard lock(g_observer->mutex);
        g_observer->reports.push_back(report);
    }
    g_observer->changed.notify_all();
}

// Lets a Watcher stop its task when it leaves scope, including after a failed ASSERT.
struct StopWatcher {
    void operator()(KevMPTaskInfo* info) const { StopFileNotifications(info); }
};
using Watcher = std::unique_ptr<KevMPTaskInfo, StopWatcher>;

std::size_t OpenDescriptors()
{
    return std::size_t(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

class FileWatcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp rewrites the XXXXXX in place, so pattern then holds the created folder's path.
        char pattern[] = "/tmp/filenotify-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
        g_observer = &m_observer;
        // Copies the step under the lock, so the test thread can replace it meanwhile, then runs
        // it unlocked on the task's thread.
        kev::SetRetryWait([this](std::chrono::seconds wait) {
            std::function<void()> step;
            {
                std::lock_guard lock(m_observer.mutex);
                m_observer.waits.push_back(wait);
                step = m_observer.duringWait;
            }
            if (step)
                step();
        });
        ot::Tracer::SetTracer(m_tracer);
        // The tests expect the task's kevent lines at level 60.
        ot::Tracer::SetLevel(60);
        ot::Tracer::Enable(true);
    }
    void TearDown() override
    {
        // Undoes SetUp, so no hook or tracer still refers to this fixture once it is destroyed.
        ot::Tracer::SetTracer(nullptr);
        ot::Tracer::Enable(false);
        kev::SetRetryWait(nullptr);
        g_observer = nullptr;
        fs::remove_all(m_folder);
    }

    // Creates or truncates the file; the stream is a temporary, so the file is closed before the
    // path is returned.
    std::string makeFile(const std::string& name, const std::string& content = "first")
    {
        const auto path = (m_folder / name).string();
        std::ofstream(path) << content;
        return path;
    }
    void duringWait(std::function<void()> step)
    {
        std::lock_guard lock(m_observer.mutex);
        m_observer.duringWait = std::move(step);
    }
    std::size_t waitCount()
    {
        std::lock_guard lock(m_observer.mutex);
        return m_observer.waits.size();
    }
    // The exact line the task traces for one kevent with these fflags on path, e.g. received(1, p)
    // for a deletion.
    static std::string received(unsigned notes, const std::string& path)
    {
        return "HKE (File notifications MPthread): kevent (fflags=" + std::to_string(notes)
            + ") received on file: " + path + "; ev_count=1";
    }

    fs::path m_folder;
    Observer m_observer;
    ot::RefPtr<LineRecorder> m_tracer = ot::MakeRef<LineRecorder>();
};

TEST_F(FileWatcherTest, AFileDeletedAndWrittenAgainWithinTheWaitsIsReportedOnceAndWatchedAgain)
{
    const auto path = makeFile("Settings.xml");
    std::vector<std::string> deletions { path };
    int owner = 0;
    Watcher watcher(RegisterFileNotificationsFor(&deletions, nullptr, &owner, RecordChange));
    ASSERT_TRUE(watcher);
    ASSERT_EQ(watcher->registerNotificationsForFile(makeFile("other")), 0); // waits until it watches

    // Each wait re-creates the file, so the re-open after it succeeds and the file is watched
    // again.
    duringWait([&] { makeFile("Settings.xml", "saved"); });
    // Round n expects the nth report and the nth wait; if the file were not watched again, round 2
    // would time out.
    for (std::size_t round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(unlink(path.c_str()), 0);
        ASSERT_TRUE(m_observer.waitForReports(round));
        EXPECT_EQ(waitCount(), round);
    }
    EXPECT_EQ(m_tracer->count(received(1, path)), 2);
    EXPECT_EQ(m_tracer->levelOf("HKE (File notifications MPthread): kevent: DELETE"), 60);
    // The first wait asked for 4 seconds.
    EXPECT_EQ(m_observer.waits.front(), 4s);
    const auto& report = m_observer.reports.back();
    // The report names the watched file's folder, not the deleted file.
    EXPECT_EQ(report.folder, m_folder.string());
    EXPECT_EQ(watcher->getFileName(report.fd), m_folder.string());
    // The callback ran on the watcher's thread and carried the userData given at registration.
    EXPECT_NE(report.thread, std::this_thread::get_id());
    EXPECT_EQ(report.userData, &owner);
}

TEST_F(FileWatcherTest, AFileDeletedForGoodIsGivenUpAfterThreeTries)
{
    const auto path = makeFile("gone");
    std::vector<std::string> deletions { path };
    Watcher watcher(RegisterFileNotificationsFor(&deletions, nullptr, nullptr, RecordChange));
    ASSERT_EQ(watcher->registerNotificationsForFile(makeFile("sentinel")), 0);

    ASSERT_EQ(unlink(path.c_str()), 0);
    ASSERT_TRUE(m_tracer->waitFor("HKE (File notifications MPthread): attempt to re-open() " + path + " failed"));
    // Giving up follows two waits, that is, three tries to open.
    EXPECT_EQ(waitCount(), 2u);
    EXPECT_TRUE(m_observer.reports.empty());
    // Written again later, the path is no longer watched: only the sentinel's deletion is seen.
    makeFile("gone");
    ASSERT_EQ(unlink(path.c_str()), 0);
    ASSERT_EQ(unlink((m_folder / "sentinel").c_str()), 0);
    // The sentinel's deletion shows the task still runs; a count of 1 on path then shows the
    // second deletion of gone went unseen.
    ASSERT_TRUE(m_tracer->waitFor(received(1, (m_folder / "sentinel").string())));
    EXPECT_EQ(m_tracer->count(received(1, path)), 1);
}

// A write alone is not reported; a write and an attribute change that arrive together are. The
// changes are made while the task waits to re-open a deleted file, so they are all queued before
// it reads again.
TEST_F(FileWatcherTest, AModifiedFileIsReportedOnlyWhenWriteAndAttributeChangeComeTogether)
{
    const auto trigger = makeFile("trigger");
    const auto modified = makeFile("modified");
    std::vector<std::string> deletions { trigger };
    std::vector<std::string> modifications { modified };
    Watcher watcher(RegisterFileNotificationsFor(&deletions, &modifications, nullptr, RecordChange));
    ASSERT_EQ(watcher->registerNotificationsForFile(makeFile("sentinel")), 0);

    // First step: a write alone, plus the trigger re-created so the task can go on.
    duringWait([&] {
        std::ofstream(modified, std::ios::app) << "written";
        makeFile("trigger");
    });
    ASSERT_EQ(unlink(trigger.c_str()), 0);
    // Traced with fflags 2 but not reported.
    ASSERT_TRUE(m_tracer->waitFor(received(2, modified)));

    duringWait([&] {
        std::ofstream(modified, std::ios::app) << "written";
        chmod(modified.c_str(), 0600);
        makeFile("trigger");
    });
    ASSERT_EQ(unlink(trigger.c_str()), 0);
    // Three reports: the two deletions of trigger and the write that came with an attribute
    // change.
    ASSERT_TRUE(m_observer.waitForReports(3));
    ASSERT_EQ(m_observer.reports.size(), 3u);
    // 10 is the kqueue flags NOTE_WRITE (2) and NOTE_ATTRIB (8) in one event.
    EXPECT_EQ(m_tracer->count(received(10, modified)), 1);
    EXPECT_EQ(m_tracer->levelOf("HKE (File notifications MPthread): kevent: NOTE_WRITE|NOTE_ATTRIB"), 60);
    EXPECT_EQ(watcher->getFileName(m_observer.reports[2].fd), m_folder.string());
}

TEST_F(FileWatcherTest, NoPathsStartNothing)
{
    std::vector<std::string> none;
    // A null list and an empty list are each refused with nullptr and one error line.
    EXPECT_EQ(RegisterFileNotificationsFor(nullptr, nullptr, nullptr, RecordChange), nullptr);
    EXPECT_EQ(RegisterFileNotificationsFor(&none, &none, nullptr, RecordChange), nullptr);
    EXPECT_EQ(m_tracer->count(
                  "HKE: An error occurred during file notification registration: no files were specified."),
        2);
}

// A path that cannot be opened takes no slot; the hundredth is the last one taken.
TEST_F(FileWatcherTest, AddedPathsAreRefusedWhenTheyCannotBeWatchedOrTheListIsFull)
{
    std::vector<std::string> deletions;
    // 99 files leave room for exactly one more.
    for (int i = 0; i < 99; ++i)
        deletions.push_back(makeFile("file" + std::to_string(i)));
    Watcher watcher(RegisterFileNotificationsFor(&deletions, nullptr, nullptr, RecordChange));

    // A missing file and an overlong name are both refused with -1 and take no slot.
    EXPECT_EQ(watcher->registerNotificationsForFile((m_folder / "missing").string()), -1);
    EXPECT_EQ(watcher->registerNotificationsForFile(std::string(1024, 'a')), -1);
    const auto last = makeFile("last");
    EXPECT_EQ(watcher->registerNotificationsForFile(last), 0);
    // deletionCount includes files added after registration.
    EXPECT_EQ(watcher->deletionCount, 100);
    const auto extra = makeFile("extra");
    // At 100, further additions are refused.
    EXPECT_EQ(watcher->registerNotificationsForFile(extra), -1);
    EXPECT_EQ(m_tracer->count("Unable to add monitor file notifications for file " + extra
                  + ": reached maximum number of monitored files."),
        1);

    // The hundredth file is watched like the rest.
    ASSERT_EQ(unlink(last.c_str()), 0);
    EXPECT_TRUE(m_tracer->waitFor(received(1, last)));
}

// Stopping ends the task wherever it is, closes every descriptor it opened and frees the record
// (the sanitizer build checks the memory).
TEST_F(FileWatcherTest, StopEndsTheTaskWhereverItIs)
{
    const auto path = makeFile("watched");
    std::vector<std::string> deletions { path };
    // Counted before any watcher exists, to compare once all are stopped.
    const auto before = OpenDescriptors();

    // Stopped right after it starts.
    StopFileNotifications(RegisterFileNotificationsFor(&deletions, &deletions, nullptr, RecordChange));
    EXPECT_EQ(m_tracer->count("HKE (File notifications MPthread): shutting down file notifications"), 1);

    {
        // Stopped once it watches a second file.
        Watcher watcher(RegisterFileNotificationsFor(&deletions, nullptr, nullptr, RecordChange));
        ASSERT_EQ(watcher->registerNotificationsForFile(makeFile("second")), 0);
    }

    // In the real 4-second wait between tries.
    kev::SetRetryWait(nullptr);
    Watcher waiting(RegisterFileNotificationsFor(&deletions, nullptr, nullptr, RecordChange));
    ASSERT_EQ(waiting->registerNotificationsForFile(makeFile("third")), 0);
    ASSERT_EQ(unlink(path.c_str()), 0);
    ASSERT_TRUE(m_tracer->waitFor("HKE (File notifications MPthread): kevent: DELETE"));
    // Stops from another thread so that a hang shows as a timeout; the 3 s limit is shorter than
    // the 4-second wait.
    auto stopped = std::async(std::launch::async, [&] { waiting.reset(); });
    EXPECT_EQ(stopped.wait_for(3s), std::future_status::ready);
    stopped.get();
    // One shutdown line per watcher: three in all.
    EXPECT_EQ(m_tracer->count("HKE (File notifications MPthread): shutting down file notifications"), 3);
    EXPECT_EQ(OpenDescriptors(), before);
}

// With no descriptor left for the queue the task writes its message (no line end) and ends; the
// ended watcher refuses what it is asked. Runs in a child process.
[[noreturn]] void WatchWithoutDescriptors()
{
    std::vector<std::string> deletions { "/" };
    // Fill every lower descriptor number, then leave room for the stop pipe alone.
    int highest = -1;
    // Each dup takes the lowest free number, so this loop takes every number up to at least 64.
    while (highest < 64)
        if ((highest = dup(STDERR_FILENO)) < 0)
            std::_Exit(2);
    // A limit of highest + 3 leaves only highest + 1 and highest + 2 free: the two ends of a pipe.
    const rlimit limit { rlim_t(highest + 3), rlim_t(highest + 3) };
    setrlimit(RLIMIT_NOFILE, &limit);
    KevMPTaskInfo* info = RegisterFileNotificationsFor(&deletions, nullptr, nullptr, RecordChange);
    // Passes only if a record came back and it refuses both a new path and a name lookup.
    const bool refused = info && info->registerNotificationsForFile("/") == -1 && info->getFileName(0).empty();
    StopFileNotifications(info);
    // _Exit skips destructors and atexit handlers, so the status carries only the outcome.
    std::_Exit(refused ? 0 : 1);
}

TEST(FileWatcherDeathTest, AWatcherWhoseQueueCannotBeMadeEndsAtOnce)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizers' memory checks need descriptors of their own, which this test leaves none of";
#endif
    // The threadsafe style re-runs the test program for the child instead of forking this
    // multi-threaded process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The anchors require the message to be the whole of stderr.
    EXPECT_EXIT(WatchWithoutDescriptors(), ::testing::ExitedWithCode(0),
        "^File notifications MPthread: cannot create kqueue, exiting\\.$");
}

}
