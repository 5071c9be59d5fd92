/*
 * Checks the PPx wrapper layer: that its exceptions carry a four-character code and a
 * length-prefixed reason, that CF string wrappers adopt or share a reference, and that FSObject
 * tells a valid but absent path from one that cannot be resolved, and can create a folder only
 * once.
 */
#include <standin/ppx.h>
#include <testsupport/temp_environment.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

TEST(PPxExceptions, CarryCodeAndPascalReason)
{
    try {
        // Either the null construction or UseRef must throw RuntimeError; reaching FAIL means
        // neither did.
        PPx::CFString empty(nullptr, PPx::retain_No);
        empty.UseRef();
        FAIL() << "no exception";
    } catch (const PPx::RuntimeError& e) {
        EXPECT_EQ(e.What(), SInt32('cfnr'));
        // Why() is a Pascal string: byte 0 holds the length and the text starts at byte 1.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(e.Why() + 1), e.Why()[0]), "Nil CF reference");
    }
    // A 300-character reason is cut to 255, the most a one-byte length can hold.
    PPx::OSError error(-43, std::string(300, 'x'));
    EXPECT_EQ(error.Why()[0], 255);
}

TEST(PPxWrappers, OwnAndShareReferences)
{
    CFStringRef raw = CFStringCreateWithCString(nullptr, "held", kCFStringEncodingUTF8);
    {
        PPx::CFString adopted(raw, PPx::retain_No);
        PPx::CFString copy = adopted;
        // retain_No adopts the create call's single count, and the copy adds one, giving 2.
        EXPECT_EQ(CFGetRetainCount(raw), 2);
        EXPECT_TRUE(copy == adopted);
        EXPECT_EQ(copy.GetUTF8(), "held");
    }
    PPx::CFString defaulted;
    EXPECT_TRUE(defaulted.IsValid());
    EXPECT_EQ(defaulted.GetLength(), 0);
}

TEST(PPxFSObject, TellsExistingAbsentAndInvalidApartAndCreatesFolders)
{
    trelvo::test::TempEnvironment env;
    PPx::FSObject home(env.home().string());
    PPx::FSObject absent(home, CFSTR("Trelvo orbimenu Preferences"));
    EXPECT_TRUE(absent.IsValid());
    EXPECT_FALSE(absent.Exists());
    EXPECT_THROW(absent.UseRef(), PPx::OSError);
    // The parent "deeper" does not exist, so this path cannot be resolved and is invalid, unlike
    // absent, whose parent exists.
    PPx::FSObject nowhere(PPx::FSObject(absent, CFSTR("deeper")), CFSTR("x"));
    EXPECT_FALSE(nowhere.IsValid());

    PPx::Folder::CreateOnDisk(absent, false);
    EXPECT_TRUE(absent.Exists());
    EXPECT_TRUE(absent.IsFolder());
    try {
        PPx::Folder::CreateOnDisk(absent, false);
        FAIL();
    } catch (const PPx::LogicError& e) {
        EXPECT_EQ(e.What(), SInt32('logc'));
        EXPECT_STREQ(e.what(), "Folder exists and inReplace is false");
    }
    EXPECT_TRUE(absent.GetParent() == home);
    EXPECT_EQ(absent.GetName().GetUTF8(), "Trelvo orbimenu Preferences");
}
