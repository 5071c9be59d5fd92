/*
 * Tests the favourites configuration window. The controller builds one row per tool attribute in
 * gTools and defaults every flag to favourite on a first run. Ticking a check box updates the
 * attribute, the feedback view's menu and the stored preference, and stored values are read back
 * in this process or in a second one. Each test starts from a pristine copy of gTools with every
 * favourite cleared, in a temporary environment and with no feedback view. The helpers read
 * results back directly: flags from gTools, and the stored array by unarchiving the preferences
 * file on disk.
 */
#include "IDTrelvoConfig.h"
#include "IDZephrinManager.h"
#include "recording_helper.h"
#include "selection_test_friend.h"

#include "QvxMacUtils.h"

#include <standin/cocoa.h>
#include <testsupport/temp_environment.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The stored form under this key is keyed-archived data of an array of booleans, as ArchivedFlags
// and StoredOnDisk write and read it.
const CFStringRef kKey = CFSTR("TrelvoFavsDefaultsKey");
// Row of Geom: Shear among the 17 rows; the first test checks that it points at
// gTools[0].attrs[7].
constexpr std::size_t kShearRow = 7;
// Copy of gTools taken before any test runs, so SetUp can undo what earlier tests and controllers
// wrote into the table.
const auto kPristineTools = std::to_array(gTools);

// Flattens the favourite flags in tool order, then attribute order, counting only the first
// numAttributes entries of each tool.
std::vector<bool> Favourites()
{
    std::vector<bool> flags;
    for (const Tool& tool : gTools)
        for (int a = 0; a < tool.numAttributes; ++a)
            flags.push_back(tool.attrs[a].favorite != 0);
    return flags;
}

// What the preferences file of this process's domain holds under the key, read from disk.
std::vector<bool> StoredOnDisk()
{
    // Reads the file itself instead of asking CFPreferences, so a registered default does not show
    // up; the first test relies on this to tell registering from storing.
    std::string path = standin::cf::PreferencesFilePath(kCFPreferencesCurrentApplication, kCFPreferencesAnyHost);
    CFPropertyListRef plist = standin::cf::ReadPropertyListFile(path, kCFPropertyListImmutable);
    std::vector<bool> flags;
    if (!plist)
        return flags;
    // A missing value, or data that does not unarchive to an array, adds nothing and leaves the
    // result empty.
    CFArrayRef array = NSKeyedUnarchiver::unarchiveObjectWithData(
        CFDictionaryGetValue(static_cast<CFDictionaryRef>(plist), kKey));
    for (CFIndex i = 0; array && i < CFArrayGetCount(array); ++i)
        flags.push_back(NSNumber::boolValue(CFArrayGetValueAtIndex(array, i)));
    CFRelease(plist);
    return flags;
}

// Writes a raw value and flushes it to disk so that the next controller built reads it; a failed
// flush fails the current test.
void Store(CFTypeRef value)
{
    CFPreferencesSetAppValue(kKey, value, kCFPreferencesCurrentApplication);
    ASSERT_TRUE(CFPreferencesAppSynchronize(kCFPreferencesCurrentApplication));
}

// The caller owns the returned data.
CFDataRef ArchivedFlags(const std::vector<bool>& flags)
{
    CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    for (bool flag : flags)
        CFArrayAppendValue(array, NSNumber::numberWithBool(flag ? YES : NO));
    CFDataRef data = NSKeyedArchiver::archivedDataWithRootObject(array);
    CFRelease(array);
    return data;
}

class ConfigWindow : public ::testing::Test {
protected:
    trelvo::test::TempEnvironment env;
    NSAutoreleasePool pool;

