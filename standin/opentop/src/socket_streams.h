#pragma once
// The streams of a connected socket; each keeps its socket alive.

#include "standin/opentop/socket.h"

namespace ot::net {

class SocketInputStream : public io::InputStream {
public:
    explicit SocketInputStream(RefPtr<Socket> socket) : m_socket(std::move(socket)) { }
    long read(io::Byte* buffer, std::size_t length) override { return m_socket->receive(buffer, length); }

private:
    RefPtr<Socket> m_socket;
};

class SocketOutputStream : public io::OutputStream {
public:
    explicit SocketOutputStream(RefPtr<Socket> socket) : m_socket(std::move(socket)) { }
    void write(const io::Byte* data, std::size_t length) override { m_socket->send(data, length); }
    // The end of this side's data, not the end of the connection.
    void close() override { m_socket->shutdownOutput(); }

private:
    RefPtr<Socket> m_socket;
};

}
