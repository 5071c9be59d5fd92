// CF sockets: the 16-byte address form, binding, and the data call-back up to the end of a stream.

#include <standin/cf.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

CFDataRef LoopbackAddress(UInt16 port, UInt8 lengthByte = 16)
{
    const UInt8 bytes[16] = { lengthByte, AF_INET, UInt8(port >> 8), UInt8(port), 127, 0, 0, 1 };
    return CFDataCreate(nullptr, bytes, sizeof bytes);
}

// No info pointer is passed to the callback, so the chunks go to this global, which each test
// clears before use.
std::vector<std::string> gChunks;

// Only data callbacks are expected. Each chunk is copied into a string, so an empty chunk is
// recorded as "".
void RecordChunk(CFSocketRef, CFSocketCallBackType type, CFDataRef, const void* data, void*)
{
    ASSERT_EQ(type, kCFSocketDataCallBack);
    auto chunk = static_cast<CFDataRef>(data);
    gChunks.emplace_back(reinterpret_cast<const char*>(CFDataGetBytePtr(chunk)), std::size_t(CFDataGetLength(chunk)));
}

TEST(CFSocket, BindsToThe16ByteAddressAndRefusesATakenPortOrAnotherForm)
{
    // Zero family, type and protocol are accepted, and the socket binds to the IPv4 form below.
    CFSocketRef listener = CFSocketCreate(nullptr, 0, 0, 0, kCFSocketAcceptCallBack, nullptr, nullptr);
    ASSERT_NE(listener, nullptr);
    // Port 0 lets the system choose. The chosen port is read back from bytes 2 and 3, high byte
    // first.
    CFDataRef any = LoopbackAddress(0);
    ASSERT_EQ(CFSocketSetAddress(listener, any), kCFSocketSuccess);
    CFDataRef bound = CFSocketCopyAddress(listener);
    ASSERT_NE(bound, nullptr);
    ASSERT_EQ(CFDataGetLength(bound), 16);
    const UInt8* bytes = CFDataGetBytePtr(bound);
    EXPECT_EQ(std::vector<UInt8>(bytes, bytes + 2), (std::vector<UInt8> { 16, AF_INET }));
    EXPECT_EQ(std::vector<UInt8>(bytes + 4, bytes + 16), (std::vector<UInt8> { 127, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0 }));
    const UInt16 port = UInt16(bytes[2] << 8 | bytes[3]);
    EXPECT_NE(port, 0);

    CFSocketRef second = CFSocketCreate(nullptr, PF_INET, SOCK_STREAM, 0, kCFSocketAcceptCallBack, nullptr, nullptr);
    CFDataRef same = LoopbackAddress(port);
    CFDataRef wrongLength = LoopbackAddress(0, 15);
    // Binding to a port already taken fails, as does an address whose length byte says 15.
    // Creating a PF_INET6 socket gives null.
    EXPECT_EQ(CFSocketSetAddress(second, same), kCFSocketError);
    EXPECT_EQ(CFSocketSetAddress(second, wrongLength), kCFSocketError);
    EXPECT_EQ(CFSocketCreate(nullptr, PF_INET6, 0, 0, kCFSocketNoCallBack, nullptr, nullptr), nullptr);
    for (CFTypeRef object : { CFTypeRef(any), CFTypeRef(bound), CFTypeRef(same), CFTypeRef(wrongLength) })
        CFRelease(object);
    CFSocketInvalidate(second);
    CFRelease(second);
    CFSocketInvalidate(listener);
    EXPECT_FALSE(CFSocketIsValid(listener));
    CFRelease(listener);
}

TEST(CFSocket, EachChunkReachesTheDataCallBackAndTheEndInvalidatesTheSocket)
{
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    gChunks.clear();
    CFSocketRef s = CFSocketCreateWithNative(nullptr, ends[0], kCFSocketDataCallBack, RecordChunk, nullptr);
    CFRunLoopSourceRef source = CFSocketCreateRunLoopSource(nullptr, s, 0);
    CFRunLoopAddSource(CFRunLoopGetCurrent(), source, kCFRunLoopDefaultMode);
    CFRelease(source);

    ASSERT_EQ(write(ends[1], "hello", 5), 5);
    // The wait is bounded at five seconds, in 10 ms runs, so a lost callback fails the test
    // instead of hanging it.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (gChunks.empty() && std::chrono::steady_clock::now() < giveUp)
        CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, true);
    // Closing the peer ends the stream. That end arrives as an empty chunk, after which the socket
    // is invalid and its native descriptor reads -1.
    close(ends[1]);
    while (gChunks.size() < 2 && std::chrono::steady_clock::now() < giveUp)
        CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, true);
    EXPECT_EQ(gChunks, (std::vector<std::string> { "hello", "" }));
    EXPECT_FALSE(CFSocketIsValid(s));
    EXPECT_EQ(CFSocketGetNative(s), -1);
    CFRelease(s);
}

}
