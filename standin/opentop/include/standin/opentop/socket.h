#pragma once
// TCP sockets over IPv4, made by the default factories. Time-outs are in milliseconds, 0 for none.
// Accept and read time-outs throw InterruptedIOException; a connect time-out throws
// net::SocketTimeoutException; other failures throw net::SocketException.

#include "standin/opentop/ref.h"
#include "standin/opentop/streams.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace ot::net {

class InetAddress {
public:
    // "localhost" is 127.0.0.1; a dotted IPv4 number is taken as it is; anything else throws
    // UnknownHostException.
    static InetAddress GetByName(const std::string& host);
    static InetAddress Loopback() { return InetAddress(0x7F000001u); }
    explicit InetAddress(std::uint32_t hostOrder = 0) : m_address(hostOrder) { }

    std::uint32_t hostOrder() const { return m_address; }
    std::string getHostAddress() const;
    bool operator==(const InetAddress&) const = default;

private:
    std::uint32_t m_address;
};

class Socket : public ManagedObject {
public:
    Socket() = default;
    // Takes ownership of a connected descriptor.
    explicit Socket(int connectedFd);
    ~Socket() override;

    void connect(const InetAddress& address, int port, std::size_t timeoutMS);
    void setSoTimeout(std::size_t timeoutMS) { m_timeout = timeoutMS; }
    std::size_t getSoTimeout() const { return m_timeout; }

    RefPtr<io::InputStream> getInputStream();
    RefPtr<io::OutputStream> getOutputStream();
    // Ends this side's data; the peer reads the end of the stream.
    void shutdownOutput();
    // Ends both directions; callable from another thread while one waits on the socket, whose
    // read then sees the end of the stream. The descriptor stays open until close.
    void shutdown();
    void close();
    bool isClosed() const { return m_fd < 0; }

    InetAddress getInetAddress() const { return m_remote; }
    int getPort() const { return m_remotePort; }
    InetAddress getLocalAddress() const { return m_local; }
    int getLocalPort() const { return m_localPort; }

    // Used by the socket's streams.
    long receive(io::Byte* buffer, std::size_t length);
    void send(const io::Byte* data, std::size_t length);

private:
    void learnAddresses();
    int connectedFd() const;

    int m_fd = -1;
    std::size_t m_timeout = 0;
    InetAddress m_local, m_remote;
    int m_localPort = 0, m_remotePort = 0;
};

class ServerSocket : public ManagedObject {
public:
    ~ServerSocket() override;

    void setReuseAddress(bool on);
    // Listens on `port` of `address` (the IPv4 loopback when null); port 0 picks a free port.
    void bind(int port, int backlog = 0, const InetAddress* address = nullptr);
    void setSoTimeout(std::size_t timeoutMS) { m_timeout = timeoutMS; }
    std::size_t getSoTimeout() const { return m_timeout; }
    int getLocalPort() const { return m_port; }

    // Waits for a connection; throws InterruptedIOException when the time-out passes and
    // SocketException once the socket is shut down or closed.
    RefPtr<Socket> accept();
    // Wakes a thread waiting in accept and stops listening; the descriptor stays until close.
    // Callable from any thread.
    void shutdown();
    // Releases the descriptor. Only once no other thread can be inside accept.
    void close();

private:
    int descriptor();

    std::atomic<int> m_fd { -1 };
    std::atomic<bool> m_shutDown { false };
    bool m_reuseAddress = false;
    std::size_t m_timeout = 0;
    int m_port = 0;
};

class SocketFactory {
public:
    virtual ~SocketFactory() = default;
    static SocketFactory* GetDefault();
    virtual RefPtr<Socket> createSocket();
};

class ServerSocketFactory {
public:
    virtual ~ServerSocketFactory() = default;
    static ServerSocketFactory* GetDefault();
    virtual RefPtr<ServerSocket> createServerSocket();
};

}
