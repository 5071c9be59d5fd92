// The event server as a real process under load: a thousand clients at once.

#include "trelvo_helper/child_process.h"
#include "testsupport/temp_environment.h"

#include <standin/process/socket.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>
#include <sys/wait.h>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using trelvo_helper::testing::ChildProcess;

// SetUp needs 2 * kClients + 64 = 2064 descriptors as a hard limit, or the tests are skipped.
constexpr int kClients = 1000;

class LoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rlimit files {};
        getrlimit(RLIMIT_NOFILE, &files);
        if (files.rlim_max < rlim_t(kClients * 2 + 64))
            GTEST_SKIP() << "needs " << kClients * 2 + 64 << " descriptors; the hard limit is " << files.rlim_max;
        // The soft limit is raised to the hard one before the probe is started.
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
        probe = std::make_unique<ChildProcess>(std::vector<std::string> { EVENT_SERVER_PROBE_PATH });
        // The probe's first line must be "ready <port>"; substr(6) skips "ready ", so "ready
        // 51234" gives port 51234.
        const auto line = probe->ReadLine();
        ASSERT_TRUE(line && line->rfind("ready ", 0) == 0);
        port = std::stoi(line->substr(6));
    }

    // Asks the probe over its process socket and waits up to 10 s for the reply. Each
    // space-separated name=value word becomes an entry, so "dispatched=1000" gives
    // values["dispatched"] == 1000. The map comes back empty if the channel does not open, the
    // send fails or no frame arrives.
    std::map<std::string, long> Report()
    {
        std::map<std::string, long> values;
        auto channel = standin::ProcessChannel::Open(probe->pid());
        if (!channel || !channel->Send({ 'prbq', {} }))
            return values;
        const auto frame = channel->Receive(standin::Clock::Now() + 10.0);
        if (!frame)
            return values;
        std::istringstream words(std::string(frame->payload.begin(), frame->payload.end()));
        for (std::string word; words >> word;)
            values[word.substr(0, word.find('='))] = std::stol(word.substr(word.find('=') + 1));
        return values;
    }

    // The end of a connection can reach the client before its dispatch is counted.
    long DispatchedOnceSettled(long expected)
    {
        // Polls up to 100 times, 50 ms apart (about 5 s), and stops once the count reaches
        // `expected`; it returns the last count seen, or -1 if the probe never reported one.
        long dispatched = -1;
        for (int round = 0; round < 100; ++round) {
            const auto report = Report();
            const auto found = report.find("dispatched");
            dispatched = found == report.end() ? -1 : found->second;
            if (dispatched >= expected)
                break;
            usleep(50 * 1000);
        }
        return dispatched;
    }

    // Opens `count` non-blocking connections at once and waits until all are connected.
    std::vector<int> ConnectAll(int count)
    {
        std::vector<int> fds;
        sockaddr_in target {};
        target.sin_family = AF_INET;
        target.sin_port = htons(std::uint16_t(port));
        target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        for (int i = 0; i < count; ++i) {
            // The sockets are non-blocking, so the thousand handshakes run side by side instead of
            // one after another; the connect result is not looked at, since it is still in
            // progress.
            const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target);
            fds.push_back(fd);
        }
        std::vector<pollfd> waiting;
        for (int fd : fds)
            waiting.push_back({ fd, POLLOUT, 0 });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (std::size_t done = 0; done < waiting.size() && std::chrono::steady_clock::now() < deadline;) {
            poll(waiting.data(), waiting.size(), 100);
            done = 0;
            for (auto& entry : waiting) {
                // A socket that became writable or failed gets its events cleared, which marks it
                // done; the wait ends when every entry is done or after 30 s.
                if (entry.revents & (POLLOUT | POLLERR | POLLHUP))
                    entry.events = 0;
                done += entry.events == 0;
            }
        }
        // Put back into blocking mode so that the callers' send and recv wait as usual.
        for (int fd : fds)
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        return fds;
    }

    // Reads each connection to its end (at most `seconds` in all); how many ended.
    static int ReadAllToEnd(const std::vector<int>& fds, double seconds)
    {
        std::vector<pollfd> waiting;
        for (int fd : fds)
            waiting.push_back({ fd, POLLIN, 0 });
        int ended = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (ended < int(fds.size()) && std::chrono::steady_clock::now() < deadline) {
            poll(waiting.data(), waiting.size(), 100);
            for (auto& entry : waiting) {
                if (!(entry.revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                char buffer[256];
                // The bytes read are thrown away; only the end of the stream, or an error, counts.
                if (recv(entry.fd, buffer, sizeof buffer, MSG_DONTWAIT) <= 0) {
                    // A negative descriptor is ignored by poll; using -fd - 1 keeps descriptor 0
                    // negative too, so fd 5 becomes -6.
                    entry.fd = -entry.fd - 1; // poll skips it from now on
                    ++ended;
                }
            }
        }
        return ended;
    }

    // Whether the server has not ended the connection yet (its greeting may wait unread).
    static bool StillOpen(int fd)
    {
        // POLLRDHUP reports the server's end of the stream, and POLLHUP or POLLERR are always
        // reported; a zero timeout with nothing ready returns 0, which means still open.
        pollfd state { fd, POLLRDHUP, 0 };
        return poll(&state, 1, 0) == 0;
    }

    static void CloseAll(const std::vector<int>& fds)
    {
        for (int fd : fds)
            close(fd);
    }

    // Declared before `probe`, so the probe is destroyed before the temporary environment it runs
    // in.
    trelvo::test::TempEnvironment env;
    std::unique_ptr<ChildProcess> probe;
    int port = 0;
};

}

