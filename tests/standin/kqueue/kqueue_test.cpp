/*
 * Tests kqueue and kevent: vnode watches on files in a fresh temporary folder, a pipe read filter,
 * timeouts and error reporting. Each test gets its own kqueue and folder from the fixture. watch
 * registers changes tagged with the folder's address as udata, and next fetches one event at a
 * time and checks its filter and tag. Descriptor closes the descriptor it owns when it goes out of
 * scope, so queues, watched files and pipe ends are all closed when a test ends.
 */
#include "standin/kqueue.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class Descriptor {
public:
    // Owns fd and closes it on destruction unless it is negative, so a failed open or kqueue
    // leaves nothing to close; copying is deleted so no descriptor is closed twice.
    explicit Descriptor(int fd) : m_fd(fd) { }
    ~Descriptor()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

constexpr timespec kNoWait { 0, 0 };
constexpr timespec kWatchdog { 5, 0 };

class KqueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/kqueue-test-XXXXXX";
        // mkdtemp replaces the XXXXXX in place, so pattern then holds the created folder's path.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
        // m_kq is created by its member initializer before SetUp runs, so a failed kqueue() shows
        // up here as a negative descriptor.
        ASSERT_GE(m_kq.get(), 0);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    std::string makeFile(const std::string& name)
    {
        const auto path = (m_folder / name).string();
        std::ofstream(path) << "first";
        return path;
    }

    int watch(int fd, std::uint16_t flags, std::uint32_t notes)
    {
        struct kevent change;
        // The folder's address is passed as udata so next can check that each event came from a
        // registration made through this helper.
        EV_SET(&change, std::uintptr_t(fd), EVFILT_VNODE, flags, notes, 0, &m_folder);
        return kevent(m_kq.get(), &change, 1, nullptr, 0, nullptr);
    }

    // The notes of the next event, 0 when none is waiting.
    std::uint32_t next(const timespec& timeout, int* fd = nullptr)
    {
        struct kevent event {};
        // Asks for at most one event and waits up to timeout; a count of 0 means the wait ran out.
        const int count = kevent(m_kq.get(), nullptr, 0, &event, 1, &timeout);
        EXPECT_GE(count, 0);
        if (count <= 0)
            return 0;
        EXPECT_EQ(event.filter, EVFILT_VNODE);
        EXPECT_EQ(event.udata, &m_folder);
        if (fd)
            *fd = int(event.ident);
        return event.fflags;
    }

    fs::path m_folder;
    Descriptor m_kq { kqueue() };
};

TEST_F(KqueueTest, ChangesBeforeAReadFoldIntoOneEventThatClearsOnce)
{
    const auto path = makeFile("watched");
    Descriptor fd(open(path.c_str(), O_EVTONLY));
    ASSERT_GE(fd.get(), 0);
    // EV_CLEAR resets the state after each retrieval, so one write gives one NOTE_WRITE and the
    // next read finds nothing.
    ASSERT_EQ(watch(fd.get(), EV_ADD | EV_CLEAR, NOTE_WRITE | NOTE_ATTRIB), 0);

    std::ofstream(path, std::ios::app) << "more";
    int reported = -1;
    EXPECT_EQ(next(kWatchdog, &reported), NOTE_WRITE);
    EXPECT_EQ(reported, fd.get());
    EXPECT_EQ(next(kNoWait), 0u);

    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    EXPECT_EQ(next(kWatchdog), NOTE_ATTRIB);

    std::ofstream(path, std::ios::app) << "again";
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    // A write and a chmod before the next read fold into one event that carries both notes.
    EXPECT_EQ(next(kWatchdog), NOTE_WRITE | NOTE_ATTRIB);
    EXPECT_EQ(next(kNoWait), 0u);
}

