/*
 * Tests the page layout host running as a child process. The cases cover loading a plug-in bundle
 * and calling its entry point, and quitting either by command or by the standard quit Apple event.
 * They also cover refusing bad bundles found in an installation, building documents and layouts
 * with text commands and reading them back from the state dump, taking a window snapshot over a
 * process channel, driving the host from the control program, and reading favourites from its
 * preferences file. Each test has its own temporary environment and expects exit status 0.
 */
#include "page_layout_host/host_process.h"

#include "standin/ae.h"
#include "standin/process/socket.h"
#include "standin/toolkit/remote.h"
#include "testsupport/temp_environment.h"
#include "trelvo_helper/child_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using page_layout_host::testing::HostProcess;

// This is the folder of the test plug-in bundles, given by the TEST_BUNDLES macro.
const fs::path kBundles = TEST_BUNDLES;

class PageLayoutHostTest : public ::testing::Test {
protected:
    trelvo::test::TempEnvironment env;
};

bool Contains(const std::vector<std::string>& lines, const std::string& part)
{
    // Returns true if any line contains part as a substring; an empty list gives false.
    return std::any_of(lines.begin(), lines.end(), [&](const auto& line) { return line.find(part) != std::string::npos; });
}

TEST_F(PageLayoutHostTest, LoadsThePlugInRunsItsServiceAndUnloadsAtExit)
{
    HostProcess host({ "--plugin", (kBundles / "TestPlugIn.framework").string() });
    // Start-up order: the bundle's static initialiser runs on load, before the host calls
    // GetPlugIn. Then the implementation is created and Startup runs.
    EXPECT_EQ(host.StartupLines(),
        (std::vector<std::string> { "test plug-in: static initialiser",
            "PageLayoutHost: plug-in " + (kBundles / "TestPlugIn.framework").string() + " loaded, calling GetPlugIn",
            "test plug-in: GetPlugIn",
            "test plug-in: implementation created", "test plug-in: Startup, the application says hello" }));
    const std::string state = host.State();
    EXPECT_NE(state.find("application 0xC2DF0\n"), std::string::npos) << state;
    EXPECT_NE(state.find("declared action id=\"0xC2D02\" menu=\"Main:Help:About Test...\"\n"), std::string::npos);

    std::vector<std::string> lines;
    // Quit returns the exit status and collects what was printed at shutdown: Shutdown, then the
    // static destructor as the bundle unloads.
    EXPECT_EQ(host.Quit(&lines), 0);
    EXPECT_EQ(lines, (std::vector<std::string> { "test plug-in: Shutdown", "test plug-in: static destructor" }));
}

TEST_F(PageLayoutHostTest, TheStandardQuitEventEndsTheHostLikeItsCommand)
{
    HostProcess host({ "--plugin", (kBundles / "TestPlugIn.framework").string() });
    // The process serial number has 0 in its high half and the host's pid in its low half.
    ProcessSerialNumber psn { 0, UInt32(host.pid()) };
    AEAddressDesc address;
    ASSERT_EQ(AECreateDesc(typeProcessSerialNumber, &psn, sizeof psn, &address), noErr);
    AppleEvent event;
    ASSERT_EQ(AECreateAppleEvent(kCoreEventClass, kAEQuitApplication, &address, kAutoGenerateReturnID,
                  kAnyTransactionID, &event),
        noErr);
    // The address can be disposed of here because AECreateAppleEvent keeps its own copy of the
    // target.
    AEDisposeDesc(&address);
    AppleEvent reply {};
    // kAENoReply makes the send return without waiting, so the test waits for the exit itself.
    EXPECT_EQ(AESendMessage(&event, &reply, kAENoReply, kAEDefaultTimeout), noErr);
    AEDisposeDesc(&event);
    std::vector<std::string> lines;
    EXPECT_EQ(host.WaitForExit(&lines), 0);
    EXPECT_EQ(lines, (std::vector<std::string> { "test plug-in: Shutdown", "test plug-in: static destructor" }));
}

