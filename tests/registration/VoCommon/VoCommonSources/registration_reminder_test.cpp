/*
 * Tests the reminder that keeps the registration form in the login-items file loginwindow.plist in
 * the temporary home. shouldWeRun reads the form's entries under AutoLaunchedApplicationDictionary
 * and decides from their reminder dates whether the form runs; when it does, it removes the form's
 * entries and reports their stored count plus one. scheduleReminder replaces the form's entry with
 * a newly dated one, and UpdateLoginItems edits the same file for another program's helper. The
 * fixture builds plist text from small helpers, writes it before a call, and reads the result back
 * through NSDictionary or byte for byte. Tests that move time make the wall clock follow the
 * virtual clock, and TearDown turns the virtual clock off again.
 */
#include "VoDictionaryUtils.h"
#include "LoginItems.h"
#include "VoLoginItems.h"

#include <standin/cocoa/dates.h>
#include <standin/cocoa/property_lists.h>
#include <standin/core.h>
#include <standin/core/wall_clock.h>
#include <testsupport/temp_environment.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Same text as Bundle(); entries whose Path matches it, ignoring letter case, belong to the form.
constexpr const char* kBundle = "/Users/Shared/Applications/OSXRegAppKarvesta.app";

// Byte-for-byte reading lets tests prove a file was left untouched.
std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Plist(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}

// Keys in otherKeys come before the array, so tests can check they survive a rewrite.
std::string Items(const std::string& entries, const std::string& otherKeys = "")
{
    return Plist("<dict>" + otherKeys + "<key>AutoLaunchedApplicationDictionary</key><array>" + entries + "</array></dict>");
}

// Every entry starts with Hide false and its Path; more adds reminder or numReminds keys.
std::string Entry(const std::string& path, const std::string& more)
{
    return "<dict><key>Hide</key><false/><key>Path</key><string>" + path + "</string>" + more + "</dict>";
}

// Another program's entry with its own count of 9; the expected counts show it is never added to
// the form's.
const std::string kOtherItem = Entry("/Applications/Other.app", "<key>numReminds</key><integer>9</integer>");
const std::string kOtherKey = "<key>Version</key><string>keep me</string>";
// One date lies far after and one far before any test run, so the first is never due and the
// second always is.
const std::string kFuture = "<key>reminder</key><date>2100-01-01T00:00:00Z</date>";
const std::string kPast = "<key>reminder</key><date>2001-01-01T00:00:00Z</date>";

struct LaunchCase {
    const char* name;
    std::string file; // empty: no file
    // run is the result expected from shouldWeRun.
    BOOL run;
    bool unchanged;           // the file byte for byte
    CFIndex itemsAfter;       // -1: not looked at
    SInt32 numRemindsAfter;   // starts at 0
};

