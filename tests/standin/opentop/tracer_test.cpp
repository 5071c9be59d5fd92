// The tracer and its file-writing helper.

#include <standin/opentop.h>

#include "testsupport/hostile_files.h"
#include "testsupport/temp_environment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace {

// A file that cannot be opened gives an empty vector, because the stream simply fails on its first
// read.
std::vector<std::string> Lines(const std::filesystem::path& file)
{
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class TracerTest : public ::testing::Test {
protected:
    // Tracing state is global, so each test switches it off and drops its helper. Otherwise the
    // next test would write through this test's helper into a temporary file that is about to go.
    void TearDown() override
    {
        ot::Tracer::Enable(false);
        ot::Tracer::SetTracer(nullptr);
    }
    trelvo::test::TempEnvironment env;
    std::filesystem::path file = env.root() / "trace.log";
};

}

TEST_F(TracerTest, FlushedLinesAreInTheFileAtOnceAndTheLevelFilters)
{
    // The "flush file=<path>" specification makes the helper flush each line, so the file can be
    // read back while it is still open.
    ot::Tracer::SetTracer(ot::MakeRef<ot::TraceHelper>("Trelvo orbimenu Helper", "flush file=" + file.string()));
    ot::Tracer::SetLevel(40);
    // This trace is dropped because tracing is not yet enabled.
    ot::Tracer::Trace(16, 20, "before tracing is enabled");
    ot::Tracer::Enable(true);
    ot::Tracer::Trace(16, 20, "App::start...");
    ot::Tracer::Trace(16, 40, "socket set up");
    // With the level set to 40, traces at levels 20 and 40 pass and this one at 60 is dropped.
    // That leaves two lines in the file.
    ot::Tracer::Trace(16, 60, "a message");
    const auto lines = Lines(file); // read while the helper still holds the file
    ASSERT_EQ(lines.size(), 2u);
    // The bracket holds Trace's first two arguments, and some prefix comes before it on the line.
    EXPECT_NE(lines[0].find(" [16:20] App::start..."), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find(" [16:40] socket set up"), std::string::npos) << lines[1];
}

TEST_F(TracerTest, LinesFromManyThreadsStayWhole)
{
    ot::Tracer::SetTracer(ot::MakeRef<ot::TraceHelper>("t", "flush file=" + file.string()));
    ot::Tracer::SetLevel(60);
    ot::Tracer::Enable(true);
    std::vector<std::thread> threads;
    // Eight threads each write 100 lines of 50 copies of one letter. Getting 800 lines that are
    // each a single repeated letter shows that no two writes interleaved.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 100; ++i)
                ot::Tracer::Trace(16, 60, std::string(50, char('a' + t)));
        });
    for (auto& thread : threads)
        thread.join();
    const auto lines = Lines(file);
    ASSERT_EQ(lines.size(), 800u);
    for (const auto& line : lines) {
        // The message is the text after the first "] ", and it must be 50 copies of its own first
        // character.
        const std::string text = line.substr(line.find("] ") + 2);
        EXPECT_EQ(text, std::string(50, text[0]));
    }
}

TEST_F(TracerTest, ASpecificationWithoutAUsableFileIsRefused)
{
    // Three specifications are refused: one with no file key, one with an empty path, and one
    // whose folder does not exist.
    EXPECT_THROW(ot::TraceHelper("t", "flush"), ot::IOException);
    EXPECT_THROW(ot::TraceHelper("t", "flush file="), ot::IOException);
    EXPECT_THROW(ot::TraceHelper("t", "flush file=" + (env.root() / "missing/trace.log").string()), ot::IOException);
}

class HostileLocalTraceLog : public TracerTest {};

// A named pipe or a folder in the log's place: the tracer refuses it at once instead of waiting
// for a reader.
TEST_F(HostileLocalTraceLog, APipeOrAFolderAtTheLogIsRefusedAtOnce)
{
    bool refused = false;
    const std::filesystem::path pipe = env.root() / "pipe.log";
    EXPECT_TRUE(trelvo::test::ReturnsDespiteNamedPipe(pipe, [&] {
        try {
            ot::TraceHelper helper("t", "flush file=" + pipe.string());
        } catch (const ot::IOException& error) {
            // refused becomes true only when the error names a non-regular file, so any other
            // IOException still fails the test.
            refused = error.getMessage().find("not a regular file") != std::string::npos;
        }
    }));
    EXPECT_TRUE(refused);
    std::filesystem::create_directories(env.root() / "folder.log");
    // A directory standing at the log's path is refused as well.
    EXPECT_THROW(ot::TraceHelper("t", "flush file=" + (env.root() / "folder.log").string()), ot::IOException);
}

using HostileLocalTraceFile = TracerTest;

TEST_F(HostileLocalTraceFile, StaysUnderItsLimitWhateverIsWritten)
{
    constexpr std::size_t kLimit = 4096;
    // With limit=4096, the test expects the log and one older copy, trace.log.1, each to be at
    // most kLimit bytes.
    ot::Tracer::SetTracer(ot::MakeRef<ot::TraceHelper>("Trelvo orbimenu Helper",
                                                       "flush limit=" + std::to_string(kLimit) + " file=" + file.string()));
    ot::Tracer::SetLevel(60);
    ot::Tracer::Enable(true);
    // Many small lines, then lines larger than the whole limit.
    for (int i = 0; i < 2000; ++i)
        ot::Tracer::Trace(16, 20, "refused a connection " + std::to_string(i));
    // About 2000 lines of roughly 40 bytes each come to far more than 4096 bytes, so the size has
    // to be cut back many times during the loop.
    EXPECT_LE(std::filesystem::file_size(file), kLimit);
    EXPECT_LE(std::filesystem::file_size(file.string() + ".1"), kLimit);
    // The newest file ends with the last line written, number 1999, so writing kept going into the
    // current file.
    EXPECT_EQ(Lines(file).back().substr(Lines(file).back().find("] ") + 2), "refused a connection 1999");
    for (int i = 0; i < 3; ++i)
        ot::Tracer::Trace(16, 20, std::string(3 * kLimit, 'x'));
    EXPECT_LE(std::filesystem::file_size(file), kLimit);
    EXPECT_LE(std::filesystem::file_size(file.string() + ".1"), kLimit);
    // Only the one older file is kept.
    int logs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(env.root()))
        logs += entry.path().filename().string().rfind("trace.log", 0) == 0;
    EXPECT_EQ(logs, 2);
}