TEST_F(LoadTest, AThousandClientsAtOnceAreEachDispatchedOnce)
{
    const auto fds = ConnectAll(kClients);
    for (int i = 0; i < kClients; ++i) {
        // Every client's message is different, so the probe's distinct and repeated counts show
        // whether any message was dispatched twice or lost.
        const std::string message = "<display_menu>Load/" + std::to_string(i) + "</display_menu>";
        // MSG_NOSIGNAL turns a write to an already closed connection into an error instead of
        // SIGPIPE; the write shutdown tells the server that the message is complete.
        send(fds[i], message.data(), message.size(), MSG_NOSIGNAL);
        shutdown(fds[i], SHUT_WR);
    }
    EXPECT_EQ(ReadAllToEnd(fds, 30), kClients);
    CloseAll(fds);
    EXPECT_EQ(DispatchedOnceSettled(kClients), kClients);
    const auto report = Report();
    // A thousand distinct messages and no repeats mean that each client was dispatched exactly
    // once.
    EXPECT_EQ(report.at("distinct"), kClients);
    EXPECT_EQ(report.at("repeated"), 0);
    std::printf("1000 clients at once: peak threads %ld, peak resident memory %ld kB\n", report.at("peak_threads"),
                report.at("vmhwm_kb"));
}

TEST_F(LoadTest, AThousandSilentClientsDoNotHoldUpAMessage)
{
    // These clients connect but never send, so each holds a server connection until its read
    // time-out.
    const auto silent = ConnectAll(kClients);
    // Timing starts only once all the silent clients are connected.
    const auto start = std::chrono::steady_clock::now();
    const auto speaker = ConnectAll(1);
    const std::string message = "<update_cfg>Photoshop</update_cfg>";
    send(speaker[0], message.data(), message.size(), MSG_NOSIGNAL);
    shutdown(speaker[0], SHUT_WR);
    EXPECT_EQ(ReadAllToEnd(speaker, 10), 1);
    const auto served = std::chrono::steady_clock::now() - start;
    // Served while the silent ones still wait for their 2 s read time-out: the last ones accepted
    // before it are still open. How long that takes is each connection's thread start, a thousand
    // times over, which a loaded machine stretches far beyond any fixed bound.
    int lastStillOpen = 0;
    for (auto fd = silent.end() - 10; fd != silent.end(); ++fd)
        lastStillOpen += StillOpen(*fd);
    EXPECT_EQ(lastStillOpen, 10);
    EXPECT_EQ(DispatchedOnceSettled(1), 1);
    CloseAll(speaker);

    // The silent connections are all closed by the server; none of them counted as a dispatch.
    EXPECT_EQ(ReadAllToEnd(silent, 30), kClients); // each dropped after its time-out
    CloseAll(silent);
    // A client after the silent ones shows that the server still serves; the total of 2 is the
    // speaker plus this one.
    const auto after = ConnectAll(1);
    send(after[0], message.data(), message.size(), MSG_NOSIGNAL);
    shutdown(after[0], SHUT_WR);
    EXPECT_EQ(ReadAllToEnd(after, 10), 1);
    CloseAll(after);
    EXPECT_EQ(DispatchedOnceSettled(2), 2);
    const auto report = Report();
    std::printf("1000 silent clients: the message served after %lld ms; peak threads %ld, peak resident memory %ld kB\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(served).count()),
                report.at("peak_threads"), report.at("vmhwm_kb"));
}

namespace {

// Another user (uid 65534) connects as fast as it can while the user's own messages go on.
class HostileLocalEventServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Switching to another uid needs root, so the test is skipped otherwise.
        if (geteuid() != 0)
            GTEST_SKIP() << "changing to another user needs root; this run is uid " << geteuid();
        // The probe traces to `log`, the file whose growth the test measures.
        probe = std::make_unique<ChildProcess>(std::vector<std::string> { EVENT_SERVER_PROBE_PATH, "--log", log.string() });
        const auto line = probe->ReadLine();
        ASSERT_TRUE(line && line->rfind("ready ", 0) == 0);
        port = std::stoi(line->substr(6));
    }

    trelvo::test::TempEnvironment env;
    // Initialised after `env`, whose root it uses, since members are built in the order they are
    // declared.
    std::filesystem::path log = env.root() / "Trelvoorbimenu.log";
    std::unique_ptr<ChildProcess> probe;
    int port = 0;
};

