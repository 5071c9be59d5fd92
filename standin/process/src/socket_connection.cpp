/*
 * Runs one accepted connection. Readable reads up to sixteen chunks per wake-up, passes each
 * complete frame to its kind's handler, and reports unfinished input to the listener's totals.
 * Send queues encoded frames and flushes them, watching for POLLOUT while bytes remain. Break
 * drops the queue, shuts the socket and posts Close to the loop. Close flushes once more, runs
 * OnClose callbacks and leaves the listener's table. Locks are taken owner mutex first, then
 * m_write_mutex, so queue changes are counted only after m_write_mutex is released.
 */
#include "socket_connection.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <utility>
#include <sys/socket.h>
#include <unistd.h>

namespace standin {

namespace {

// The read buffer lives on the stack, 64 KiB per call.
constexpr std::size_t kReadChunk = 64 * 1024;
// Reads per wake-up, so one busy peer does not hold up the others.
constexpr int kReadsPerWake = 16;

}

// The senders whose unfinished frames started earliest, as many as bring the total under the limit.
std::vector<std::shared_ptr<SocketConnection>> StalledSenders(Connections& owner)
{
    // Caller holds owner.mutex.
    std::vector<std::shared_ptr<SocketConnection>> holding;
    for (const auto& [key, connection] : owner.open)
        if (connection->m_held_input > 0)
            holding.push_back(connection);
    std::sort(holding.begin(), holding.end(),
              [](const auto& a, const auto& b) { return a->m_input_since < b->m_input_since; });
    std::size_t total = owner.held_input;
    std::size_t count = 0;
    // Example with limit L: total L+5 MiB, A started first holding 3 MiB, then B holding 4 MiB.
    // After A the total is L+2, still over, so B goes too.
    while (count < holding.size() && total > kMaxHeldInput)
        total -= holding[count++]->m_held_input;
    holding.resize(count);
    return holding;
}

// The connections with the most output waiting, as many as bring the total under the limit.
std::vector<std::shared_ptr<SocketConnection>> SlowReaders(Connections& owner)
{
    std::vector<std::pair<std::size_t, std::shared_ptr<SocketConnection>>> holding;
    for (const auto& [key, connection] : owner.open) {
        // Taken while the caller holds owner.mutex, in the same order as everywhere else.
        std::lock_guard lock(connection->m_write_mutex);
        if (connection->m_queued > 0 && !connection->m_broken)
            holding.emplace_back(connection->m_queued, connection);
    }
    // Largest queues first, so the fewest connections are broken.
    std::sort(holding.begin(), holding.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::shared_ptr<SocketConnection>> chosen;
    std::size_t total = owner.held_output;
    for (auto& [queued, connection] : holding) {
        if (total <= kMaxHeldOutput)
            break;
        total -= queued;
        chosen.push_back(connection);
    }
    return chosen;
}

SocketConnection::SocketConnection(int fd, pid_t peer, RunLoop& loop, std::weak_ptr<Connections> owner)
    : m_fd(fd)
    , m_peer(peer)
    , m_loop(loop)
    , m_owner(std::move(owner))
{
}

SocketConnection::~SocketConnection()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void SocketConnection::Start()
{
    // The loop keeps only a weak pointer, so a pending event does not keep a closed connection
    // alive.
    std::weak_ptr<SocketConnection> weak = std::static_pointer_cast<SocketConnection>(shared_from_this());
    m_source = m_loop.AddFd(m_fd, POLLIN, [weak](short) {
        if (auto self = weak.lock())
            self->Readable();
    });
}

bool SocketConnection::Send(const Frame& frame)
{
    // Checked once cheaply, then again under the lock, because Break can set it from another
    // thread.
    if (m_broken)
        return false;
    Bytes bytes = EncodeFrame(frame);
    std::ptrdiff_t change = 0;
    bool failed = false;
    {
        std::lock_guard lock(m_write_mutex);
        if (m_broken)
            return false;
        // Over the per-connection cap, the frame is not queued and the connection is broken.
        if (m_queued + bytes.size() > kMaxQueuedOutput) {
            failed = true;
        } else {
            const std::size_t before = m_queued;
            m_queued += bytes.size();
            m_queue.push_back(std::move(bytes));
            failed = !FlushLocked();
            // The net change can be negative when the flush also sends bytes queued earlier.
            change = std::ptrdiff_t(m_queued) - std::ptrdiff_t(before);
        }
    }
    // Counted after releasing m_write_mutex, because AccountOutput takes the owner mutex and
    // SlowReaders then takes write mutexes.
    if (change)
        AccountOutput(change);
    if (failed)
        Break();
    return !failed;
}

void SocketConnection::Close()
{
    // Only the first call goes on.
    if (m_closed.exchange(true))
        return;
    // Leaving the owner's table may drop the last other reference.
    auto keep = shared_from_this();
    m_loop.RemoveFd(m_source);
    std::size_t released = 0;
    {
        std::lock_guard lock(m_write_mutex);
        // Read before DropOutputLocked zeroes m_queued, so the listener total is reduced by what
        // this connection had counted.
        released = m_queued;
        if (!m_broken)
            FlushLocked(); // a last chance for what is queued, without waiting
        m_broken = true;
        DropOutputLocked();
    }
    ::shutdown(m_fd, SHUT_RDWR);
    // A throwing callback is ignored so the remaining callbacks and the cleanup still run.
    for (auto& callback : m_on_close) {
        try {
            callback();
        } catch (...) {
        }
    }
    m_on_close.clear();
    if (auto owner = m_owner.lock()) {
        std::lock_guard lock(owner->mutex);
        owner->open.erase(this);
        owner->held_input -= m_held_input;
        owner->held_output -= released;
        m_held_input = 0;
    }
}

void SocketConnection::Readable()
{
    auto keep = shared_from_this();
    // EINTR retries also use up one of these reads.
    for (int i = 0; i < kReadsPerWake; ++i) {
        if (m_closed)
            return;
        UInt8 chunk[kReadChunk];
        ssize_t n = ::read(m_fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        bool finished = false;
        if (n > 0) {
            m_reader.Append(chunk, std::size_t(n));
            // A malformed stream sets n to 0 so it takes the same path as end of stream.
            if (!DispatchFrames(finished))
                n = 0;
        }
        if (n <= 0) { // the peer ended, or its stream is malformed
            Close();
            return;
        }
        if (!m_closed)
            AccountInput(finished);
        // A short read means the socket is drained for now.
        if (std::size_t(n) < sizeof chunk)
            return;
    }
}

bool SocketConnection::DispatchFrames(bool& finished)
{
    try {
        // A handler may close the connection, which ends dispatch.
        while (!m_closed) {
            auto frame = m_reader.Next();
            if (!frame)
                break;
            finished = true;
            if (auto handler = HandlerFor(frame->kind))
                (*handler)(*this, std::move(*frame));
        }
    } catch (const std::exception&) {
        return false; // a malformed stream or a failing handler ends the connection
    }
    // Runs only after dispatch succeeds.
    m_reader.Compact();
    return true;
}

void SocketConnection::AccountInput(bool frame_finished)
{
    const std::size_t now = m_reader.pending();
    std::vector<std::shared_ptr<SocketConnection>> stalled;
    if (auto owner = m_owner.lock()) {
        std::lock_guard lock(owner->mutex);
        // A new unfinished frame starts its clock when nothing was held before, or when a frame
        // just finished so the leftover belongs to the next one.
        if (now > 0 && (m_held_input == 0 || frame_finished))
            m_input_since = ++owner->frames_started;
        // Replaces this connection's old share of the total with its current one.
        owner->held_input = owner->held_input - m_held_input + now;
        m_held_input = now;
        if (owner->held_input > kMaxHeldInput)
            stalled = StalledSenders(*owner);
    }
    // Closed outside the lock because Close takes the owner mutex itself; this connection may be
    // among them.
    for (auto& connection : stalled)
        connection->Close();
}

void SocketConnection::Writable()
{
    auto keep = shared_from_this();
    std::ptrdiff_t change = 0;
    bool ok = true;
    {
        std::lock_guard lock(m_write_mutex);
        const std::size_t before = m_queued;
        // Once broken, the queue is not touched again.
        ok = m_broken || FlushLocked();
        change = std::ptrdiff_t(m_queued) - std::ptrdiff_t(before);
    }
    if (change)
        AccountOutput(change);
    if (!ok)
        Break();
}

bool SocketConnection::FlushLocked()
{
    while (!m_queue.empty()) {
        const Bytes& front = m_queue.front();
        // MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE. m_front_sent lets a
        // frame that went out in part resume where it stopped.
        ssize_t n = ::send(m_fd, front.data() + m_front_sent, front.size() - m_front_sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // A zero-byte send counts as failure as well.
        if (n <= 0)
            return false;
        m_front_sent += std::size_t(n);
        m_queued -= std::size_t(n);
        if (m_front_sent == front.size()) {
            m_queue.pop_front();
            m_front_sent = 0;
        }
    }
    // POLLOUT is watched only while bytes remain, so an idle connection is not woken for every
    // writable event.
    if (!m_queue.empty() && !m_write_source) {
        std::weak_ptr<Connection> weak = weak_from_this();
        m_write_source = m_loop.AddFd(m_fd, POLLOUT, [weak](short) {
            if (auto self = weak.lock())
                static_cast<SocketConnection&>(*self).Writable();
        });
    } else if (m_queue.empty() && m_write_source) {
        m_loop.RemoveFd(m_write_source);
        m_write_source = 0;
    }
    return true;
}

std::size_t SocketConnection::DropOutputLocked()
{
    if (m_write_source)
        m_loop.RemoveFd(m_write_source);
    m_write_source = 0;
    m_queue.clear();
    m_front_sent = 0;
    return std::exchange(m_queued, 0);
}

void SocketConnection::AccountOutput(std::ptrdiff_t change)
{
    std::vector<std::shared_ptr<SocketConnection>> slow;
    if (auto owner = m_owner.lock()) {
        std::lock_guard lock(owner->mutex);
        // Signed arithmetic, so a negative change lowers the total.
        owner->held_output = std::size_t(std::ptrdiff_t(owner->held_output) + change);
        // Only growth triggers breaking; a shrinking total never does.
        if (change > 0 && owner->held_output > kMaxHeldOutput)
            slow = SlowReaders(*owner);
    }
    for (auto& connection : slow)
        connection->Break();
}

void SocketConnection::Break()
{
    // Only the first call goes on.
    if (m_broken.exchange(true))
        return;
    std::size_t dropped = 0;
    {
        std::lock_guard lock(m_write_mutex);
        dropped = DropOutputLocked();
    }
    if (dropped)
        AccountOutput(-std::ptrdiff_t(dropped));
    // A frame may have gone out in part: nothing after it could be read correctly.
    ::shutdown(m_fd, SHUT_RDWR);
    std::weak_ptr<Connection> weak = weak_from_this();
    // Close runs on the loop thread, since Break may be called from any thread.
    m_loop.Post([weak] {
        if (auto self = weak.lock())
            self->Close();
    });
}

}