// A copy of the host in an application bundle, with the plug-in bundles in "Plug-Ins" beside it
// and the stand-in libraries where the host's relative search path looks.
fs::path MakeInstallation(const fs::path& root)
{
    const fs::path macos = root / "Host.app" / "Contents" / "MacOS";
    fs::create_directories(macos);
    fs::copy_file(HostProcess::HostPath(), macos / "PageLayoutHost");
    const fs::path built = fs::path(HostProcess::HostPath()).parent_path();
    // Three levels up from Contents/MacOS is root, so root/lib is where the relative search path
    // finds the libraries. The link points at the built lib, which lies the same three levels
    // above the built host.
    fs::create_directory_symlink(fs::canonical(built / ".." / ".." / ".." / "lib"), root / "lib");
    const fs::path plugIns = root / "Plug-Ins" / "Trelvo";
    fs::create_directories(plugIns);
    // The two faulty bundles sit beside a good one, which shows that refusing one bundle does not
    // stop the others from loading.
    for (const char* name : { "NoEntry", "TestPlugIn", "UnknownImplementation" })
        fs::copy(kBundles / (std::string(name) + ".framework"), plugIns / (std::string(name) + ".framework"),
            fs::copy_options::recursive);
    return macos / "PageLayoutHost";
}

TEST_F(PageLayoutHostTest, RefusesBundlesWithoutEntryOrWithUnknownImplementationsAndGoesOn)
{
    // No --plugin argument is given, so the host finds its bundles in the Plug-Ins folder of the
    // installation.
    HostProcess host({}, MakeInstallation(env.root() / "apps").string());
    const auto& lines = host.StartupLines();
    EXPECT_TRUE(Contains(lines, "NoEntry.framework refused: no GetPlugIn")) << ::testing::PrintToString(lines);
    EXPECT_TRUE(Contains(lines, "UnknownImplementation.framework refused: unknown implementation ID 0xC2DFF"));
    EXPECT_TRUE(Contains(lines, "test plug-in: Startup, the application says hello"));
    const std::string state = host.State();
    EXPECT_NE(state.find("application 0xC2DF0\n"), std::string::npos) << state;
    EXPECT_EQ(host.Quit(), 0);
}

TEST_F(PageLayoutHostTest, DocumentsBuiltWithCommandsReadBack)
{
    HostProcess host;
    // These commands create two tools and activate tool 1. They open the document, add two windows
    // and close one of the three, leaving two windows. Then window 2 is zoomed to 150 and the
    // effect log is marked.
    for (const char* command : { "tools 2", "activetool 1", "open /work/Report.pld", "window 1", "window 1",
             "closewindow 1 2", "zoom 1 2 150", "mark" })
        ASSERT_TRUE(host.Do(command).done) << command;
    // Only two windows are left, so window 3 cannot be closed. An unknown command fails the same
    // way.
    EXPECT_FALSE(host.Do("closewindow 1 3").done);
    EXPECT_FALSE(host.Do("fly away").done);
    EXPECT_EQ(host.State(),
        "document 1 \"Report.pld\" path \"/work/Report.pld\"\n"
        "  window 1 \"Report.pld:1 @ 100%\" zoom 100 scroll 0,0 content 80,100,880,700\n"
        "  window 2 \"Report.pld:2 @ 150%\" zoom 150 scroll 0,0 content 40,60,840,660\n"
        "  observers\n"
        "  selection 1 none\n"
        "  selection 2 none\n"
        "active selection defaults\n"
        "toolbox 2 active 1\n"
        "  tool 0 \"Tool 0\" 0x1D100\n"
        "  tool 1 \"Tool 1\" 0x1D101\n"
        "favourites none\n"
        "windows\n"
        "  \"Report.pld:1 @ 100%\" visible 1\n"
        "    control 'wcnt' \"\" value 0 range 0..0\n"
        "  \"Report.pld:2 @ 150%\" visible 1\n"
        "    control 'wcnt' \"\" value 0 range 0..0\n"
        "application\n"
        "application observers\n"
        "commands\n"
        "effects\n");
    EXPECT_EQ(host.Quit(), 0);
}