    void SetUp() override
    {
        // Clears every favourite after restoring, so a first-run default can only come from the
        // controller.
        std::copy(kPristineTools.begin(), kPristineTools.end(), gTools);
        for (Tool& tool : gTools)
            for (Attr& attr : tool.attrs)
                attr.favorite = 0;
        // WithoutItsNibNothingOpens points this at an empty bundle instead.
        qvx::SetBundle(CFSTR(TRELVO_INDESIGN_BUNDLE));
        // Drops any feedback view left by an earlier test, so the menu checks see the one built
        // during this test.
        qvx::IDZephrinManager::_instance.disposeFeedbackView();
        IDComputeSelectionUtilsTestFriend::SetAvailableTools({ kCorvantIDGeometryTool });
    }
    void TearDown() override
    {
        qvx::IDZephrinManager::_instance.disposeFeedbackView();
        IDComputeSelectionUtilsTestFriend::Clear();
    }

    static bool Offers(const char* title)
    {
        auto titles = AttributeMenuTitles(qvx::IDZephrinManager::_instance._feedbackView.get());
        return std::find(titles.begin(), titles.end(), title) != titles.end();
    }

    // Clicks the centre of the check box in column 1; a zero width means the row has no laid-out
    // box, and the helper stops there with a failure.
    static void ClickCheckBox(std::size_t row)
    {
        IDTrelvoConfigController* controller = defaultAttrConfigController();
        HIRect box = controller->tableView()->checkBoxFrame(row, 1);
        ASSERT_GT(box.size.width, 0);
        standin::toolkit::ClickInWindow(controller->window(), CGPointMake(CGRectGetMidX(box), CGRectGetMidY(box)));
    }
};

TEST_F(ConfigWindow, FirstRunMakesEveryAttributeAFavouriteWithOneRowEach)
{
    InitCocoaObjects(gTools);
    IDTrelvoConfigController* controller = defaultAttrConfigController();
    ASSERT_NE(controller, nullptr);
    // InitCocoaObjects turned the 17 cleared flags into favourites.
    EXPECT_EQ(Favourites(), std::vector<bool>(17, true));
    ASSERT_EQ(controller->bindingsArray()->count(), 17u);
    IDTrelvoAttr* shear = controller->bindingsArray()->objectAtIndex(kShearRow);
    EXPECT_EQ(shear->attrName(), "Geom: Shear");
    // Rows point into gTools itself, so a row's change writes through to the table.
    EXPECT_EQ(shear->attrPtr(), &gTools[0].attrs[kShearRow]);
    EXPECT_EQ(controller->bindingsArray()->objectAtIndex(9)->attrName(), "Text: Point Size");
    EXPECT_EQ(controller->bindingsArray()->objectAtIndex(16)->position(), 16);
    EXPECT_FALSE(controller->isWindowLoaded()); // the nib's window waits for the first show
    EXPECT_TRUE(StoredOnDisk().empty());         // the default is registered, not stored
}

TEST_F(ConfigWindow, UntickingACheckBoxClearsTheFlagRebuildsTheMenuAndStoresAllFlags)
{
    InitCocoaObjects(gTools);
    OpenTrelvoConfigWindow();
    WindowRef window = defaultAttrConfigController()->window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(IsWindowVisible(window));

    // One click reaches the attribute, the row, the feedback view's menu and the preferences file.
    ClickCheckBox(kShearRow);

    EXPECT_EQ(gTools[0].attrs[kShearRow].favorite, 0);
    EXPECT_EQ(defaultAttrConfigController()->bindingsArray()->objectAtIndex(kShearRow)->favorite(), NO);
    // The feedback window was made (hidden) and offers the attribute no more.
    ASSERT_NE(qvx::IDZephrinManager::_instance._feedbackView, nullptr);
    EXPECT_FALSE(qvx::IDZephrinManager::_instance._feedbackView->IsShown());
    EXPECT_FALSE(Offers("Geom: Shear"));
    EXPECT_TRUE(Offers("Geom: Rotation"));
    // The whole table of 17 flags is stored, not only the changed one.
    std::vector<bool> expected(17, true);
    expected[kShearRow] = false;
    EXPECT_EQ(StoredOnDisk(), expected);

    // The picture shows every row's name; the snapshot is there to be looked at.
    standin::toolkit::ClearTextsDrawn();
    auto snapshot = env.root() / "IDTrelvoConfig.png";
    ASSERT_TRUE(standin::toolkit::SnapshotWindow(window, snapshot.c_str()));
    if (const char* folder = std::getenv("TRELVO_STANDIN_SNAPSHOTS"))
        std::filesystem::copy_file(snapshot, std::filesystem::path(folder) / "IDTrelvoConfig.png",
            std::filesystem::copy_options::overwrite_existing);
    // Two names from different tools, each expected exactly once; each comparison adds 0 or 1.
    int names = 0;
    for (const auto& text : standin::toolkit::TextsDrawn())
        names += text.text == u"Geom: Shear" || text.text == u"Text: Skew Angle";
    EXPECT_EQ(names, 2);

    // Ticking it again: favourite once more, stored again.
    ClickCheckBox(kShearRow);
    EXPECT_EQ(gTools[0].attrs[kShearRow].favorite, 1);
    EXPECT_EQ(StoredOnDisk(), std::vector<bool>(17, true));
    EXPECT_TRUE(Offers("Geom: Shear"));
}

