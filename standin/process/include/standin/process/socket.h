#pragma once
// Messages over the processes' Unix-domain sockets. A frame is a four-character kind, a 32-bit
// length and that many bytes, all big-endian. Each kind has one handler in the receiving process;
// services add their kinds with RegisterMessageKind without touching each other.

#include "standin/core.h"

#include <functional>
#include <memory>
#include <optional>
#include <sys/types.h>
#include <vector>

namespace standin {

using Bytes = std::vector<UInt8>;

struct Frame {
    FourCharCode kind = 0;
    Bytes payload;
};

inline constexpr std::size_t kFrameHeaderSize = 8;
inline constexpr std::size_t kMaxFramePayload = 1 << 20;

Bytes EncodeFrame(const Frame& frame);

// Frames arriving in pieces. Complete frames are taken from an offset and the rest is moved to the
// front once per Compact, so a burst of small frames costs time linear in its size.
class FrameReader {
public:
    void Append(const UInt8* bytes, std::size_t size);
    // The next complete frame; nullopt while incomplete. Throws std::length_error for a frame
    // longer than kMaxFramePayload.
    std::optional<Frame> Next();
    // Drops the frames taken, and the memory of a large buffer once nothing is left in it.
    void Compact();
    // Bytes of an unfinished frame held (at most one frame's worth after Next returned nullopt).
    std::size_t pending() const { return m_buffer.size() - m_offset; }

private:
    Bytes m_buffer;
    std::size_t m_offset = 0;
};

// One accepted connection on the process socket, serviced by the loop that accepted it. A peer
// that stops reading never blocks the loop: its replies wait in a bounded queue, and a
// connection whose queue overflows or whose write fails is closed (on the loop).
class Connection : public std::enable_shared_from_this<Connection> {
public:
    virtual ~Connection() = default;
    // Queues a whole frame for the peer; false when the connection is closed or closing.
    virtual bool Send(const Frame& frame) = 0;
    virtual pid_t peer_pid() const = 0;
    // Called once, on the loop, when the peer closes or the connection is dropped.
    virtual void OnClose(std::function<void()> callback) = 0;
    virtual void Close() = 0;
};

using MessageHandler = std::function<void(Connection& connection, Frame frame)>;
// Installs the handler for frames of `kind` arriving at this process's socket (replacing any).
void RegisterMessageKind(FourCharCode kind, MessageHandler handler);
void UnregisterMessageKind(FourCharCode kind);

// A client connection to another registered process's socket.
class ProcessChannel {
public:
    // Connects to the socket the runtime folder names for the registered process `pid`; nullptr
    // when it is not running, not registered, or the listener is not that process of this user.
    static std::unique_ptr<ProcessChannel> Open(pid_t pid);
    ~ProcessChannel();
    ProcessChannel(const ProcessChannel&) = delete;
    ProcessChannel& operator=(const ProcessChannel&) = delete;

    bool Send(const Frame& frame);
    // Waits until the deadline on Clock time (nullopt: forever) for the next frame; nullopt on
    // time-out, close or a malformed frame.
    std::optional<Frame> Receive(std::optional<double> deadline);
    // Reads whatever frames are already buffered or readable without waiting.
    std::optional<Frame> TryReceive();
    // The next frame among those already read, without a system call.
    std::optional<Frame> Buffered();
    // Whether the peer has closed the connection (seen by a receive).
    bool closed() const { return m_closed; }
    // Whether the peer announced a frame over kMaxFramePayload (nothing more is read then).
    bool oversized() const { return m_oversized; }
    int fd() const { return m_fd; }

private:
    explicit ProcessChannel(int fd) : m_fd(fd) { }
    // Reads what is there (false when nothing came); at the end of the stream the channel is closed.
    bool ReadSome(int flags);

    int m_fd;
    FrameReader m_reader;
    bool m_closed = false;
    bool m_oversized = false;
};

// Byte helpers for building payloads field by field.
void PutU16(Bytes& out, UInt16 value);
void PutU32(Bytes& out, UInt32 value);
UInt16 GetU16(const UInt8* p);
UInt32 GetU32(const UInt8* p);

}
