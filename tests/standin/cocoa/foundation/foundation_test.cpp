#include <standin/cocoa.h>
#include <standin/cocoa/dates.h>
#include <standin/cocoa/property_lists.h>
#include <standin/core.h>
#include <standin/core/wall_clock.h>
#include <testsupport/temp_environment.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;

namespace {

CFStringRef Text(const std::string& text)
{
    // The string is autoreleased into the fixture's pool, so callers never release it.
    return static_cast<CFStringRef>(NSAutorelease(standin::cf::CreateStringUtf8(text)));
}

std::vector<std::string> Strings(CFArrayRef array)
{
    std::vector<std::string> out;
    // A null array gives an empty vector.
    for (CFIndex i = 0; array && i < CFArrayGetCount(array); ++i)
        out.push_back(standin::cf::ToUtf8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(array, i))));
    return out;
}

std::string Contents(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

double SystemNowAbsolute()
{
    // Converts system time into the absolute-time scale that CFAbsoluteTimeGetCurrent reports, by
    // subtracting a fixed offset in seconds. The tests compare the two within 2 seconds.
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count() - 978307200.0;
}

class CocoaFoundation : public ::testing::Test {
protected:
    void TearDown() override { standin::Clock::UseVirtual(false); }
    trelvo::test::TempEnvironment env;
    NSAutoreleasePool pool;
};

}

TEST_F(CocoaFoundation, WallClockFollowsTheVirtualClockToTheSecondWhenATestAsks)
{
    EXPECT_NEAR(CFAbsoluteTimeGetCurrent(), SystemNowAbsolute(), 2);
    // Following the virtual clock, time starts near system time and then stands still across a 30
    // ms sleep until Advance moves it.
    standin::WallClockFollowsVirtual(true);
    const double start = CFAbsoluteTimeGetCurrent();
    EXPECT_NEAR(start, SystemNowAbsolute(), 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(CFAbsoluteTimeGetCurrent(), start);

    // The reminder lies 14 * 86400 = 1209600 seconds ahead. Since the clock does not move on its
    // own, the interval is exact. Advancing exactly that amount gives 0 and Same, and one more
    // second gives -1 and Descending.
    CFDateRef reminder = NSDate::dateWithTimeIntervalSinceNow(14 * 86400.0);
    EXPECT_EQ(NSDate::timeIntervalSinceNow(reminder), 14 * 86400.0);
    EXPECT_EQ(NSDate::compare(NSDate::date(), reminder), NSOrderedAscending);
    standin::Clock::Advance(14 * 86400.0);
    EXPECT_EQ(NSDate::timeIntervalSinceNow(reminder), 0.0);
    EXPECT_EQ(NSDate::compare(NSDate::date(), reminder), NSOrderedSame);
    standin::Clock::Advance(1);
    EXPECT_EQ(NSDate::timeIntervalSinceNow(reminder), -1.0);
    EXPECT_EQ(NSDate::compare(NSDate::date(), reminder), NSOrderedDescending);

    // Only when asked: a virtual clock alone leaves the wall clock on the system's.
    standin::Clock::UseVirtual(false);
    // Turning the virtual clock off and on again drops the follow setting, so advancing a day
    // leaves the wall clock at system time.
    standin::Clock::UseVirtual(true);
    standin::Clock::Advance(86400);
    EXPECT_NEAR(CFAbsoluteTimeGetCurrent(), SystemNowAbsolute(), 2);
}

TEST_F(CocoaFoundation, SearchPathsOfTheLibrary)
{
    const std::string home = env.home().string();
    // YES expands the home to the temporary home, and NO keeps "~/Library". All domains add
    // /Library and /System/Library in that order. An unknown directory value gives nothing.
    EXPECT_EQ(Strings(NSSearchPathForDirectoriesInDomains(NSLibraryDirectory, NSUserDomainMask, YES)),
        std::vector<std::string> { home + "/Library" });
    EXPECT_EQ(Strings(NSSearchPathForDirectoriesInDomains(NSLibraryDirectory, NSUserDomainMask, NO)),
        std::vector<std::string> { "~/Library" });
    EXPECT_EQ(Strings(NSSearchPathForDirectoriesInDomains(NSLibraryDirectory, NSAllDomainsMask, YES)),
        (std::vector<std::string> { home + "/Library", "/Library", "/System/Library" }));
    EXPECT_TRUE(Strings(NSSearchPathForDirectoriesInDomains(NSSearchPathDirectory(99), NSUserDomainMask, YES)).empty());
}

TEST_F(CocoaFoundation, DictionaryFilesAreReadWholeAndReplacedWhole)
{
    const fs::path file = env.home() / "Library/Preferences/loginwindow.plist";
    fs::create_directories(file.parent_path());
    const std::string original = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                 "<key>AutoLaunchedApplicationDictionary</key><array><dict><key>Path</key>"
                                 "<string>/Applications/Other.app</string><key>Hide</key><false/></dict></array>"
                                 "<key>Other</key><integer>7</integer></dict></plist>\n";
    std::ofstream(file) << original;
    // The mode is set to 0640 so that the check after writeToFile shows the existing mode is kept.
    chmod(file.c_str(), 0640);

    CFDictionaryRef root = NSDictionary::dictionaryWithContentsOfFile(Text(file.string()));
    ASSERT_TRUE(root);
    CFDataRef data = NSPropertyListSerialization::dataFromPropertyList(root, NSPropertyListXMLFormat_v1_0, nullptr);
    ASSERT_TRUE(data);
    NSPropertyListFormat format {};
    // Mutable containers let the nested array be appended to.
    auto copy = static_cast<CFMutableDictionaryRef>(const_cast<void*>(NSPropertyListSerialization::propertyListFromData(
        data, NSPropertyListMutableContainersAndLeaves, &format, nullptr)));
    ASSERT_TRUE(copy);
    EXPECT_EQ(format, NSPropertyListXMLFormat_v1_0);
    auto items = static_cast<CFMutableArrayRef>(const_cast<void*>(
        CFDictionaryGetValue(copy, CFSTR("AutoLaunchedApplicationDictionary"))));
    CFArrayAppendValue(items, CFSTR("added"));
    ASSERT_TRUE(NSDictionary::writeToFile(copy, Text(file.string()), YES));

    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    CFDictionaryRef again = NSDictionary::dictionaryWithContentsOfFile(Text(file.string()));
    ASSERT_TRUE(again);
    auto saved = static_cast<CFArrayRef>(CFDictionaryGetValue(again, CFSTR("AutoLaunchedApplicationDictionary")));
    // The count of 2 is the original entry plus "added", and "Other" survives the rewrite.
    ASSERT_EQ(CFArrayGetCount(saved), 2);
    EXPECT_TRUE(CFDictionaryGetValue(again, CFSTR("Other")));

    // Not a dictionary, damaged, missing: no dictionary, and the file is left as it is.
    const fs::path array = env.home() / "array.plist", damaged = env.home() / "damaged.plist";
    std::ofstream(array) << "<plist version=\"1.0\"><array/></plist>";
    std::ofstream(damaged) << "<plist version=\"1.0\"><dict><key>Path</key>";
    // The home folder itself is also refused, since a directory is not a dictionary file.
    for (const fs::path& path : { array, damaged, env.home() / "missing.plist", env.home() })
        EXPECT_FALSE(NSDictionary::dictionaryWithContentsOfFile(Text(path.string()))) << path;
    EXPECT_EQ(Contents(damaged), "<plist version=\"1.0\"><dict><key>Path</key>");

    CFStringRef error = nullptr;
    // The explicit length of 8 counts the embedded zero byte, which strlen would stop at.
    CFDataRef garbage = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>("\xff\x00<dict>"), 8);
    EXPECT_FALSE(NSPropertyListSerialization::propertyListFromData(garbage, NSPropertyListImmutable, nullptr, &error));
    EXPECT_TRUE(error);
    CFRelease(garbage);
    // A write into a folder that does not exist fails rather than creating the folder.
    EXPECT_FALSE(NSDictionary::writeToFile(copy, Text((env.home() / "no/such/folder/x.plist").string()), YES));
}