class RegistrationReminder : public ::testing::Test {
protected:
    // Creates Library/Preferences in the temporary home so Write can create the file.
    void SetUp() override { fs::create_directories(file().parent_path()); }
    void TearDown() override { standin::Clock::UseVirtual(false); }
    // The same path pathForPrefFolder gives for loginwindow.plist, as
    // TheStartupDictionaryHoldsItsKeys checks.
    fs::path file() const { return env.home() / "Library/Preferences/loginwindow.plist"; }
    void Write(const std::string& text) const { std::ofstream(file(), std::ios::binary) << text; }
    // The array of the file as it is now (retained by the pool).
    CFArrayRef ItemsOnDisk() const
    {
        // Null when the file is missing or not a plist dictionary; the array value is cast without
        // a type check.
        CFDictionaryRef root = NSDictionary::dictionaryWithContentsOfFile(
            static_cast<CFStringRef>(NSAutorelease(standin::cf::CreateStringUtf8(file().string()))));
        return root ? static_cast<CFArrayRef>(CFDictionaryGetValue(root, CFSTR("AutoLaunchedApplicationDictionary")))
                    : nullptr;
    }
    static CFStringRef Bundle() { return CFSTR("/Users/Shared/Applications/OSXRegAppKarvesta.app"); }
    // Each case starts from a freshly written file, or from none, with numReminds at 0. A missing
    // file must stay missing; an unchanged file must match byte for byte with no removal logged; a
    // changed one must log the removal and keep itemsAfter entries, none with the form's path.
    void CheckLaunch(const LaunchCase& c)
    {
        SCOPED_TRACE(c.name);
        fs::remove(file());
        if (!c.file.empty())
            Write(c.file);
        SInt32 numReminds = 0;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(shouldWeRun(Bundle(), numReminds), c.run);
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(numReminds, c.numRemindsAfter);
        if (c.file.empty()) {
            EXPECT_FALSE(fs::exists(file()));
            return;
        }
        if (c.unchanged) {
            EXPECT_EQ(ReadAll(file()), c.file);
            EXPECT_EQ(log.find("Removing Launch Item"), std::string::npos);
        } else {
            EXPECT_NE(log.find("Removing Launch Item"), std::string::npos);
            CFArrayRef items = ItemsOnDisk();
            ASSERT_NE(items, nullptr);
            EXPECT_EQ(CFArrayGetCount(items), c.itemsAfter);
            for (CFIndex i = 0; i < CFArrayGetCount(items); ++i)
                EXPECT_FALSE(dictionaryContainsString(static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(items, i)),
                    Bundle(), CFSTR("Path")));
            // The other program's entry and keys are written back as they were.
            const std::string after = ReadAll(file());
            EXPECT_NE(after.find("/Applications/Other.app"), std::string::npos);
            EXPECT_NE(after.find("keep me"), std::string::npos);
        }
    }

    // Members are built in declaration order and destroyed in reverse, so the pool goes before the
    // temporary environment.
    trelvo::test::TempEnvironment env;
    NSAutoreleasePool pool;
};


}

TEST_F(RegistrationReminder, TheLaunchCheckReadsTheFormsEntries)
{
    // A future date on any form entry gives NO and leaves the file untouched, even with a later
    // undated form entry. A past or missing date gives YES, removes every form entry and reports
    // the stored count plus one: 2 becomes 3, and no count gives 1. A reminder or count of the
    // wrong type counts as missing, and malformed entries that are not the form's stay. A file
    // whose root or array has the wrong shape, or that is cut off, gives YES and is left alone.
    const LaunchCase cases[] = {
        { "noFile", "", YES, true, -1, 0 },
        { "noArray", Plist("<dict>" + kOtherKey + "</dict>"), YES, true, -1, 0 },
        { "futureDate", Items(kOtherItem + Entry(kBundle, kFuture + "<key>numReminds</key><integer>2</integer>"), kOtherKey),
            NO, true, -1, 0 },
        { "pastDate", Items(Entry(kBundle, kPast + "<key>numReminds</key><integer>2</integer>") + kOtherItem, kOtherKey),
            YES, false, 1, 3 },
        { "noDate", Items(kOtherItem + Entry(kBundle, ""), kOtherKey), YES, false, 1, 1 },
        { "pathInOtherLetterCase",
            Items(kOtherItem + Entry("/users/shared/applications/osxregappkarvesta.APP", kPast), kOtherKey), YES, false, 1, 1 },
        { "futureThenUndated", Items(Entry(kBundle, kFuture) + kOtherItem + Entry(kBundle, ""), kOtherKey),
            NO, true, -1, 0 },
        { "wrongTypes",
            Items(kOtherItem
                    + Entry(kBundle, "<key>reminder</key><string>2100-01-01</string><key>numReminds</key><string>7</string>")
                    + "<dict><key>Path</key><integer>3</integer></dict><string>not an entry</string>",
                kOtherKey),
            YES, false, 3, 1 },
        { "rootNotADictionary", Plist("<array>" + Entry(kBundle, kFuture) + "</array>"), YES, true, -1, 0 },
        { "itemsNotAnArray",
            Plist("<dict><key>AutoLaunchedApplicationDictionary</key><string>" + std::string(kBundle) + "</string></dict>"),
            YES, true, -1, 0 },
        { "damaged", Items(Entry(kBundle, kFuture)).substr(0, 120), YES, true, -1, 0 } };
    for (const auto& c : cases)
        CheckLaunch(c);
}

