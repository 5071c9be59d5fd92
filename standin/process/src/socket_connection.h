#pragma once
// One accepted connection: reads and dispatches frames on its loop, queues what it sends, and
// keeps what it holds within the listener's limits.

#include "process_socket_server.h"

#include <atomic>
#include <deque>
#include <vector>

namespace standin {

// Unfinished frames read, over all connections of a listener. Beyond it the connections whose
// frames started earliest are closed: a sender that stalls is the one that pays.
inline constexpr std::size_t kMaxHeldInput = 16u << 20;
// Frames waiting for a peer that does not read: two maximal frames per connection, and over all
// connections of a listener (beyond it the connections holding most are closed).
inline constexpr std::size_t kMaxQueuedOutput = 2 * (kFrameHeaderSize + kMaxFramePayload);
inline constexpr std::size_t kMaxHeldOutput = 16u << 20;

class SocketConnection final : public Connection {
public:
    SocketConnection(int fd, pid_t peer, RunLoop& loop, std::weak_ptr<Connections> owner);
    ~SocketConnection() override;

    void Start();
    bool Send(const Frame& frame) override;
    pid_t peer_pid() const override { return m_peer; }
    void OnClose(std::function<void()> callback) override { m_on_close.push_back(std::move(callback)); }
    void Close() override;

private:
    void Readable();
    // Hands complete frames to their handlers (`finished` when any was complete); false when the
    // stream is malformed.
    bool DispatchFrames(bool& finished);
    void AccountInput(bool frame_finished);
    void Writable();
    // Writes what the socket takes now; false when the write failed. Holds m_write_mutex.
    bool FlushLocked();
    // Forgets the queue; returns the bytes it held. Holds m_write_mutex.
    std::size_t DropOutputLocked();
    // Updates the listener's output total by what the queue gained or lost; closes connections
    // holding most while the total is over its limit.
    void AccountOutput(std::ptrdiff_t change);
    // Ends a connection from any thread: the peer sees the end now, the loop closes it.
    void Break();

    int m_fd;
    pid_t m_peer;
    RunLoop& m_loop;
    std::weak_ptr<Connections> m_owner;
    RunLoop::Id m_source = 0;
    std::atomic<bool> m_closed { false };
    std::vector<std::function<void()>> m_on_close;

    FrameReader m_reader;
    std::size_t m_held_input = 0;
    std::uint64_t m_input_since = 0;

    std::mutex m_write_mutex;
    std::deque<Bytes> m_queue;
    std::size_t m_front_sent = 0;
    std::size_t m_queued = 0;
    RunLoop::Id m_write_source = 0;
    std::atomic<bool> m_broken { false };

    friend std::vector<std::shared_ptr<SocketConnection>> StalledSenders(Connections& owner);
    friend std::vector<std::shared_ptr<SocketConnection>> SlowReaders(Connections& owner);
};

}
