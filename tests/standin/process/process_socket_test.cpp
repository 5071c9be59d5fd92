/*
 * Tests the per-process socket. A registered process listens, ProcessChannel::Open connects to it
 * by pid, and frames (a four-character kind plus a payload) go to handlers added with
 * RegisterMessageKind while the RunLoop is serviced. The fixture's 'echo' handler answers on the
 * same Connection with kind 'ohce', counts its calls and records the peer pid. FrameReader is also
 * tested on its own, for reassembling frames split at any byte boundary and for its length limit.
 * The remaining tests check that an oversized header, or a peer belonging to another user, closes
 * the connection without any handler running.
 */
#include "standin/loop.h"
#include "standin/process/registry.h"
#include "standin/process/socket.h"
#include "testsupport/temp_environment.h"
#include "testsupport/wait.h"

#include <cstring>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class ProcessSocket : public ::testing::Test {
protected:
    void SetUp() override
    {
        registration = standin::RegisterProcess("Echo", 'ECHO', "");
        // The frame is taken by value, so the handler changes its kind and sends it straight back
        // with the original payload.
        standin::RegisterMessageKind('echo', [this](standin::Connection& connection, standin::Frame frame) {
            ++handled;
            sender = connection.peer_pid();
            frame.kind = 'ohce';
            connection.Send(frame);
        });
    }
    // Unregisters the kind so that the handler, which captures this, is not left registered after
    // the fixture is gone.
    void TearDown() override { standin::UnregisterMessageKind('echo'); }

    // Services the loop until `done` holds or the wait's limit.
    template<typename F>
    void RunUntil(F done)
    {
        // WaitUntil runs the loop in slices of 0.05 seconds between checks of done; the listening
        // side lives in this same process, so it handles frames only while the loop runs.
        trelvo::test::WaitUntil(done, [] { standin::RunLoop::Current().RunOnce(0.05); });
    }

    trelvo::test::TempEnvironment env;
    std::unique_ptr<standin::ProcessRegistration> registration;
    int handled = 0;
    pid_t sender = 0;
};

TEST_F(ProcessSocket, FramesOfARegisteredKindAreAnsweredOnTheSameConnection)
{
    auto channel = standin::ProcessChannel::Open(getpid());
    ASSERT_TRUE(channel);
    ASSERT_TRUE(channel->Send({ 'echo', { 1, 2, 3 } }));
    ASSERT_TRUE(channel->Send({ 'none', { 9 } })); // no handler: ignored, connection stays
    ASSERT_TRUE(channel->Send({ 'echo', {} }));
    std::vector<standin::Frame> replies;
    // Drains every frame that is ready on each pass; two replies are expected because the 'none'
    // frame has no handler.
    RunUntil([&] {
        while (auto frame = channel->TryReceive())
            replies.push_back(*frame);
        return replies.size() == 2;
    });
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].kind, FourCharCode('ohce'));
    EXPECT_EQ(replies[0].payload, (standin::Bytes { 1, 2, 3 }));
    EXPECT_TRUE(replies[1].payload.empty());
    // peer_pid reports this process, since the channel was opened from it.
    EXPECT_EQ(sender, getpid());
}