TEST_F(RegistrationReminder, AnEntryIsDueAtTheVeryInstantOfItsDate)
{
    standin::WallClockFollowsVirtual(true);
    // The due time is a whole second 30 seconds ahead, so after 29 seconds the entry is not yet
    // due.
    const CFAbsoluteTime due = std::ceil(CFAbsoluteTimeGetCurrent()) + 30;
    CFDateRef date = static_cast<CFDateRef>(NSAutorelease(CFDateCreate(nullptr, due)));
    // The entry stores a count of 4, so a due run reports 5.
    CFMutableDictionaryRef entry = createStartupDictionary(Bundle(), 0, 4, nullptr, nullptr);
    CFDictionarySetValue(entry, CFSTR("reminder"), date);
    const void* entries[] = { entry };
    CFArrayRef items = CFArrayCreate(nullptr, entries, 1, &kCFTypeArrayCallBacks);
    const void* keys[] = { CFSTR("AutoLaunchedApplicationDictionary") };
    const void* values[] = { items };
    CFDictionaryRef root = CFDictionaryCreate(nullptr, keys, values, 1, &kCFTypeDictionaryKeyCallBacks,
        &kCFTypeDictionaryValueCallBacks);
    ASSERT_TRUE(NSDictionary::writeToFile(root, pathForPrefFolder(CFSTR("loginwindow.plist")), YES));
    CFRelease(root);
    CFRelease(items);
    CFRelease(entry);

    SInt32 numReminds = 0;
    standin::Clock::Advance(29);
    EXPECT_EQ(shouldWeRun(Bundle(), numReminds), NO);
    // Advances by the remaining interval until it reads exactly zero, at most five times, so the
    // check falls on the due instant itself.
    for (int step = 0; step < 5 && NSDate::timeIntervalSinceNow(date) != 0; ++step)
        standin::Clock::Advance(NSDate::timeIntervalSinceNow(date));
    ASSERT_EQ(NSDate::timeIntervalSinceNow(date), 0.0);
    ::testing::internal::CaptureStderr();
    // Zero seconds remaining counts as due: YES, a count of 4 plus 1, and the entry is removed.
    EXPECT_EQ(shouldWeRun(Bundle(), numReminds), YES);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(numReminds, 5);
    EXPECT_EQ(CFArrayGetCount(ItemsOnDisk()), 0);
}

