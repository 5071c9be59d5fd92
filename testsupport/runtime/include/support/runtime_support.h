#pragma once
// Helpers of the runtime tests: port preferences in the temporary HOME, a recording dispatcher, the
// trace log, an event server on its own thread, plain loopback clients and a client of another user.

#include "DeviceEventManager.h"
#include "testsupport/temp_environment.h"

#include <standin/opentop/socket.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace runtime_test {

// Writes the integer preference "Port <defaultPort>" = port into `appId`'s preferences file.
void WritePortPreference(const trelvo::test::TempEnvironment& env, const std::string& appId, int defaultPort,
                         long long port);

class RecordingDispatcher {
public:
    void processSocketCommand(char* message);
    // Waits up to `seconds` until `count` messages have arrived; the messages then.
    std::vector<std::string> WaitFor(std::size_t count, double seconds = 5.0);
    std::vector<std::string> Messages();
    std::vector<std::thread::id> Threads();
    // Runs at the start of each dispatch, on its thread (set before the server starts).
    std::function<void()> onDispatch;

private:
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<std::string> m_messages;
    std::vector<std::thread::id> m_threads;
};

// The core's trace log in the temporary folder, at level 60, for one test.
class TraceLog {
public:
    explicit TraceLog(const std::filesystem::path& file);
    ~TraceLog();
    std::vector<std::string> Lines() const;
    // Whether a line at `level` holds `text`.
    bool Has(short level, const std::string& text) const;

private:
    std::filesystem::path m_file;
};

// An event server on a bound loopback port (0: a free one), started on its own thread.
class EventServer {
public:
    EventServer(RecordingDispatcher& app, int port = 0);
    // A server on a socket bound already (connections may wait in its queue).
    EventServer(RecordingDispatcher& app, ot::RefPtr<ot::net::ServerSocket> bound);
    ~EventServer();
    int port() const { return m_port; }
    // stop, join, then the wait for open connections; how long that took.
    std::chrono::milliseconds Stop();

private:
    ot::RefPtr<qvx::DeviceEventManager> m_manager;
    int m_port = 0;
    bool m_stopped = false;
};

struct Exchange {
    std::string received;
    bool ended = false; // the server ended its stream
    std::chrono::milliseconds elapsed { 0 };
};

// Connects to 127.0.0.1:port, writes `message`, ends the sending direction unless told not to, and
// reads until the server's end of stream or `seconds` pass.
Exchange Converse(int port, const std::string& message, bool endSending = true, double seconds = 5.0);

// A loopback port that was free a moment ago, below the ephemeral range.
int FreePort();
// The same, from [low, high], for a test that needs a port of its own range.
int FreePort(int low, int high);

// Runs `body` in a child process under uid 65534; its exit status, or nullopt when this process
// cannot change users (not root), with the reason in `why`. The body uses system calls only.
std::optional<int> RunAsOtherUser(const std::function<int()>& body, std::string& why);

// The address of 127.0.0.1:port.
sockaddr_in Loopback(int port);

// Plain system-call clients, usable in such a child: a connected descriptor (-1 on failure), and
// the number of bytes read until the end of the stream (-1 when it did not end within 5 s). A
// `receiveBuffer` above 0 sets the connection's receive buffer, in bytes.
int RawConnect(int port, int receiveBuffer = 0);
// A descriptor bound to 127.0.0.1:port, not listening (so connections are refused); -1 when taken.
int RawBind(int port);
int RawReadToEnd(int fd);

// A command exchange: writes `request` on a connected descriptor and reads one reply (empty when
// none comes within 5 s or the stream ends).
std::string RawExchange(int fd, const std::string& request);
// The same on a new connection to 127.0.0.1:port, closed afterwards.
std::string RawRequest(int port, const std::string& request);

// Runs `send` while a listener of uid 65534 waits on 127.0.0.1:port; the bytes its first connection
// carried. nullopt (with the reason in `why`) when there is no other user to be had.
std::optional<int> BytesReachingAnotherUsersListener(int port, const std::function<void()>& send, std::string& why);

}