TEST_F(ProcessSocket, OversizedFrameEndsTheConnection)
{
    auto channel = standin::ProcessChannel::Open(getpid());
    ASSERT_TRUE(channel);
    standin::Bytes header;
    // Sends only a header whose length is one over kMaxFramePayload and no payload, so the server
    // must act on the header alone.
    standin::PutU32(header, 'echo');
    standin::PutU32(header, standin::kMaxFramePayload + 1);
    ASSERT_EQ(write(channel->fd(), header.data(), header.size()), ssize_t(header.size()));
    bool closed = false;
    RunUntil([&] {
        char byte;
        // recv returns 0 once the peer has closed the stream; MSG_DONTWAIT keeps each check from
        // blocking while nothing has arrived.
        closed = recv(channel->fd(), &byte, 1, MSG_DONTWAIT) == 0;
        return closed;
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(handled, 0);
}

TEST(FrameReader, FramesComeOutWholeHoweverTheBytesArrive)
{
    standin::Bytes stream;
    // The last frame's 70000-byte payload spans many of the smaller pieces below.
    const std::vector<standin::Frame> sent { { 'one ', { 1, 2, 3 } }, { 'two ', {} }, { 'big ', standin::Bytes(70000, 7) } };
    for (const auto& frame : sent) {
        auto bytes = standin::EncodeFrame(frame);
        stream.insert(stream.end(), bytes.begin(), bytes.end());
    }
    // The stream is fed in pieces of 1, 5 and 4096 bytes and then all at once. The header is two
    // PutU32 values, 8 bytes in all, so with 5-byte pieces the first header is split across two
    // Append calls, and Next must return nothing until the frame is whole.
    for (std::size_t piece : { std::size_t(1), std::size_t(5), std::size_t(4096), stream.size() }) {
        SCOPED_TRACE(piece);
        standin::FrameReader reader;
        std::vector<standin::Frame> received;
        for (std::size_t at = 0; at < stream.size(); at += piece) {
            reader.Append(stream.data() + at, std::min(piece, stream.size() - at));
            while (auto frame = reader.Next())
                received.push_back(std::move(*frame));
            reader.Compact();
        }
        ASSERT_EQ(received.size(), sent.size());
        for (std::size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(received[i].kind, sent[i].kind);
            EXPECT_EQ(received[i].payload, sent[i].payload);
        }
        // After every whole frame has been taken and Compact has run, no bytes may remain pending.
        EXPECT_EQ(reader.pending(), 0u);
    }
    standin::FrameReader reader;
    standin::Bytes header;
    standin::PutU32(header, 'huge');
    standin::PutU32(header, standin::kMaxFramePayload + 1);
    reader.Append(header.data(), header.size());
    // The length check fires as soon as the header is in, without waiting for any payload, and
    // throws std::length_error.
    EXPECT_THROW(reader.Next(), std::length_error);
}

TEST_F(ProcessSocket, PeerOfAnotherUserIsRefused)
{
    if (getuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    // Let the other user reach the socket, so that only the peer check stands in its way.
    chmod(env.root().c_str(), 0711);
    chmod(env.runtime_dir().c_str(), 0711);
    chmod(registration->record().socket.c_str(), 0666);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // strcpy needs the socket path to fit in sun_path.
    std::strcpy(address.sun_path, registration->record().socket.c_str());
    standin::Bytes frame = standin::EncodeFrame({ 'echo', { 7 } });

    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    // The child switches to another uid, connects, sends an echo frame and reports one letter
    // through the pipe: 'u' if setuid failed, 'n' if connect failed, 'c' if the connection was
    // refused or closed, 'a' if an answer came. Only 'c' passes.
    pid_t child = fork();
    if (child == 0) {
        char verdict = 'x';
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (setuid(65534) != 0) {
            verdict = 'u';
        } else if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            verdict = 'n';
        } else if (send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) != ssize_t(frame.size())) {
            verdict = 'c'; // refused before the frame went out
        } else {
            char byte;
            verdict = read(fd, &byte, 1) > 0 ? 'a' : 'c'; // answered, or closed
        }
        (void)!write(pipe_fds[1], &verdict, 1);
        _exit(0);
    }
    close(pipe_fds[1]);
    char verdict = 0;
    // The parent keeps running the loop while it waits, because the server side of the child's
    // connection is serviced there; poll with a zero timeout keeps each check from blocking.
    RunUntil([&] {
        pollfd p { pipe_fds[0], POLLIN, 0 };
        return poll(&p, 1, 0) > 0 && read(pipe_fds[0], &verdict, 1) == 1;
    });
    int status = 0;
    waitpid(child, &status, 0);
    close(pipe_fds[0]);
    EXPECT_EQ(verdict, 'c') << "child status " << status;
    // handled stays 0, so the other user's frame never reached the handler.
    EXPECT_EQ(handled, 0);
}

}
