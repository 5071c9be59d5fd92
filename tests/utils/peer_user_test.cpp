// Finding the user at the far end of a loopback connection in the kernel's TCP table.

#include "PeerUser.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fstream>
#include <iterator>
#include <sys/socket.h>
#include <unistd.h>

namespace {

qvx::TcpEndpoint Near(const ot::net::Socket& socket)
{
    return { socket.getLocalAddress().hostOrder(), std::uint16_t(socket.getLocalPort()) };
}

qvx::TcpEndpoint Far(const ot::net::Socket& socket)
{
    return { socket.getInetAddress().hostOrder(), std::uint16_t(socket.getPort()) };
}

std::string ProcNetTcp()
{
    std::ifstream file("/proc/net/tcp");
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}

TEST(PeerUser, BothEndsOfOurOwnConnectionAreOurs)
{
    auto server = ot::net::ServerSocketFactory::GetDefault()->createServerSocket();
    server->bind(0);
    auto client = ot::net::SocketFactory::GetDefault()->createSocket();
    client->connect(ot::net::InetAddress::Loopback(), server->getLocalPort(), 1000);
    // Before the accept the far end is the connection waiting in the listener's queue.
    EXPECT_TRUE(qvx::PeerIsOurUser(*client));
    auto accepted = server->accept();
    EXPECT_TRUE(qvx::PeerIsOurUser(*accepted));
    EXPECT_EQ(qvx::FarSocketUid(Near(*accepted), Far(*accepted)), geteuid());
    // The text table says the same.
    EXPECT_EQ(qvx::FarSocketUidInTable(ProcNetTcp(), Near(*accepted), Far(*accepted)), geteuid());
    EXPECT_EQ(qvx::FarSocketUidInTable(ProcNetTcp(), Near(*client), Far(*client)), geteuid());

    // A far end that is not in the table belongs to nobody.
    const qvx::TcpEndpoint nowhere { 0x7F000001u, std::uint16_t(Far(*accepted).port + 1) };
    accepted->close();
    client->close();
    server->close();
    EXPECT_EQ(qvx::FarSocketUid(Near(*accepted), nowhere), std::nullopt);
    EXPECT_FALSE(qvx::PeerIsOurUser(Near(*accepted), nowhere));
}

TEST(PeerUser, TheTextTableMatchesExactEndsThenTheListener)
{
    const std::string table =
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
        "   0: 0100007F:15A3 00000000:0000 0A 00000000:00000000 00:00000000 00000000   501        0 1 1 0\n"
        "   1: 0100007F:C000 0100007F:15A3 01 00000000:00000000 00:00000000 00000000  1002        0 2 1 0\n"
        "   2: 0100007F:15A3 0100007F:C000 01 00000000:00000000 00:00000000 00000000   501        0 3 1 0\n"
        "   3: 0100007F:C001 0100007F:15A3 03 00000000:00000000 00:00000000 00000000     0        0 0 1 0\n"
        "   4: 00000000:15B3 00000000:0000 0A 00000000:00000000 00:00000000 00000000   777        0 4 1 0\n"
        "   5: garbage\n";
    const qvx::TcpEndpoint server { 0x7F000001u, 5539 };
    // The server looks up its client's socket, the client the server's.
    EXPECT_EQ(qvx::FarSocketUidInTable(table, server, { 0x7F000001u, 0xC000 }), 1002u);
    EXPECT_EQ(qvx::FarSocketUidInTable(table, { 0x7F000001u, 0xC000 }, server), 501u);
    // A connection not yet accepted has no owner of its own: the listener answers.
    EXPECT_EQ(qvx::FarSocketUidInTable(table, { 0x7F000001u, 0xC001 }, server), 501u);
    // A listener on every address counts for the loopback too.
    EXPECT_EQ(qvx::FarSocketUidInTable(table, { 0x7F000001u, 0xC002 }, { 0x7F000001u, 5555 }), 777u);
    EXPECT_EQ(qvx::FarSocketUidInTable(table, server, { 0x7F000001u, 0xC003 }), std::nullopt);
    EXPECT_EQ(qvx::FarSocketUidInTable("", server, { 0x7F000001u, 0xC000 }), std::nullopt);
    // A socket whose process closed it has no inode: it is gone, whatever owner the table prints.
    const std::string closed =
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
        "   0: 0100007F:C000 0100007F:15A3 05 00000000:00000000 00:00000000 00000000     0        0 0 1 0\n";
    const auto found = qvx::FarSocketInTable(closed, server, { 0x7F000001u, 0xC000 });
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->orphaned);
    EXPECT_FALSE(qvx::FarSocketInTable(table, server, { 0x7F000001u, 0xC000 })->orphaned);
}

TEST(PeerUser, AClientThatClosedBeforeTheCheckIsGone)
{
    auto server = ot::net::ServerSocketFactory::GetDefault()->createServerSocket();
    server->bind(0);
    auto client = ot::net::SocketFactory::GetDefault()->createSocket();
    client->connect(ot::net::InetAddress::Loopback(), server->getLocalPort(), 1000);
    auto accepted = server->accept();
    EXPECT_EQ(qvx::OwnerOfPeer(*accepted), qvx::PeerOwner::kOurUser);
    client->close();
    EXPECT_EQ(qvx::OwnerOfPeer(*accepted), qvx::PeerOwner::kGone);
    EXPECT_FALSE(qvx::PeerIsOurUser(*accepted));
}

TEST(PeerUser, ADescriptorIsAskedAboutByItsOwnEnds)
{
    auto server = ot::net::ServerSocketFactory::GetDefault()->createServerSocket();
    server->bind(0);
    const int client = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in target {};
    target.sin_family = AF_INET;
    target.sin_port = htons(std::uint16_t(server->getLocalPort()));
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&target), sizeof target), 0);
    EXPECT_TRUE(qvx::PeerIsOurUser(client));
    close(client);
    server->close();

    // Not an IPv4 connection: nobody to ask about.
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_FALSE(qvx::PeerIsOurUser(pair[0]));
    close(pair[0]);
    close(pair[1]);
    EXPECT_FALSE(qvx::PeerIsOurUser(-1));
}