TEST_F(RegistrationReminder, ARemindReplacesTheFormsEntryWithOneDatedToTheSecond)
{
    standin::WallClockFollowsVirtual(true);
    // An old form entry whose path differs only in letter case sits before the other program's
    // entry.
    Write(Items(Entry("/USERS/shared/Applications/OSXRegAppKarvesta.app", kPast) + kOtherItem, kOtherKey));
    ::testing::internal::CaptureStderr();
    // The old entry is removed and a new one is appended after the other program's entry, hence
    // index 1 below.
    scheduleReminder(14, Bundle(), 3, CFSTR("Karvesta Product"));
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Removing Launch Item"), std::string::npos);
    // The stored date is the whole-second floor of now plus 14 days; for now = 100.7 that is 100.7
    // + 1209600 = 1209700.7, stored as 1209700.
    const double expected = CFAbsoluteTimeGetCurrent() + 14 * 86400;

    CFArrayRef items = ItemsOnDisk();
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(CFArrayGetCount(items), 2);
    auto entry = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(items, 1));
    EXPECT_TRUE(CFEqual(CFDictionaryGetValue(entry, CFSTR("Path")), Bundle()));
    EXPECT_EQ(CFDictionaryGetValue(entry, CFSTR("Hide")), kCFBooleanFalse);
    SInt32 count = 0;
    CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(entry, CFSTR("numReminds"))), kCFNumberSInt32Type, &count);
    EXPECT_EQ(count, 3);
    // params holds /PRNM= followed by the product name passed in.
    EXPECT_TRUE(CFEqual(CFDictionaryGetValue(entry, CFSTR("params")), CFSTR("/PRNM=Karvesta Product")));
    auto reminder = static_cast<CFDateRef>(CFDictionaryGetValue(entry, CFSTR("reminder")));
    ASSERT_NE(reminder, nullptr);
    EXPECT_EQ(CFDateGetAbsoluteTime(reminder), std::floor(expected));
    EXPECT_NE(ReadAll(file()).find("keep me"), std::string::npos);

    // The day before it the form quits; on the day it runs and counts the reminder.
    SInt32 numReminds = 0;
    standin::Clock::Advance(13 * 86400);
    EXPECT_EQ(shouldWeRun(Bundle(), numReminds), NO);
    standin::Clock::Advance(86400);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(shouldWeRun(Bundle(), numReminds), YES);
    ::testing::internal::GetCapturedStderr();
    // The count of 3 stored by scheduleReminder, plus one.
    EXPECT_EQ(numReminds, 4);
}

TEST_F(RegistrationReminder, NoDaysRemovesTheEntryAndAMissingFileIsMade)
{
    ::testing::internal::CaptureStderr();
    // Zero days creates the missing file with an empty array; a negative day count later also
    // removes the form's entry.
    scheduleReminder(0, Bundle(), 0, CFSTR("Karvesta Product"));
    ::testing::internal::GetCapturedStderr();
    ASSERT_NE(ItemsOnDisk(), nullptr);
    EXPECT_EQ(CFArrayGetCount(ItemsOnDisk()), 0);
    scheduleReminder(14, Bundle(), 0, CFSTR("Name"));
    ASSERT_EQ(CFArrayGetCount(ItemsOnDisk()), 1);
    ::testing::internal::CaptureStderr();
    scheduleReminder(-1, Bundle(), 0, CFSTR("Name"));
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(CFArrayGetCount(ItemsOnDisk()), 0);
}

// Files of the wrong shape or cut off are not rewritten, and the log says Leaving.
TEST_F(RegistrationReminder, AFileThatIsNotALoginItemsListIsLeftAsItIs)
{
    const std::string fixtures[] = {
        Plist("<array><string>x</string></array>"),
        Plist("<dict><key>AutoLaunchedApplicationDictionary</key><integer>1</integer></dict>"),
        Items(Entry(kBundle, kFuture)).substr(0, 100),
    };
    for (const auto& text : fixtures) {
        Write(text);
        ::testing::internal::CaptureStderr();
        scheduleReminder(14, Bundle(), 0, CFSTR("Karvesta Product"));
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(ReadAll(file()), text);
        EXPECT_NE(log.find("Leaving"), std::string::npos) << log;
    }
    Write(Items(kOtherItem));
    // An unreadable file must be left as it is as well; permissions are restored before reading it
    // back.
    chmod(file().c_str(), 0);
    if (access(file().c_str(), R_OK) != 0) { // not when run as root
        ::testing::internal::CaptureStderr();
        scheduleReminder(14, Bundle(), 0, CFSTR("Karvesta Product"));
        ::testing::internal::GetCapturedStderr();
        chmod(file().c_str(), 0600);
        EXPECT_EQ(ReadAll(file()), Items(kOtherItem));
    }
}