// Unlinking and replacing by rename both end the watched file, though the watch holds it open;
// a watch that asked only for writes and attributes hears nothing of it.
TEST_F(KqueueTest, UnlinkAndReplacementReportDeletionOnly)
{
    for (const bool by_rename : { false, true }) {
        SCOPED_TRACE(by_rename ? "replaced by rename" : "unlinked");
        const auto path = makeFile("file");
        Descriptor deletion(open(path.c_str(), O_EVTONLY));
        Descriptor modification(open(path.c_str(), O_EVTONLY));
        // The deletion watch has no EV_CLEAR, so its event stays pending and comes back until
        // EV_DELETE removes it; the modification watch covers only writes and attributes, so it
        // reports nothing.
        ASSERT_EQ(watch(deletion.get(), EV_ADD | EV_ENABLE, NOTE_DELETE), 0);
        ASSERT_EQ(watch(modification.get(), EV_ADD | EV_CLEAR, NOTE_WRITE | NOTE_ATTRIB), 0);
        if (by_rename)
            ASSERT_EQ(std::rename(makeFile("file.new").c_str(), path.c_str()), 0);
        else
            ASSERT_EQ(unlink(path.c_str()), 0);

        int reported = -1;
        EXPECT_EQ(next(kWatchdog, &reported), NOTE_DELETE);
        EXPECT_EQ(reported, deletion.get());
        // Without EV_CLEAR the deletion stays pending until its registration goes.
        EXPECT_EQ(next(kNoWait), NOTE_DELETE);
        ASSERT_EQ(watch(deletion.get(), EV_DELETE, 0), 0);
        EXPECT_EQ(next(kNoWait), 0u);
        ASSERT_EQ(watch(modification.get(), EV_DELETE, 0), 0);
        // In the rename pass the replacement still exists and is removed here; after the unlink
        // pass fs::remove finds nothing and just returns false.
        fs::remove(path);
    }
}

TEST_F(KqueueTest, FailedChangesComeBackAsErrorEventsOrAsTheCallsError)
{
    const auto path = makeFile("watched");
    Descriptor fd(open(path.c_str(), O_EVTONLY));
    struct Case {
        const char* what;
        int ident;
        std::int16_t filter;
        std::uint16_t flags;
        int error;
    };
    const Case cases[] = {
        { "closed descriptor", 999, EVFILT_VNODE, EV_ADD, EBADF },
        { "removing what was never added", fd.get(), EVFILT_VNODE, EV_DELETE, ENOENT },
        { "filter not provided", fd.get(), -10, EV_ADD, EINVAL },
        { "flag not provided", fd.get(), EVFILT_VNODE, EV_ADD | 0x0010, EINVAL },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        struct kevent change;
        EV_SET(&change, std::uintptr_t(c.ident), c.filter, c.flags, NOTE_DELETE, 0, nullptr);
        struct kevent event {};
        // With room for one output event, the failed change comes back as an EV_ERROR event with
        // the errno in data, and the call returns 1; with no output room the same change makes the
        // call itself return -1 and set errno.
        ASSERT_EQ(kevent(m_kq.get(), &change, 1, &event, 1, &kNoWait), 1);
        EXPECT_TRUE(event.flags & EV_ERROR);
        EXPECT_EQ(event.data, c.error);
        EXPECT_EQ(event.ident, std::uintptr_t(c.ident));
        errno = 0;
        EXPECT_EQ(kevent(m_kq.get(), &change, 1, nullptr, 0, nullptr), -1);
        EXPECT_EQ(errno, c.error);
    }
    errno = 0;
    // A descriptor that is not a kqueue gives EBADF.
    EXPECT_EQ(kevent(fd.get(), nullptr, 0, nullptr, 0, nullptr), -1);
    EXPECT_EQ(errno, EBADF);
}

TEST_F(KqueueTest, APipeWakesAWaiterAndATimeOutEndsAWait)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    Descriptor reader(ends[0]);
    Descriptor writer(ends[1]);
    // With nothing registered, a 20 ms wait times out and next returns 0.
    EXPECT_EQ(next({ 0, 20'000'000 }), 0u);

    struct kevent change;
    EV_SET(&change, std::uintptr_t(reader.get()), EVFILT_READ, EV_ADD, 0, 0, nullptr);
    ASSERT_EQ(kevent(m_kq.get(), &change, 1, nullptr, 0, nullptr), 0);
    // The waiter blocks with no timeout on another thread; the write must wake it, and the 5 s
    // limit keeps a hang from stalling the test.
    auto waiter = std::async(std::launch::async, [this] {
        struct kevent event {};
        const int count = kevent(m_kq.get(), nullptr, 0, &event, 1, nullptr);
        return std::make_pair(count, event);
    });
    ASSERT_EQ(write(writer.get(), "xyz", 3), 3);
    ASSERT_EQ(waiter.wait_for(5s), std::future_status::ready);
    const auto [count, event] = waiter.get();
    ASSERT_EQ(count, 1);
    EXPECT_EQ(event.filter, EVFILT_READ);
    EXPECT_EQ(event.ident, std::uintptr_t(reader.get()));
    // For EVFILT_READ, data is the number of bytes ready to read, here the 3 written.
    EXPECT_EQ(event.data, 3);
}

}
