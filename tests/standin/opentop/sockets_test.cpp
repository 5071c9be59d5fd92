// Loopback sockets: time-outs as the library's exceptions, half-closing, addresses, and waking a
// waiting accept.

#include <standin/opentop.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Binds to port 0 so that any free port is taken; the chosen port is read back with getLocalPort.
// The timeout bounds each accept.
ot::RefPtr<ot::net::ServerSocket> Listen(std::size_t timeoutMS)
{
    auto server = ot::net::ServerSocketFactory::GetDefault()->createServerSocket();
    server->setReuseAddress(true);
    server->bind(0);
    server->setSoTimeout(timeoutMS);
    return server;
}

ot::RefPtr<ot::net::Socket> Connect(int port)
{
    auto socket = ot::net::SocketFactory::GetDefault()->createSocket();
    // Connects with a 1000 ms limit; failures surface as exceptions.
    socket->connect(ot::net::InetAddress::GetByName("localhost"), port, 1000);
    return socket;
}

std::string ReadToEnd(ot::io::InputStream& input)
{
    std::string text;
    ot::io::Byte buffer[64];
    // Reads in 64-byte pieces until EndOfFile, appending only as many bytes as each read returns.
    for (long got; (got = input.read(buffer, sizeof buffer)) != ot::io::InputStream::EndOfFile;)
        text.append(reinterpret_cast<char*>(buffer), std::size_t(got));
    return text;
}

}

TEST(Sockets, AHalfClosedConnectionCarriesBothWaysAndKnowsItsEnds)
{
    auto server = Listen(2000);
    auto client = Connect(server->getLocalPort());
    auto accepted = server->accept();
    // The accepted socket shares the listening port, and each side's peer port is the other side's
    // local port.
    EXPECT_EQ(accepted->getLocalPort(), server->getLocalPort());
    EXPECT_EQ(accepted->getPort(), client->getLocalPort());
    EXPECT_EQ(client->getPort(), server->getLocalPort());
    EXPECT_EQ(accepted->getInetAddress().getHostAddress(), "127.0.0.1");

    auto out = client->getOutputStream();
    out->write(reinterpret_cast<const ot::io::Byte*>("hello"), 5);
    out->close(); // the end of the client's data, the connection stays
    // Reading to the end works only because closing the client's output ended its data.
    EXPECT_EQ(ReadToEnd(*accepted->getInputStream()), "hello");
    ot::io::OutputStreamWriter writer(accepted->getOutputStream());
    writer.write("back");
    // Closing the writer ends the server's data, so the client's read to the end can return.
    writer.close();
    EXPECT_EQ(ReadToEnd(*client->getInputStream()), "back");
}

TEST(Sockets, TimeOutsAndRefusalsAreTheLibrarysExceptions)
{
    auto server = Listen(150);
    const auto start = Clock::now();
    EXPECT_THROW(server->accept(), ot::InterruptedIOException);
    // The accept must wait for about the 150 ms timeout; the 140 ms check leaves room for clock
    // rounding.
    EXPECT_GE(Clock::now() - start, 140ms);

    auto client = Connect(server->getLocalPort());
    auto accepted = server->accept();
    accepted->setSoTimeout(100);
    ot::io::Byte byte;
    try {
        accepted->getInputStream()->read(&byte, 1);
        ADD_FAILURE() << "read returned";
    } catch (const ot::InterruptedIOException& error) {
        // A read that outlasts the socket timeout throws with this exact text.
        EXPECT_EQ(error.toString(), "InterruptedIOException: Read timed out");
    }

    const int port = server->getLocalPort();
    // After close, a connect to the same port is refused.
    server->close();
    try {
        Connect(port);
        ADD_FAILURE() << "connected";
    } catch (const ot::net::SocketException& error) {
        EXPECT_EQ(error.getMessage(), "connect: Connection refused");
        EXPECT_EQ(error.getExceptionType(), "SocketException");
        EXPECT_EQ(error.getDescription(), "a socket operation failed");
    }
    // The numeric loopback literal equals Loopback, while example.com and the IPv6 literal both
    // throw UnknownHostException.
    EXPECT_EQ(ot::net::InetAddress::GetByName("127.0.0.1"), ot::net::InetAddress::Loopback());
    EXPECT_THROW(ot::net::InetAddress::GetByName("example.com"), ot::net::UnknownHostException);
    EXPECT_THROW(ot::net::InetAddress::GetByName("::1"), ot::net::UnknownHostException);
}

TEST(Sockets, ShutdownWakesAWaitingAcceptAtOnce)
{
    auto server = Listen(5000);
    // accept blocks on another thread for up to 5 s, and the returned string tells which way it
    // ended.
    auto waiting = std::async(std::launch::async, [&] {
        try {
            server->accept();
            return std::string("accepted");
        } catch (const ot::InterruptedIOException&) {
            return std::string("timed out");
        } catch (const ot::net::SocketException&) {
            return std::string("ended");
        }
    });
    std::this_thread::sleep_for(50ms); // let it wait
    const auto start = Clock::now();
    server->shutdown();
    // shutdown ends the wait with a SocketException, well before the timeout.
    EXPECT_EQ(waiting.get(), "ended");
    EXPECT_LT(Clock::now() - start, 1s);
    server->close();
}

TEST(Streams, TheBufferedReaderGivesWhatItHoldsBeforeReadingAgain)
{
    class Chunks : public ot::io::InputStream {
    public:
        // Hands out one chunk per call and counts the calls, checking that the reader asks for at
        // least the chunk's size.
        long read(ot::io::Byte* buffer, std::size_t length) override
        {
            ++reads;
            if (next == chunks.size())
                return EndOfFile;
            const std::string& chunk = chunks[next++];
            EXPECT_GE(length, chunk.size());
            std::copy(chunk.begin(), chunk.end(), buffer);
            return long(chunk.size());
        }
        std::vector<std::string> chunks { "abcdef", "gh" };
        std::size_t next = 0;
        int reads = 0;
    };
    auto stream = ot::MakeRef<Chunks>();
    // With a 16-byte buffer, the first fill takes all of abcdef in one read.
    ot::io::BufferedReader reader(stream, 16);
    char buffer[8];
    EXPECT_EQ(reader.read(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "abcd");
    // Gives only the 2 bytes left in the buffer instead of reading again to fill all 8.
    EXPECT_EQ(reader.read(buffer, 8), 2);
    EXPECT_EQ(stream->reads, 1);
    EXPECT_EQ(reader.read(buffer, 8), 2);
    EXPECT_EQ(std::string(buffer, 2), "gh");
    // Once the chunks are used up, the end of file passes through.
    EXPECT_EQ(reader.read(buffer, 8), ot::io::InputStream::EndOfFile);
}
