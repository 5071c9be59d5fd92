// The background program from an install tree, against what a careless or hostile local user leaves
// in its HOME: every wait is bounded, so a program held up fails the test instead of hanging it.

#include "support/runtime_support.h"
#include "testsupport/temp_environment.h"
#include "testsupport/wait.h"
#include "trelvo_helper/child_process.h"

#include <standin/graphics.h>
#include <standin/process/registry.h>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using trelvo_helper::testing::ChildProcess;

std::string ReadText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A picture of one colour: a few kilobytes compressed, width x height x 4 bytes decoded.
void WriteSolidPng(const fs::path& path, int width, int height, UInt32 argb)
{
    fs::create_directories(path.parent_path());
    const std::vector<UInt32> pixels(std::size_t(width) * std::size_t(height), argb);
    CGImageRef image = standin::graphics::CreateImageFromPixels(std::size_t(width), std::size_t(height), pixels.data());
    ASSERT_TRUE(standin::graphics::WritePNGFile(image, path.c_str()));
    CGImageRelease(image);
}

class HostileLocalStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The install writes its manifest into the build tree: another user than its owner cannot.
        if (access(BUILD_DIR, W_OK) != 0)
            GTEST_SKIP() << "the build tree is not this user's to install from";
        root = env.system_root();
        ASSERT_EQ(Run({ "/bin/sh", "-c", "exec \"$0\" --install \"$1\" --prefix \"$2\" >/dev/null", CMAKE_PROGRAM,
                          BUILD_DIR, root.string() })
                      .second,
            0);
        peers = root / PEERS_INSTALL_DIR;
        sets = env.home() / "Library/Preferences/Trelvo orbimenu Preferences";
        log = env.home() / "Library/Logs/Trelvoorbimenu.log";
        fs::create_directories(log.parent_path());
        pictures = env.root() / "pictures";
        fs::create_directories(pictures);
    }
    void TearDown() override
    {
        if (launcher) {
            Run({ (peers / "QuitApplication").string(), "Trelvo orbimenu Helper" });
            const pid_t pid = launcher->pid();
            trelvo::test::WaitUntil([pid] { return Ended(pid); });
            launcher.reset();
        }
        // What the program started (its helpers) goes with the test.
        for (const auto& process : standin::ListProcesses())
            if (process.pid != getpid())
                kill(process.pid, SIGTERM);
    }

    // The launcher, with a picture of every window it shows in `pictures`.
    void StartLauncher()
    {
        launcher = std::make_unique<ChildProcess>(std::vector<std::string> { "/bin/sh", "-c", "exec \"$0\" >\"$1\" 2>&1",
            (root / LAUNCHER_INSTALL_EXE).string(), (env.root() / "launcher.out").string() },
            std::vector<std::string> { "TRELVO_STANDIN_SNAPSHOTS=" + pictures.string() });
    }
    std::string LauncherOutput() const { return ReadText(env.root() / "launcher.out"); }
    // Whether the event server greets a client, within the wait limit.
    bool EventServerAnswers()
    {
        return trelvo::test::WaitUntil([] {
            return runtime_test::Converse(5539, "<disable_hotkeys></disable_hotkeys>", true, 0.5).received.find("Welcome")
                != std::string::npos;
        });
    }
    // The quit event ends the program within the wait limit; its exit status, or -1.
    int QuitStatus()
    {
        Run({ (peers / "QuitApplication").string(), "Trelvo orbimenu Helper" });
        const pid_t pid = launcher->pid();
        if (!trelvo::test::WaitUntil([pid] { return Ended(pid); }))
            return -1;
        const int status = launcher->Wait(false);
        launcher.reset();
        return status;
    }

    static bool Ended(pid_t pid) { return trelvo_helper::testing::HasEnded(pid); }
    // Runs a program to its end, at most the wait limit for each line: its output and exit status.
    static std::pair<std::string, int> Run(const std::vector<std::string>& argv)
    {
        return trelvo_helper::testing::RunToEnd(argv, trelvo::test::kWaitLimit.count() / 1000.0);
    }

    trelvo::test::TempEnvironment env;
    fs::path root;
    fs::path peers;
    fs::path sets;
    fs::path log;
    fs::path pictures;
    std::unique_ptr<ChildProcess> launcher;
};