// Run by the test below in a process of its own, with the same HOME.
TEST_F(ConfigWindow, SecondProcessPart)
{
    // Only the parent test sets this, to its HOME; run on its own, this test skips.
    const char* home = std::getenv("TRELVO_CONFIG_SECOND_PROCESS");
    if (!home)
        GTEST_SKIP() << "run by StoredFavouritesReachASecondProcess";
    // HOME must change before InitCocoaObjects, so the controller reads the parent's preferences
    // file.
    ASSERT_EQ(setenv("HOME", home, 1), 0);
    InitCocoaObjects(gTools);
    std::vector<bool> expected(17, true);
    expected[kShearRow] = false;
    // The cleared flag can only come from the stored preference, since SetUp cleared every flag in
    // this process.
    EXPECT_EQ(Favourites(), expected);
}

TEST_F(ConfigWindow, StoredFavouritesReachASecondProcess)
{
    InitCocoaObjects(gTools);
    // The child passes only if this call stored the flags, because no window is shown here.
    defaultAttrConfigController()->bindingsArray()->objectAtIndex(kShearRow)->setFavorite(NO);

    // The binary reruns itself through /proc/self/exe, filtered to SecondProcessPart.
    std::string self = std::filesystem::read_symlink("/proc/self/exe");
    std::string filter = "--gtest_filter=ConfigWindow.SecondProcessPart";
    char* argv[] = { self.data(), filter.data(), nullptr };
    ASSERT_EQ(setenv("TRELVO_CONFIG_SECOND_PROCESS", env.home().c_str(), 1), 0);
    pid_t child = 0;
    int spawned = posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, environ);
    // Unset at once so that later tests here do not run as the child; the child got its
    // environment at spawn.
    unsetenv("TRELVO_CONFIG_SECOND_PROCESS");
    ASSERT_EQ(spawned, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The child's exit status carries its gtest result, and a crash fails WIFEXITED.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

struct StoredCase {
    const char* name;
    std::vector<bool> stored; // empty: `garbage` is stored instead
    CFTypeRef garbage;
    std::vector<bool> expected;
};

// With ten stored flags and 2 and 9 cleared, the first ten rows take the stored values and rows 10
// to 16 keep the default true.
std::vector<bool> TenThenDefault()
{
    std::vector<bool> flags(17, true);
    flags[2] = flags[9] = false;
    return flags;
}

TEST_F(ConfigWindow, StoredValuesShorterOrNotAnArrayOfBooleans)
{
    std::vector<bool> ten(10, true);
    ten[2] = ten[9] = false;
    std::vector<bool> thirty(30, false);
    CFStringRef text = CFSTR("garbage");
    const UInt8 notAPlist[] = { 'x', 'y' };
    CFDataRef junk = CFDataCreate(nullptr, notAPlist, sizeof notAPlist);
    int one = 1;
    CFNumberRef number = CFNumberCreate(nullptr, kCFNumberIntType, &one);
    CFArrayRef numbers = CFArrayCreate(nullptr, reinterpret_cast<const void**>(&number), 1, &kCFTypeArrayCallBacks);
    // An XML property list of an array of integer numbers, not keyed-archived booleans.
    CFDataRef archivedNumbers = CFPropertyListCreateXMLData(nullptr, numbers);

    // Shorter arrays fill the first rows, longer ones are read up to 17 rows, and anything else
    // leaves all flags true.
    const StoredCase cases[] = {
        { "ten stored, the rest default", ten, nullptr, TenThenDefault() },
        { "thirty stored, read up to the table", thirty, nullptr, std::vector<bool>(17, false) },
        { "a string", {}, text, std::vector<bool>(17, true) },
        { "data that is no property list", {}, junk, std::vector<bool>(17, true) },
        { "an archived array of numbers", {}, archivedNumbers, std::vector<bool>(17, true) },
    };
    for (const StoredCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.garbage)
            Store(c.garbage);
        else
            Store(ArchivedFlags(c.stored));
        // gTools is not reset between cases: the default cases follow one that set every flag
        // false, so each build must rewrite every flag.
        auto controller = IDTrelvoConfigController::initWithTools(gTools);
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(Favourites(), c.expected);
        EXPECT_EQ(controller->bindingsArray()->count(), 17u);
    }
    CFRelease(archivedNumbers);
    CFRelease(numbers);
    CFRelease(number);
    CFRelease(junk);
}

