#include "Platform.h"

#include "FBAAlert.h"
#include "QvxMacUtils.h"

#include <standin/events.h>
#include <standin/launch.h>
#include <standin/loop.h>
#include <standin/notification.h>
#include <standin/process/registry.h>
#include <testsupport/temp_environment.h>

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The preferences folder must exist before WritePreferences can create the file in it.
        fs::create_directories(env.home() / "Library/Preferences");
        bundle = env.root() / "Core.bundle";
        fs::create_directories(bundle / "Contents/Resources/English.lproj");
        std::ofstream(bundle / "Contents/Resources/English.lproj/Localizable.strings")
            << "\"ILCS2SettingsFolder\" = \"Illustrator Einstellungen\";\n";
        PPx::CFString path(bundle.string());
        qvx::SetBundle(path.UseRef());
    }

    void WritePreferences(const std::string& body)
    {
        std::ofstream(env.home() / "Library/Preferences/com.karvesta.trelvo.orbimenuhelper.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>" << body << "</dict></plist>";
    }

    trelvo::test::TempEnvironment env;
    fs::path bundle;
    // Every test shares this one process-wide instance.
    qvx::Platform& platform = qvx::Platform::instance();
};

}

TEST_F(PlatformTest, PortPreferenceFromTheRealPreferencesFile)
{
    const char* helper = "com.karvesta.trelvo.orbimenuhelper";
    EXPECT_EQ(platform.GetSocketPort(5539, helper), 5539);
    WritePreferences("<key>Port 5539</key><integer>6000</integer>");
    EXPECT_EQ(platform.GetSocketPort(5539, helper), 6000);
    // Only the key named after the requested default port is read, so asking with 5540 gives 5540.
    EXPECT_EQ(platform.GetSocketPort(5540, helper), 5540);
    WritePreferences("<key>Port 5539</key><integer>0</integer>");
    // A stored 0 falls back to the default as well.
    EXPECT_EQ(platform.GetSocketPort(5539, helper), 5539);
    // A port is an unsigned 16-bit number; outside that, the default after a line.
    for (const auto& [stored, port] : std::vector<std::pair<long long, int>> {
             { 47542, 47542 }, { 65535, 65535 }, { 1, 1 }, { 65536, 5539 }, { 70000, 5539 }, { -1, 5539 },
             { -47542, 5539 }, { 4294967296LL, 5539 }, { 4294982297LL, 5539 }, { 9223372036854775807LL, 5539 } }) {
        // For each stored value the answered port is checked, and the warning line must appear
        // exactly when that port differs from the stored value.
        WritePreferences("<key>Port 5539</key><integer>" + std::to_string(stored) + "</integer>");
        testing::internal::CaptureStderr();
        EXPECT_EQ(platform.GetSocketPort(5539, helper), port) << stored;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.find("the preference \"Port 5539\" of " + std::string(helper) + " is " + std::to_string(stored)
                      + ", not a port (1-65535); using port 5539")
                != std::string::npos,
            port != stored)
            << said;
    }
    WritePreferences("<key>Port 5539</key><string>6000</string><key>TraceLevel</key><integer>60</integer>");
    // A value stored as a string is not taken as a port, while an integer under another key reads
    // normally.
    EXPECT_EQ(platform.GetSocketPort(5539, helper), 5539);
    EXPECT_EQ(platform.GetPrefsFileInteger("TraceLevel", 20, helper), 60);
    // Another helper name reads another file, which does not exist, so the default 20 comes back.
    EXPECT_EQ(platform.GetPrefsFileInteger("TraceLevel", 20, "com.karvesta.trelvo.orbimenu"), 20);
}

// A POSIX path is UTF-8: a name outside ASCII reaches Launch Services whole.
TEST_F(PlatformTest, LaunchAppTakesAPathOutsideAscii)
{
    // The expected URL percent-encodes each UTF-8 byte of the name, and the space.
    const fs::path file = env.home() / "Caf\u00E9 \u660E\u308B\u3055.txt";
    std::ofstream(file) << "x";
    standin::launch::ResetRecords();
    EXPECT_EQ(platform.launchApp(file.c_str()), noErr);
    EXPECT_EQ(standin::launch::OpenedURLs(),
        std::vector<std::string> { "file://" + env.home().string() + "/Caf%C3%A9%20%E6%98%8E%E3%82%8B%E3%81%95.txt" });
}