TEST_F(RegistrationReminder, TheStartupDictionaryHoldsItsKeys)
{
    // Without the last argument the dictionary holds four keys; with it, five.
    CFMutableDictionaryRef plain = createStartupDictionary(CFSTR("/A.app"), 1, 0, CFSTR("params"), nullptr);
    EXPECT_EQ(CFDictionaryGetCount(plain), 4);
    CFRelease(plain);
    CFMutableDictionaryRef extra = createStartupDictionary(CFSTR("/A.app"), 1, 0, CFSTR("params"), CFSTR("/PRNM=x"));
    EXPECT_EQ(CFDictionaryGetCount(extra), 5);
    CFRelease(extra);
    EXPECT_EQ(standin::cf::ToUtf8(pathForPrefFolder(CFSTR("loginwindow.plist"))), file().string());
}

// neverRegister accepts a path with a trailing slash; since the Trash already holds the name, the
// bundle arrives with " 2" before .app.
TEST_F(RegistrationReminder, NeverRegisterMovesTheBundleIntoTheTrash)
{
    const fs::path bundle = env.home() / "Copies/OSXRegAppKarvesta.app";
    fs::create_directories(bundle / "Contents");
    fs::create_directories(env.home() / ".Trash/OSXRegAppKarvesta.app");
    EXPECT_EQ(neverRegister(static_cast<CFStringRef>(NSAutorelease(standin::cf::CreateStringUtf8(bundle.string() + "/")))), YES);
    EXPECT_FALSE(fs::exists(bundle));
    EXPECT_TRUE(fs::exists(env.home() / ".Trash/OSXRegAppKarvesta 2.app/Contents"));
}

TEST_F(RegistrationReminder, ThePanesLoginItemAndTheRemindersShareOneFile)
{
    const std::string helper = "/Apps/Config.app/Contents/MacOS/Trelvo orbimenu Helper.app";
    CFURLRef helperURL = static_cast<CFURLRef>(NSAutorelease(standin::cf::CreateFileURL(helper, true)));
    // Lists each entry's Path in file order, empty when the file cannot be read.
    auto paths = [this] {
        std::vector<std::string> found;
        CFArrayRef items = ItemsOnDisk();
        for (CFIndex i = 0; items && i < CFArrayGetCount(items); ++i)
            found.push_back(standin::cf::ToUtf8(static_cast<CFStringRef>(
                CFDictionaryGetValue(static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(items, i)), CFSTR("Path")))));
        return found;
    };
    const std::vector<std::string> both { helper, kBundle };

    // The pane first, then the reminder; then the reminder goes and the pane's item stays.
    ASSERT_TRUE(UpdateLoginItems(helperURL, nullptr, kAddIfNotFound));
    ::testing::internal::CaptureStderr();
    scheduleReminder(14, Bundle(), 0, CFSTR("Karvesta Product"));
    // The reminder's entry is appended after the helper's.
    EXPECT_EQ(paths(), both);
    SInt32 numReminds = 0;
    standin::WallClockFollowsVirtual(true);
    // Fifteen days on, the 14-day reminder is due and shouldWeRun removes only the form's entry.
    standin::Clock::Advance(15 * 86400);
    EXPECT_EQ(shouldWeRun(Bundle(), numReminds), YES);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(paths(), std::vector<std::string> { helper });

    // The reminder first, then the pane adds and removes its item; the reminder stays.
    fs::remove(file());
    ::testing::internal::CaptureStderr();
    scheduleReminder(14, Bundle(), 0, CFSTR("Karvesta Product"));
    ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(UpdateLoginItems(helperURL, nullptr, kAddIfNotFound));
    // Adding the helper appends it after the reminder; removing it leaves the reminder and its
    // params intact.
    EXPECT_EQ(paths(), (std::vector<std::string> { kBundle, helper }));
    ASSERT_TRUE(UpdateLoginItems(helperURL, nullptr, kRemoveIfFound));
    EXPECT_EQ(paths(), std::vector<std::string> { kBundle });
    EXPECT_NE(ReadAll(file()).find("/PRNM=Karvesta Product"), std::string::npos);
}
