// The one reader of user files: whole regular files up to a limit; anything else is refused at
// once, without blocking and without reading.

#include "standin/core/read_file.h"
#include "standin/core/read_file_no_follow.h"

#include <testsupport/hostile_files.h>
#include <testsupport/temp_environment.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

using Status = standin::FileRead::Status;

// Each case gives a path, a byte limit, and the status and bytes ReadUserFile must return. Any
// status other than kRead must come with an empty byte string and a non-empty reason.
TEST(HostileLocalReadFile, OnlyRegularFilesWithinTheLimitAreRead)
{
    trelvo::test::TempEnvironment env;
    const fs::path root = env.root();
    // The length 5 keeps the embedded NUL in the string, so the case checks that content is
    // returned byte for byte and not cut off at the first zero.
    std::ofstream(root / "plain", std::ios::binary) << std::string("ab\0cd", 5);
    std::ofstream(root / "four", std::ios::binary) << "1234";
    fs::create_directories(root / "folder");
    fs::create_symlink(root / "plain", root / "link");
    // A size of 2^32 + 1 wraps to 1 in 32 bits, so this case catches a size kept in a 32-bit field
    // that would pass a small limit.
    trelvo::test::WriteSparseFile(root / "huge", (std::uintmax_t(1) << 32) + 1);

    struct Case {
        const char* name;
        fs::path path;
        std::size_t limit;
        Status status;
        std::string bytes;
    } cases[] = {
        { "a regular file, NUL included", root / "plain", 100, Status::kRead, std::string("ab\0cd", 5) },
        { "exactly the limit", root / "four", 4, Status::kRead, "1234" },
        { "one byte over the limit", root / "four", 3, Status::kTooLarge, "" },
        { "a link to a regular file", root / "link", 100, Status::kRead, std::string("ab\0cd", 5) },
        { "missing", root / "absent", 100, Status::kMissing, "" },
        { "below a file", root / "plain" / "x", 100, Status::kMissing, "" },
        { "a folder", root / "folder", 100, Status::kNotRegular, "" },
        { "a device", "/dev/zero", 100, Status::kNotRegular, "" },
        { "4 GiB of nothing", root / "huge", standin::kMostPropertyListBytes, Status::kTooLarge, "" },
    };
    // SCOPED_TRACE adds the case name to any failure reported inside the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const standin::FileRead read = standin::ReadUserFile(c.path.string(), c.limit);
        EXPECT_EQ(read.status, c.status);
        EXPECT_EQ(read.bytes, c.bytes);
        EXPECT_EQ(read.reason.empty(), c.status == Status::kRead) << read.reason;
    }
    // The refusal reason has to state the limit that was passed in, checked here with 1000.
    EXPECT_NE(standin::ReadUserFile((root / "huge").string(), 1000).reason.find("larger than 1000 bytes"),
        std::string::npos);
}

// The read is run through ReturnsDespiteNamedPipe with a FIFO at that path. A reader that opened
// it with blocking would wait for a writer, so the call is expected to return and refuse the FIFO
// as not regular.
TEST(HostileLocalReadFile, ANamedPipeIsRefusedWithoutWaitingForAWriter)
{
    trelvo::test::TempEnvironment env;
    standin::FileRead read;
    EXPECT_TRUE(trelvo::test::ReturnsDespiteNamedPipe(env.root() / "pipe",
        [&] { read = standin::ReadUserFile((env.root() / "pipe").string(), 100); }));
    EXPECT_EQ(read.status, Status::kNotRegular);
    // The exact reason text is checked, so rewording the message breaks this test.
    EXPECT_EQ(read.reason, "it is not a regular file");
}

// Where another user may swap what is there, a link is refused as well; the rest reads alike.
TEST(HostileLocalReadFile, WithoutFollowingALinkInItsPlace)
{
    trelvo::test::TempEnvironment env;
    const fs::path root = env.root();
    std::ofstream(root / "plain", std::ios::binary) << "abc";
    fs::create_symlink(root / "plain", root / "link");
    fs::create_symlink(root / "absent", root / "dangling");
    struct Case {
        const char* name;
        fs::path path;
        Status status;
        std::string reason;
    } cases[] = {
        { "a regular file", root / "plain", Status::kRead, "" },
        { "a link to a regular file", root / "link", Status::kNotRegular, "it is a link" },
        { "a dangling link", root / "dangling", Status::kNotRegular, "it is a link" },
        { "missing", root / "absent", Status::kMissing, "it cannot be opened: No such file or directory" },
    };
    // Any link is refused, dangling or not, with the same reason. A missing path reports the
    // system's open error text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const standin::FileRead read = standin::ReadUserFileNoFollow(c.path.string(), 100);
        EXPECT_EQ(read.status, c.status);
        EXPECT_EQ(read.reason, c.reason);
        EXPECT_EQ(read.bytes, c.status == Status::kRead ? "abc" : "");
    }
    // The FIFO check is repeated for the reader that does not follow links.
    standin::FileRead read;
    EXPECT_TRUE(trelvo::test::ReturnsDespiteNamedPipe(root / "pipe",
        [&] { read = standin::ReadUserFileNoFollow((root / "pipe").string(), 100); }));
    EXPECT_EQ(read.status, Status::kNotRegular);
}

}