TEST_F(PlatformTest, CreatesFoldersAndPackages)
{
    PPx::FSObject home(env.home().string());
    PPx::FSObject plain(home, CFSTR("Set"));
    platform.CreateFolder(plain, false);
    EXPECT_TRUE(plain.IsFolder());
    try {
        // A second create without replace throws a LogicError with the code 'logc'.
        platform.CreateFolder(plain, false);
        FAIL();
    } catch (const PPx::LogicError& e) {
        EXPECT_EQ(e.What(), SInt32('logc'));
        EXPECT_EQ(e.Reason(), "Folder exists and inReplace is false");
    }

    PPx::FSObject package(home, CFSTR("Skin.bundle"));
    // With replace true a new .bundle folder is created, and its Finder flags gain kHasBundle.
    platform.CreateFolder(package, true);
    FSRef ref = package.UseRef();
    FSCatalogInfo info;
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr), noErr);
    // The Finder flags are big-endian bytes 8 and 9 of the Finder info.
    EXPECT_EQ(((info.finderInfo[8] << 8) | info.finderInfo[9]) & kHasBundle, kHasBundle);

    PPx::FSObject orphan(PPx::FSObject(home, CFSTR("none")), CFSTR("child"));
    // A parent that does not exist makes creation throw an OSError.
    EXPECT_THROW(platform.CreateFolder(orphan, false), PPx::OSError);
}

TEST_F(PlatformTest, ReadsFilesSizesAndDeletes)
{
    std::ofstream(env.home() / "empty");
    std::ofstream(env.home() / "data") << "0123456789";
    qvx::BytesBubble buffer(4ul);
    // An empty file reads as zero bytes with offset 0 and length 0.
    EXPECT_EQ(platform.readFile(buffer, PPx::FSObject((env.home() / "empty").string()), 0, 0), 0);
    EXPECT_EQ(buffer.size(), 0u);
    // Offset 2 and length 3 of "0123456789" give "234".
    EXPECT_EQ(platform.readFile(buffer, PPx::FSObject((env.home() / "data").string()), 2, 3), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data())), "234");
    // Length 0 reads the whole file, growing the 4-byte buffer to 10.
    EXPECT_EQ(platform.readFile(buffer, PPx::FSObject((env.home() / "data").string()), 0, 0), 0);
    EXPECT_EQ(buffer.size(), 10u);
    EXPECT_EQ(platform.readFile(buffer, PPx::FSObject((env.home() / "missing").string()), 0, 0), -1);
    try {
        // Offset 8 plus length 5 runs past the 10-byte end, which throws with eofErr rather than
        // reading the 2 bytes left.
        platform.readFile(buffer, PPx::FSObject((env.home() / "data").string()), 8, 5);
        FAIL();
    } catch (const PPx::OSError& e) {
        EXPECT_EQ(e.GetStatus(), eofErr);
    }
    EXPECT_EQ(platform.fileSize(PPx::FSObject((env.home() / "data").string())), 10ul);
    // A missing file has size 0 rather than an error.
    EXPECT_EQ(platform.fileSize(PPx::FSObject((env.home() / "missing").string())), 0ul);

    EXPECT_EQ(platform.deleteFile((env.home() / "data").string()), 0);
    EXPECT_FALSE(fs::exists(env.home() / "data"));
    // Deleting a file that is already gone also answers 0.
    EXPECT_EQ(platform.deleteFile((env.home() / "data").string()), 0);
    fs::create_directories(env.home() / "full/inner");
    // A folder that still holds entries is not deleted.
    EXPECT_NE(platform.deleteFile((env.home() / "full").string()), 0);
}

