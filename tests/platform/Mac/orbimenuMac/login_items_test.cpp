/*
 * Tests UpdateLoginItems against a loginwindow.plist in a temporary home folder. WriteItems writes
 * the plist as raw XML, Update calls UpdateLoginItems with the helper app's path as a file URL,
 * and ReadItems reads back the Path of each AutoLaunchedApplicationDictionary entry. Each test
 * sets the file up, acts, then checks the order of the paths left behind. The Boolean reports
 * presence for kJustSeeIfItsThere and a change to the file for the other actions.
 */
#include "LoginItems.h"

#include <standin/ppx.h>
#include <testsupport/temp_environment.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class LoginItems : public ::testing::Test {
protected:
    // Rooted in the TempEnvironment's home, so each test reads and writes a file of its own.
    fs::path File() const { return env.home() / "Library/Preferences/loginwindow.plist"; }

    void WriteItems(const std::vector<std::string>& paths)
    {
        // Library/Preferences is created first, because an ofstream opened in a missing folder
        // writes nothing.
        fs::create_directories(File().parent_path());
        std::ofstream out(File());
        // Each entry carries a Hide key beside its Path, and an Other key sits beside the array,
        // so a test can check that a rewrite keeps keys it does not handle.
        out << "<plist version=\"1.0\"><dict><key>AutoLaunchedApplicationDictionary</key><array>";
        for (auto& path : paths)
            out << "<dict><key>Hide</key><true/><key>Path</key><string>" << path << "</string></dict>";
        out << "</array><key>Other</key><string>kept</string></dict></plist>";
    }

    std::vector<std::string> ReadItems()
    {
        std::vector<std::string> paths;
        CFPropertyListRef plist = standin::cf::ReadPropertyListFile(File().string(), 0);
        // An empty list stands for a missing or unreadable file.
        if (!plist)
            return paths;
        // The root is read as a dictionary and the array is taken without a type check, so this
        // reads only files shaped the way WriteItems or UpdateLoginItems leave them.
        auto items = static_cast<CFArrayRef>(
            CFDictionaryGetValue(static_cast<CFDictionaryRef>(plist), CFSTR("AutoLaunchedApplicationDictionary")));
        for (CFIndex i = 0; i < CFArrayGetCount(items); ++i) {
            auto entry = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(items, i));
            paths.push_back(standin::cf::ToUtf8(static_cast<CFStringRef>(CFDictionaryGetValue(entry, CFSTR("Path")))));
        }
        // Released only after every Path has been copied into a std::string.
        CFRelease(plist);
        return paths;
    }

    Boolean Update(UpdateLoginItemsAction action, CFStringRef name = nullptr)
    {
        // With retain_No the wrapper takes over the reference that CreateFileURL returns and
        // releases it once, when url goes out of scope.
        PPx::CFURL url(standin::cf::CreateFileURL(app, true), PPx::retain_No);
        return UpdateLoginItems(url.UseRef(), name, action);
    }

    trelvo::test::TempEnvironment env;
    // The file name here is what the name query in QueryWithNameRemovesStaleCopiesOfTheHelperOnly
    // is matched against.
    std::string app = "/Apps/Config.app/Contents/MacOS/Trelvo orbimenu Helper.app";
    std::string other = "/Apps/Mail.app";
};

}

// There is no plist at first. The first add creates the file and the array and reports a change,
// the second finds the path and reports none, and the query reports presence.
TEST_F(LoginItems, AddCreatesTheArrayWhenThereIsNone)
{
    EXPECT_TRUE(Update(kAddIfNotFound));
    EXPECT_EQ(ReadItems(), std::vector<std::string>{app});
    EXPECT_FALSE(Update(kAddIfNotFound));
    EXPECT_TRUE(Update(kJustSeeIfItsThere));
}

TEST_F(LoginItems, MoveToEndOnlyWhenNotLast)
{
    WriteItems({app});
    // The app is already last, so move-or-add leaves the file unchanged and returns false.
    EXPECT_FALSE(Update(kAddToEndIfNotFoundButMoveToEndIfPresent));
    EXPECT_EQ(ReadItems(), std::vector<std::string>{app});
    WriteItems({app, other});
    // In {app, other} the app is not last, so it is moved, giving {other, app}, and true is
    // returned.
    EXPECT_TRUE(Update(kMoveToEndIfPresent));
    EXPECT_EQ(ReadItems(), (std::vector<std::string>{other, app}));
    // Keys the login window keeps beside the items survive the rewrite.
    CFPropertyListRef plist = standin::cf::ReadPropertyListFile(File().string(), 0);
    EXPECT_TRUE(CFEqual(CFDictionaryGetValue(static_cast<CFDictionaryRef>(plist), CFSTR("Other")), CFSTR("kept")));
    CFRelease(plist);
}

TEST_F(LoginItems, RemoveAndQuery)
{
    WriteItems({other, app});
    // Removal reports a change and keeps the other entry; afterwards both the query and a second
    // removal return false.
    EXPECT_TRUE(Update(kRemoveIfFound));
    EXPECT_EQ(ReadItems(), std::vector<std::string>{other});
    EXPECT_FALSE(Update(kJustSeeIfItsThere));
    EXPECT_FALSE(Update(kRemoveIfFound));
}

TEST_F(LoginItems, QueryWithNameRemovesStaleCopiesOfTheHelperOnly)
{
    const std::string stale = "/Old/Trelvo orbimenu Helper-2.app";
    const std::string lookalike = "/Tools/My Trelvo orbimenu Helper Tool.app";
    WriteItems({stale, lookalike, app, other});
    // With a name, the query also drops other entries whose file name starts with that name,
    // ignoring case. The Helper-2 copy goes, while the lookalike that has the name in its middle
    // and the exact app path stay.
    EXPECT_TRUE(Update(kJustSeeIfItsThere, CFSTR("trelvo orbimenu helper")));
    EXPECT_EQ(ReadItems(), (std::vector<std::string>{lookalike, app, other}));
    WriteItems({stale});
    // Only a stale copy is present: it is removed, and with no exact path left the query returns
    // false, leaving an empty array.
    EXPECT_FALSE(Update(kJustSeeIfItsThere, CFSTR("Trelvo orbimenu Helper")));
    EXPECT_TRUE(ReadItems().empty());
}

TEST_F(LoginItems, AFailedWriteIsNotReportedAsAChange)
{
    // A plain file where the Preferences folder should be: nothing can be written.
    fs::create_directories(File().parent_path().parent_path());
    std::ofstream(File().parent_path()) << "not a folder";
    testing::internal::CaptureStderr();
    // A write that fails must show up as false plus a message on stderr, not as the change an add
    // would otherwise report.
    EXPECT_FALSE(Update(kAddIfNotFound));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Could not write the login items"), std::string::npos);
}