TEST_F(ConfigWindow, OpeningTwiceShowsTheSameControllersWindow)
{
    InitCocoaObjects(gTools);
    IDTrelvoConfigController* controller = defaultAttrConfigController();
    OpenTrelvoConfigWindow();
    WindowRef first = controller->window();
    // A second init and open must reuse the same controller and window.
    InitCocoaObjects(gTools);
    OpenTrelvoConfigWindow();
    EXPECT_EQ(defaultAttrConfigController(), controller);
    EXPECT_EQ(controller->window(), first);
    EXPECT_EQ(FrontWindow(), first);

    // Closed by the user, it is put away and comes back on the next open.
    EventRef close = nullptr;
    // Sends the close event a close box would send; the window is expected to be hidden but still
    // valid, and to be shown again on the next open.
    CreateEvent(nullptr, kEventClassWindow, kEventWindowClose, 0, kEventAttributeNone, &close);
    SendEventToEventTarget(close, GetWindowEventTarget(first));
    ReleaseEvent(close);
    EXPECT_FALSE(IsWindowVisible(first));
    OpenTrelvoConfigWindow();
    EXPECT_TRUE(IsValidWindowPtr(first));
    EXPECT_TRUE(IsWindowVisible(first));
}

TEST_F(ConfigWindow, WithoutItsNibNothingOpens)
{
    std::filesystem::path empty = env.root() / "NoNib";
    // A bundle whose Resources folder is empty, so the nib cannot load.
    std::filesystem::create_directories(empty / "Contents" / "Resources");
    qvx::SetBundle(PPx::CFString(empty.c_str()).UseRef());
    WindowRef before = FrontWindow();

    // The bracketed part of the message between the prefix and the text is not checked.
    testing::internal::CaptureStderr();
    InitCocoaObjects(gTools);
    std::string err = testing::internal::GetCapturedStderr();

    EXPECT_NE(err.find("Trelvo: ["), std::string::npos) << err;
    EXPECT_NE(err.find("] Failed to load IDTrelvoConfig nib file.\n"), std::string::npos) << err;
    // No controller is kept, and opening afterwards leaves the front window unchanged.
    EXPECT_EQ(defaultAttrConfigController(), nullptr);
    OpenTrelvoConfigWindow();
    EXPECT_EQ(FrontWindow(), before);
}

}