TEST_F(PlatformTest, FindsTheActionsPaletteOnlyInAnExistingSettingsFolder)
{
    // Without a settings folder the palette file is invalid for both kinds 0 and 1.
    EXPECT_FALSE(platform.getActionsPaletteFile(1).IsValid());
    EXPECT_FALSE(platform.getActionsPaletteFile(0).IsValid());
    fs::create_directories(env.home() / "Library/Preferences/Adobe Photoshop CS2 Settings");
    PPx::FSObject palette = platform.getActionsPaletteFile(0);
    EXPECT_EQ(palette.GetPOSIXPath(),
        (env.home() / "Library/Preferences/Adobe Photoshop CS2 Settings/Actions Palette.psp").string());
    // The path is valid once the folder exists, even though the palette file itself is absent.
    EXPECT_FALSE(palette.Exists());
    // The drawing application's folder name comes from the bundle's strings.
    fs::create_directories(env.home() / "Library/Preferences/Illustrator Einstellungen");
    EXPECT_TRUE(platform.getActionsPaletteFile(2).IsValid());

    PPx::CFString nowhere((env.root() / "no bundle").string());
    qvx::SetBundle(nowhere.UseRef());
    // With a bundle path that does not exist, the lookup throws.
    EXPECT_THROW(platform.getActionsPaletteFile(0), PPx::RuntimeError);
}

namespace {

// Copies the 'triv' SInt32 parameter into userData; an event without it is left unhandled for
// other handlers.
OSStatus TakeInitialValue(EventHandlerCallRef, EventRef event, void* userData)
{
    SInt32 value = 0;
    if (GetEventParameter(event, 'triv', typeSInt32, nullptr, sizeof value, nullptr, &value) != noErr)
        return eventNotHandledErr;
    *static_cast<SInt32*>(userData) = value;
    return noErr;
}

}

TEST_F(PlatformTest, InitialValueIsPostedToTheMainQueueFromAnyThread)
{
    SInt32 received = 0;
    EventTypeSpec type = {'TrLe', 1};
    EventHandlerRef handler = nullptr;
    ASSERT_EQ(InstallApplicationEventHandler(TakeInitialValue, 1, &type, &received, &handler), noErr);
    OSStatus status = -1;
    // Posted from a worker thread that is joined at once; the event stays queued until this thread
    // runs the loop.
    std::thread([&] { status = platform.SetInitialAttributeValue(-42); }).join();
    EXPECT_EQ(status, noErr);
    EXPECT_EQ(GetNumEventsInQueue(GetMainEventQueue()), 1u);
    standin::events::RunUntilIdle();
    EXPECT_EQ(received, -42);
    RemoveEventHandler(handler);
}

TEST_F(PlatformTest, NoPluginAlertReportsInstallErrors)
{
    standin::notification::Reset();
    standin::notification::SetInstallFailure(-50);
    testing::internal::CaptureStderr();
    // A failure installing the notification becomes the returned status and is logged after a
    // bracketed prefix.
    EXPECT_EQ(platform.openNoPluginFBAAlert(5540), -50);
    std::string line = testing::internal::GetCapturedStderr();
    EXPECT_NE(line.find("Trelvo: ["), std::string::npos);
    EXPECT_NE(line.find("] NMInstall notification error: -50\n"), std::string::npos);
    standin::notification::Reset();
    EXPECT_EQ(platform.openNoPluginFBAAlert(5540), noErr);
    auto shown = standin::notification::ShownAlerts();
    ASSERT_EQ(shown.size(), 1u);
    // Dismissing the shown alert and running one loop pass leaves no FBAAlert counted as open.
    standin::notification::Dismiss(shown[0].request);
    standin::RunLoop::Main().RunOnce(0);
    EXPECT_EQ(trl::FBAAlert::_openedCount.load(), 0);

    // 36 characters is the hyphenated text form of a UUID.
    EXPECT_EQ(platform.GetUUIDString().GetLength(), 36);
}

TEST_F(PlatformTest, FrontProcessNameIsEmptyAndTracedWithoutAFrontProcess)
{
    testing::internal::CaptureStderr();
    // With no front process registered both lookups fail, each failure is traced, and the name
    // comes back empty.
    std::string name = platform.getFrontProcessName();
    std::string trace = testing::internal::GetCapturedStderr();
    EXPECT_EQ(name, "");
    EXPECT_NE(trace.find("Error while determining front-most app (GetFrontProcess)"), std::string::npos);
    EXPECT_NE(trace.find("Error while reading front-most app info (GetProcessInformation)"), std::string::npos);
}

TEST_F(PlatformTest, FrontProcessNameIsThatOfTheFrontProcess)
{
    // Registering this process and making it the front one yields its name, with nothing traced.
    auto registration = standin::RegisterProcess("Front Runner", 'FRNT', "com.example.front");
    standin::SetFrontProcessRecord(getpid());
    testing::internal::CaptureStderr();
    const std::string name = platform.getFrontProcessName();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(name, "Front Runner");
}