TEST_F(CocoaFoundation, RecycleMovesIntoTheTrashUnderAFreeName)
{
    const fs::path apps = env.home() / "Applications";
    fs::create_directories(apps / "Karvesta.app/Contents");
    std::ofstream(apps / "Karvesta.app/Contents/Info.plist") << "first";
    auto& workspace = NSWorkspace::sharedWorkspace();
    CFStringRef names[] = { CFSTR("Karvesta.app") };
    CFArrayRef files = CFArrayCreate(nullptr, reinterpret_cast<const void**>(names), 1, &kCFTypeArrayCallBacks);
    SInt32 tag = 99;
    // Success sets the tag from 99 to 0. The Trash is created owner-only, with mode 0700.
    ASSERT_TRUE(workspace.performFileOperation(NSWorkspaceRecycleOperation, Text(apps.string()), CFSTR(""), files, &tag));
    EXPECT_EQ(tag, 0);
    EXPECT_FALSE(fs::exists(apps / "Karvesta.app"));
    EXPECT_EQ(Contents(env.home() / ".Trash/Karvesta.app/Contents/Info.plist"), "first");
    EXPECT_EQ(fs::status(env.home() / ".Trash").permissions() & fs::perms::all, fs::perms::owner_all);

    // A second one with the same name keeps the first in the Trash.
    fs::create_directories(apps / "Karvesta.app");
    // The second item of the same name goes in under the name with " 2" before the extension, and
    // the first stays as it was.
    ASSERT_TRUE(workspace.performFileOperation(NSWorkspaceRecycleOperation, Text(apps.string()), nullptr, files, &tag));
    EXPECT_TRUE(fs::exists(env.home() / ".Trash/Karvesta 2.app"));
    EXPECT_EQ(Contents(env.home() / ".Trash/Karvesta.app/Contents/Info.plist"), "first");

    // Gone already, a path instead of a name, another operation: refused.
    EXPECT_FALSE(workspace.performFileOperation(NSWorkspaceRecycleOperation, Text(apps.string()), nullptr, files, &tag));
    EXPECT_EQ(tag, -1);
    CFStringRef escaping[] = { CFSTR("../Library") };
    CFArrayRef bad = CFArrayCreate(nullptr, reinterpret_cast<const void**>(escaping), 1, &kCFTypeArrayCallBacks);
    fs::create_directories(env.home() / "Library");
    // A name that climbs out of the folder is refused, and the Library folder it names stays in
    // place.
    EXPECT_FALSE(workspace.performFileOperation(NSWorkspaceRecycleOperation, Text(apps.string()), nullptr, bad, &tag));
    EXPECT_TRUE(fs::exists(env.home() / "Library"));
    // An operation name other than recycle is refused.
    EXPECT_FALSE(workspace.performFileOperation(CFSTR("destroy"), Text(apps.string()), nullptr, files, &tag));
    CFRelease(files);
    CFRelease(bad);
}
