// Two deliverables in one process (the Hudlet framework and a second one carrying the framework's
// own units, as the core library does) share one platform and keep two current bundles.
#include "HudletMac.h"

#include <standin/events.h>
#include <standin/process.h>
#include <standin/process/registry.h>
#include <standin/toolkit.h>
#include <testsupport/temp_environment.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fstream>
#include <unistd.h>

extern "C" {
// C-linkage probes defined in the second deliverable, so these tests can see the platform as that
// code sees it.
void ProbeSetBundle(const char* path);
void ProbeBundlePath(char* path, int size);
void* ProbeMainQueue();
int ProbeWindowCount();
void ProbeProcessName(char* name, int size);
}

namespace {

// The probe writes a string of at most 1024 bytes, terminator included, into a zeroed buffer.
std::string ProbeText(void (*call)(char*, int))
{
    char text[1024] = {};
    call(text, sizeof text);
    return text;
}

// The same walk as ProbeWindowCount, but done from this test's side, to show both sides read one
// window list.
int OwnWindowCount()
{
    int count = 0;
    for (WindowRef window = GetWindowList(); window; window = GetNextWindow(window))
        ++count;
    return count;
}

class OnePlatform : public ::testing::Test {
protected:
    trelvo::test::TempEnvironment env;
};

TEST_F(OnePlatform, BothSeeOneProcessRecordAndOneMainQueue)
{
    // The registration object is kept alive for the whole test, so the process record stays in
    // place.
    auto registration = standin::RegisterProcess("DeliverablesProbe", 'DlvP', "org.trelvo.test.deliverables");
    EXPECT_EQ(ProbeText(ProbeProcessName), "DeliverablesProbe");
    // Exactly one record for this pid means the two deliverables did not each register the
    // process.
    int records = 0;
    for (const auto& record : standin::ListProcesses())
        records += record.pid == getpid();
    EXPECT_EQ(records, 1);
    // The probe and the test see the same main event queue pointer.
    EXPECT_EQ(ProbeMainQueue(), static_cast<void*>(GetMainEventQueue()));
}

TEST_F(OnePlatform, AHudletWindowJoinsTheOneWindowListAndLeavesTheOtherBundleAlone)
{
    // A minimal bundle folder with only an identifier in its Info.plist, enough for the probe to
    // make it its current bundle.
    const auto bundle = env.home() / "Probe.app";
    std::filesystem::create_directories(bundle / "Contents");
    std::ofstream(bundle / "Contents/Info.plist")
        << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key>"
           "<string>org.trelvo.test.probe</string></dict></plist>";
    ProbeSetBundle(bundle.c_str());
    ASSERT_EQ(ProbeText(ProbeBundlePath), bundle.string());

    const int before = ProbeWindowCount();
    {
        // The framework makes its own bundle current when its first window opens.
        Trelvo::HudletMac window(Point { 200, 300 }, CFSTR("Size"), 50, 0, 100);
        // The framework's window shows up both in the probe's count and in the test's own count.
        EXPECT_EQ(ProbeWindowCount(), before + 1);
        EXPECT_EQ(OwnWindowCount(), before + 1);
        // The framework made its own bundle current without changing the probe's current bundle.
        EXPECT_EQ(ProbeText(ProbeBundlePath), bundle.string());
    }
    // Pending events are run before counting again, to see the window gone after the HudletMac is
    // destroyed.
    standin::events::RunUntilIdle();
    EXPECT_EQ(ProbeWindowCount(), before);
}

TEST_F(OnePlatform, NoDeliverableExportsTheFrameworkUnits)
{
    // None of these framework entry points may be visible in the process's global symbol scope.
    for (const char* name : { "_ZN3qvx9GetBundleEv", "_ZN3qvx9SetBundleEPK10__CFString", "GetCurrentBundle" })
        EXPECT_EQ(dlsym(RTLD_DEFAULT, name), nullptr) << name;
}

}