TEST_F(PageLayoutHostTest, LayoutBuiltWithCommandsIsListed)
{
    HostProcess host;
    // made runs a command that must succeed and returns the id from its reply: the text after the
    // first space, minus the final newline. For "document 1\n" (11 chars, space at 8), substr(9,
    // 11 − 8 − 2 = 1) gives "1".
    const auto made = [&](const std::string& command) {
        const auto reply = host.Do(command);
        EXPECT_TRUE(reply.done) << command << ": " << reply.text;
        return reply.text.substr(reply.text.find(' ') + 1, reply.text.size() - reply.text.find(' ') - 2);
    };
    const std::string doc = made("new");
    const std::string spread = made("spread " + doc + " -612 -396 612 396 1000 0");
    made("page " + doc + " " + spread + " 388 -396 1000 396");
    const std::string frame = made("item " + doc + " " + spread + " graphic 0 0 100 50 x=500 stroke=2");
    const std::string group = made("group " + doc + " " + spread);
    const std::string spline = made("item " + doc + " " + group + " spline 0 0 10 10 x=600 xscale=2");
    const std::string placed = made("item " + doc + " " + spread + " placed 0 0 10 10 xscale=1.5 anchored");
    const std::string story = made("story " + doc + " 100");
    const std::string text = made("item " + doc + " " + spread + " text 0 0 100 100 x=700");
    made("thread " + doc + " " + story + " " + text + " 100");
    made("textattr " + doc + " " + story + " 0 10 0x1B03 20");
    made("select " + doc + " 1 " + frame + " " + placed);
    // Moves are refused with code 3 from here on. Since no command has run yet, undo has nothing
    // to undo.
    made("refuse move 3");
    EXPECT_EQ(host.Do("undo").text, "nothing to undo\n");
    // Each of these fails: an unknown parent 999, an unknown kind "blob", a path with only three
    // numbers, and an unknown option "tilt".
    for (const std::string& bad : { std::string(" 999 graphic 0 0 1 1"), " " + spread + " blob 0 0 1 1",
             " " + spread + " graphic 0 0 1", " " + spread + " graphic 0 0 1 1 tilt=3" })
        EXPECT_FALSE(host.Do("item " + doc + bad).done) << bad;
    EXPECT_FALSE(host.Do("thread " + doc + " " + story + " " + frame + " 10").done); // not a text frame
    // The range 5..500 runs past the story's 100 characters.
    EXPECT_FALSE(host.Do("selecttext " + doc + " 1 " + story + " 5 500").done);

    const std::string state = host.State();
    // The frame at x=500 spans 500..600. The spline's 10-wide path doubles to 20 (600..620) with
    // scale 1,1. The placed content keeps 1.5, so 10 becomes 15. textattr sets the first value of
    // 0..10 to 20, and the other 90 characters keep 12.
    for (const std::string& line : {
             "  selection 1 items " + frame + "," + placed + "\n",
             "  spread " + spread + " inner -612,-396,612,396 matrix 1,0,0,1,1000,0\n",
             std::string("    page 388,-396,1000,396\n"),
             "  item " + frame + " graphic spread " + spread + " parent " + spread
                 + " bounds 500,0,600,50 rotation 0 shear 0 scale 1,1 stroke 2\n",
             // A frame keeps its scaling in its path; placed content keeps its factor.
             "  item " + spline + " spline spread " + spread + " parent " + group + " bounds 600,0,620,10 rotation 0 shear 0 scale 1,1",
             "  item " + placed + " placed spread " + spread + " parent " + spread + " bounds 0,0,15,10 rotation 0 shear 0 scale 1.5,1 stroke 1 anchored\n",
             "  story " + story + "\n    run 0 10 20,1,0,0,1,-1,1,0\n    run 10 90 12,1,0,0,1,-1,1,0\n",
             std::string("active selection layout\n"), std::string("commands\neffects\n") }) {
        EXPECT_NE(state.find(line), std::string::npos) << line << "\n" << state;
    }
    made("selecttext " + doc + " 1 " + story + " 5 15");
    EXPECT_NE(host.State().find("  selection 1 text " + story + " 5-15\n"), std::string::npos);
    EXPECT_NE(host.State().find("active selection text\n"), std::string::npos);
    // A new window comes to the front with nothing selected; the user switches back to the old one.
    made("window " + doc);
    EXPECT_NE(host.State().find("active selection defaults\n"), std::string::npos);
    made("activate " + doc + " 2");
    EXPECT_NE(host.State().find("active selection text\n"), std::string::npos);
    // Only two windows exist, so activating window 3 fails.
    EXPECT_FALSE(host.Do("activate " + doc + " 3").done);
}