// A blocking connect to the loopback port; on failure the socket is closed and -1 returned.
int Connect(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in target {};
    target.sin_family = AF_INET;
    target.sin_port = htons(std::uint16_t(port));
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}

TEST_F(HostileLocalEventServer, AFloodFromAnotherUserLeavesTheLogAloneAndTheUsersOwnMessagesAnsweredAtOnce)
{
    constexpr auto kFlood = std::chrono::seconds(4);
    const auto logBefore = std::filesystem::file_size(log);
    int counted[2];
    // The pipe carries the child's connection count back to the test.
    ASSERT_EQ(pipe(counted), 0);
    // The fork runs on its own thread so that the test thread can send the user's messages during
    // the flood.
    auto flood = std::async(std::launch::async, [&] {
        const pid_t child = fork();
        if (child == 0) {
            // The alarm ends a child that hangs after 20 s, which the parent then sees as a
            // non-exit status.
            alarm(20);
            // The group is dropped before the user, since after setuid the process could no longer
            // change its group; 125 marks this step failing and becomes a skip.
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(125);
            long made = 0;
            const auto end = std::chrono::steady_clock::now() + kFlood;
            // Connects again and again and reads each connection to the server's end; only
            // connections that were made are counted.
            while (std::chrono::steady_clock::now() < end) {
                const int fd = Connect(port);
                if (fd < 0)
                    continue;
                char buffer[128];
                while (recv(fd, buffer, sizeof buffer, 0) > 0) {
                }
                close(fd);
                ++made;
            }
            _exit(write(counted[1], &made, sizeof made) == ssize_t(sizeof made) ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // The child's exit code, or -1 when it did not exit normally, for example after the alarm.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    });
    // The user's own messages meanwhile, each timed from connecting to the server's end of stream.
    std::vector<std::chrono::microseconds> answered;
    int sent = 0;
    // A 200 ms head start lets the flood begin first, and stopping 600 ms before its end keeps
    // every own message inside it.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto end = std::chrono::steady_clock::now() + kFlood - std::chrono::milliseconds(600);
    while (std::chrono::steady_clock::now() < end) {
        const auto start = std::chrono::steady_clock::now();
        const int fd = Connect(port);
        ASSERT_GE(fd, 0);
        const std::string message = "<update_cfg>Own" + std::to_string(sent) + "</update_cfg>";
        send(fd, message.data(), message.size(), MSG_NOSIGNAL);
        shutdown(fd, SHUT_WR);
        char buffer[128];
        while (recv(fd, buffer, sizeof buffer, 0) > 0) {
        }
        close(fd);
        answered.push_back(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start));
        ++sent;
        // The pause paces the user's messages, so the loop sends them for a while instead of
        // racing the flood.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const int status = flood.get();
    if (status == 125)
        GTEST_SKIP() << "setuid(65534) failed in the child";
    ASSERT_EQ(status, 0);
    long refused = 0;
    ASSERT_EQ(read(counted[0], &refused, sizeof refused), ssize_t(sizeof refused));
    close(counted[0]);
    close(counted[1]);

    std::sort(answered.begin(), answered.end());
    // The median of the sorted times: with 60 answers it is element 30.
    const std::chrono::microseconds typical = answered.empty() ? std::chrono::microseconds(0) : answered[answered.size() / 2];
    const std::chrono::microseconds slowest = answered.empty() ? std::chrono::microseconds(0) : answered.back();
    const auto grown = std::filesystem::file_size(log) - logBefore;
    std::printf("flood from uid 65534: %ld connections in %lld s; log grew by %llu bytes (bound %d bytes); "
                "%d own messages, answered in %.1f ms (the median), the slowest in %.1f ms\n",
                refused, static_cast<long long>(kFlood.count()), static_cast<unsigned long long>(grown),
                8 * 1024 * 1024, sent, typical.count() / 1000.0, slowest.count() / 1000.0);
    // More than 1000 connections in 4 s shows that the flood really ran.
    EXPECT_GT(refused, 1000);
    // The log may grow only a little, however many connections were refused; the 8 MiB figure is
    // only printed.
    EXPECT_LT(grown, 4096u);
    EXPECT_GT(sent, 20);
    // At once while flooded; a starved machine may hold back one message, not the run of them.
    EXPECT_LT(typical, std::chrono::milliseconds(100));
    EXPECT_LT(slowest, std::chrono::seconds(1));
    // The refusals were said in one counted line.
    std::ifstream in(log);
    // Counts the lines that report refusals from other users.
    int refusalLines = 0;
    for (std::string line; std::getline(in, line);)
        refusalLines += line.find("from other users in the last minute") != std::string::npos;
    EXPECT_EQ(refusalLines, 1);
}