// A named pipe nobody writes at the trace log's place: the program starts, serves and quits,
// tracing to standard error; the pipe is left as it was.
TEST_F(HostileLocalStart, ANamedPipeAtTheTraceLogHoldsNothingUp)
{
    ASSERT_EQ(mkfifo(log.c_str(), 0600), 0);
    StartLauncher();
    EXPECT_TRUE(EventServerAnswers()) << LauncherOutput();
    EXPECT_EQ(QuitStatus(), 0) << LauncherOutput();
    EXPECT_NE(LauncherOutput().find(log.string() + ": it is not a regular file"), std::string::npos) << LauncherOutput();
    struct stat status {};
    ASSERT_EQ(lstat(log.c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

// Kilobytes of compressed pictures that would take gigabytes decoded: the skin is refused with one
// line, the wheel opens with the default skin, and the program never holds the pictures.
TEST_F(HostileLocalStart, ASkinOfManyLargePicturesIsRefusedAndTheDefaultSkinShown)
{
    const fs::path huge = sets / "~skins" / "Huge";
    WriteSolidPng(huge / "p0.png", 4096, 4096, 0xFF3060A0);
    std::string layers;
    for (int i = 0; i < 32; ++i) {
        const std::string name = 'p' + std::to_string(i) + ".png";
        if (i > 0)
            fs::copy_file(huge / "p0.png", huge / name);
        layers += "<Layer IsHotSpot=\"true\"><Image>" + name + "</Image></Layer>";
    }
    WriteFile(huge / "~skin", "<MenuSkin><MenuLevel Level=\"0\">" + layers + "</MenuLevel></MenuSkin>\n");
    WriteFile(sets / "_System_" / "Big",
        "<Menu><Name>Big</Name><TargetApp><Name>_System_</Name></TargetApp><MenuItem>copy</MenuItem>"
        "<Skin>Huge</Skin></Menu>");
    StartLauncher();
    ASSERT_TRUE(EventServerAnswers()) << LauncherOutput();
    runtime_test::Converse(5539, "<display_menu>_System_/Big</display_menu>");
    const std::string refused = "orbimenuWheel::LoadSkin: skin " + (huge / "~skin").string() + " refused: ";
    EXPECT_TRUE(trelvo::test::WaitUntil([&] { return ReadText(log).find(refused) != std::string::npos; }))
        << ReadText(log);
    // The wheel on screen has the default skin's size.
    fs::path shown;
    EXPECT_TRUE(trelvo::test::WaitUntil([&] {
        for (const auto& entry : fs::directory_iterator(pictures))
            if (entry.path().extension() == ".png")
                shown = entry.path();
        return !shown.empty();
    }));
    const std::string png = ReadText(shown);
    ASSERT_GE(png.size(), 24u);
    const auto number = [&](std::size_t at) {
        return std::uint32_t(std::uint8_t(png[at])) << 24 | std::uint32_t(std::uint8_t(png[at + 1])) << 16
            | std::uint32_t(std::uint8_t(png[at + 2])) << 8 | std::uint32_t(std::uint8_t(png[at + 3]));
    };
    EXPECT_EQ(number(16), 250u);
    EXPECT_EQ(number(20), 250u);
    // The most the program ever held: the skin is refused by the pictures' headers before any is
    // decoded (64 MiB each).
    const std::string status = ReadText("/proc/" + std::to_string(launcher->pid()) + "/status");
    const std::size_t peak = status.find("VmHWM:");
    ASSERT_NE(peak, std::string::npos);
    EXPECT_LT(std::stoull(status.substr(peak + 6)), 192ull << 10) << "kB at most";
    EXPECT_EQ(QuitStatus(), 0) << LauncherOutput();
    // One line for the skin, none for each picture.
    const std::string lines = ReadText(log);
    std::size_t count = 0;
    for (std::size_t at = lines.find(huge.string()); at != std::string::npos; at = lines.find(huge.string(), at + 1))
        ++count;
    EXPECT_EQ(count, 1u) << lines;
}

}