TEST_F(PageLayoutHostTest, SnapshotOfALayoutWindow)
{
    HostProcess host;
    ASSERT_TRUE(host.Do("new").done);
    auto channel = standin::ProcessChannel::Open(host.pid());
    ASSERT_TRUE(channel);
    const std::string folder = (env.root() / "shots").string();
    fs::create_directories(folder);
    ASSERT_TRUE(channel->Send({ standin::toolkit::kSnapshotFrame, standin::Bytes(folder.begin(), folder.end()) }));
    // The reply has to arrive before Clock::Now() + 10.
    auto reply = channel->Receive(standin::Clock::Now() + 10);
    ASSERT_TRUE(reply);
    std::vector<fs::path> pictures;
    for (const auto& entry : fs::directory_iterator(folder))
        pictures.push_back(entry.path());
    // Exactly one picture is expected. Bytes 1..3 of a PNG file spell "PNG".
    ASSERT_EQ(pictures.size(), 1u);
    std::ifstream png(pictures[0], std::ios::binary);
    char magic[4] = {};
    png.read(magic, 4);
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
    EXPECT_EQ(host.Quit(), 0);
}

TEST_F(PageLayoutHostTest, ControlProgramRunsCommandsFromAShell)
{
    HostProcess host;
    // The control program prints the host's reply. It exits with 0 on success and with 1 for the
    // unknown document 7.
    trelvo_helper::testing::ChildProcess control({ HostProcess::ControlPath(), "new" }, {}, true);
    EXPECT_EQ(control.ReadLine(), "document 1");
    EXPECT_EQ(control.Wait(false), 0);
    trelvo_helper::testing::ChildProcess state({ HostProcess::ControlPath(), "state" }, {}, true);
    EXPECT_EQ(state.ReadLine(), "document 1 \"Untitled-1\" path none");
    EXPECT_EQ(state.Wait(false), 0);
    trelvo_helper::testing::ChildProcess bad({ HostProcess::ControlPath(), "close", "7" }, {}, true);
    EXPECT_EQ(bad.ReadLine(), "no such document");
    EXPECT_EQ(bad.Wait(false), 1);
    EXPECT_EQ(host.Quit(), 0);
}

// The favourites the configuration window archives in the host's preferences, read from the file.
TEST_F(PageLayoutHostTest, TheDumpListsTheFavouritesOfTheHostsPreferences)
{
    // Each call replaces the host's preferences file with a single favourites key holding value.
    const auto write = [&](const std::string& value) {
        const fs::path folder = env.home() / "Library" / "Preferences";
        fs::create_directories(folder);
        std::ofstream(folder / "org.trelvo.standin.PageLayoutHost.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
               "<key>TrelvoFavsDefaultsKey</key>" << value << "</dict></plist>";
    };
    HostProcess host;
    const auto favourites = [&] {
        const std::string state = host.State();
        const std::size_t at = state.find("\nfavourites ");
        // Returns the "favourites" line of the state dump without its newline, or an empty string
        // if the line is missing. at + 1 skips the newline that was found.
        return at == std::string::npos ? std::string() : state.substr(at + 1, state.find('\n', at + 1) - at - 1);
    };
    EXPECT_EQ(favourites(), "favourites none");
    // Archived arrays: <true/><false/><true/>, then <true/><integer>3</integer>.
    write("<data>PD94bWwgdmVyc2lvbj0iMS4wIiBlbmNvZGluZz0iVVRGLTgiPz48cGxpc3QgdmVyc2lvbj0iMS4wIj48YXJyYXk+PHRydWUvPjxm"
          "YWxzZS8+PHRydWUvPjwvYXJyYXk+PC9wbGlzdD4=</data>");
    // The file is rewritten while the host runs, so each state dump reads the preferences afresh.
    // An array of booleans prints as 1s and 0s.
    EXPECT_EQ(favourites(), "favourites 1 0 1");
    write("<data>PD94bWwgdmVyc2lvbj0iMS4wIiBlbmNvZGluZz0iVVRGLTgiPz48cGxpc3QgdmVyc2lvbj0iMS4wIj48YXJyYXk+PHRydWUvPjxp"
          "bnRlZ2VyPjM8L2ludGVnZXI+PC9hcnJheT48L3BsaXN0Pg==</data>");
    // An archived array that holds an integer among its booleans cannot be read.
    EXPECT_EQ(favourites(), "favourites unreadable");
    write("<string>yes</string>");
    // A string value where data is expected is unreadable too.
    EXPECT_EQ(favourites(), "favourites unreadable");
    EXPECT_EQ(host.Quit(), 0);
}

}
