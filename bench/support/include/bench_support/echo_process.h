#pragma once
// A baseline peer in another process: a child that listens on a Unix stream socket and echoes what
// each of its connections sends until the connection closes. A round trip either over one kept connection
// or over a new connection each time (connect, request, reply, close). Or a record sent one way, as a
// device helper sends one: asked for over a new connection, the child stamps its monotonic clock into
// a record, writes it on the kept connection and only then answers the asker; the record's time is
// from that stamp to its arrival here, so it counts the one wake-up of this process a helper's record
// costs, and the asking, like a helper's control command, stays outside.

#include "bench_support/paired.h"
#include "testsupport/latency.h"

#include <csignal>
#include <cstdint>
#include <ctime>
#include <poll.h>
#include <cstddef>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace bench_support {

class EchoProcess {
public:
    EchoProcess()
    {
        // An abstract address: nothing to remove afterwards.
        const std::string name = "trelvo-bench-echo-" + std::to_string(getpid());
        m_address.sun_family = AF_UNIX;
        name.copy(m_address.sun_path + 1, sizeof m_address.sun_path - 2);
        m_addressLength = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&m_address), m_addressLength) != 0
            || listen(listener, SOMAXCONN) != 0) {
            if (listener >= 0)
                close(listener);
            return;
        }
        m_child = fork();
        if (m_child == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            Serve(listener);
        }
        close(listener);
        if (m_child > 0)
            m_kept = Connect();
    }
    ~EchoProcess()
    {
        if (m_kept >= 0)
            close(m_kept);
        if (m_child > 0) {
            kill(m_child, SIGKILL);
            waitpid(m_child, nullptr, 0);
        }
    }
    EchoProcess(const EchoProcess&) = delete;
    EchoProcess& operator=(const EchoProcess&) = delete;

    bool running() const { return m_kept >= 0; }

    // `size` bytes there and back over the kept connection.
    Sample RoundTrip(std::size_t size)
    {
        m_message.resize(size);
        return Timed([&] { return Exchange(m_kept); }, "the echo failed");
    }

    // The same over a new connection, closed afterwards.
    Sample ConnectedRoundTrip(std::size_t size)
    {
        m_message.resize(size);
        return Timed([&] {
            const int fd = Connect();
            const bool ok = fd >= 0 && Exchange(fd);
            if (fd >= 0)
                close(fd);
            return ok;
        }, "the echo failed");
    }

    // Asks, over a new connection, for a record of `size` bytes on the kept one; returns once the
    // child has answered (the record sent before).
    bool AskForRecord(std::size_t size)
    {
        if (size < kStampSize || size > kLargestRecord)
            return false;
        m_message.assign(kAskSize, 0);
        m_message[0] = kAsk;
        for (std::size_t i = 0; i < 4; ++i)
            m_message[1 + i] = char(size >> (8 * i));
        const int fd = Connect();
        const bool ok = fd >= 0 && Exchange(fd);
        if (fd >= 0)
            close(fd);
        return ok;
    }

    // Waits in poll for the asked-for record and reads it: from the child's stamp to the record read.
    // May run on another thread than the asking one.
    Sample RecordArrival(std::size_t size, int timeout_ms = 5000)
    {
        pollfd kept { m_kept, POLLIN, 0 };
        if (poll(&kept, 1, timeout_ms) != 1)
            return { 0, "no record arrived" };
        m_record.resize(size);
        for (std::size_t done = 0; done < m_record.size();) {
            const ssize_t got = read(m_kept, m_record.data() + done, m_record.size() - done);
            if (got <= 0)
                return { 0, "the record failed" };
            done += std::size_t(got);
        }
        const std::uint64_t now = trelvo::test::MonotonicNanoseconds();
        std::uint64_t sent = 0;
        for (std::size_t i = 0; i < kStampSize; ++i)
            sent |= std::uint64_t(std::uint8_t(m_record[i])) << (8 * i);
        return { double(now - sent) / 1000.0 };
    }

private:
    static constexpr char kAsk = '\xA5';
    static constexpr std::size_t kAskSize = 5;
    static constexpr std::size_t kStampSize = 8;
    static constexpr std::size_t kLargestRecord = 4096;

    // Only system calls here: the child of a process with threads. The first connection is the kept
    // one, where asked-for records go.
    [[noreturn]] static void Serve(int listener)
    {
        constexpr nfds_t kMost = 16;
        pollfd watched[kMost] = { { listener, POLLIN, 0 } };
        nfds_t count = 1;
        int kept = -1;
        char buffer[kLargestRecord];
        char record[kLargestRecord] = {};
        for (;;) {
            if (poll(watched, count, -1) < 0)
                continue;
            for (nfds_t i = count; i-- > 1;) {
                if (!watched[i].revents)
                    continue;
                const ssize_t got = read(watched[i].fd, buffer, sizeof buffer);
                if (got == ssize_t(kAskSize) && buffer[0] == kAsk && kept >= 0)
                    SendRecord(kept, record, buffer);
                if (got <= 0 || write(watched[i].fd, buffer, std::size_t(got)) != got) {
                    close(watched[i].fd);
                    watched[i] = watched[--count];
                }
            }
            if (watched[0].revents && count < kMost) {
                const int connection = accept(listener, nullptr, nullptr);
                if (connection >= 0) {
                    if (kept < 0)
                        kept = connection;
                    watched[count++] = { connection, POLLIN, 0 };
                }
            }
        }
    }

    static void SendRecord(int kept, char* record, const char* ask)
    {
        std::size_t size = 0;
        for (std::size_t i = 0; i < 4; ++i)
            size |= std::size_t(std::uint8_t(ask[1 + i])) << (8 * i);
        if (size < kStampSize || size > kLargestRecord)
            return;
        timespec now {};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const std::uint64_t stamp = std::uint64_t(now.tv_sec) * 1000000000u + std::uint64_t(now.tv_nsec);
        for (std::size_t i = 0; i < kStampSize; ++i)
            record[i] = char(stamp >> (8 * i));
        // A short write leaves the asker waiting, and it reports no record.
        [[maybe_unused]] const ssize_t sent = write(kept, record, size);
    }

    int Connect() const
    {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&m_address), m_addressLength) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }

    bool Exchange(int fd)
    {
        if (write(fd, m_message.data(), m_message.size()) != ssize_t(m_message.size()))
            return false;
        for (std::size_t done = 0; done < m_message.size();) {
            const ssize_t got = read(fd, m_message.data() + done, m_message.size() - done);
            if (got <= 0)
                return false;
            done += std::size_t(got);
        }
        return true;
    }

    sockaddr_un m_address {};
    socklen_t m_addressLength = 0;
    pid_t m_child = -1;
    int m_kept = -1;
    std::vector<char> m_message;
    std::vector<char> m_record;
};

}
