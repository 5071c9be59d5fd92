/*
 * Tests the helpers that make sure a mutable dictionary exists under a key or along a
 * dot-separated path, either inside a plain CF dictionary or inside the user defaults. The first
 * test builds a root that holds one saved dictionary and one string, then walks a three-level path
 * and asks for the string's key by name. The second test points the main bundle at a temporary app
 * that has an identifier, so the standard defaults can be used. It then checks the wrong-type
 * case, the missing case and the present case in turn.
 */
#include "VoUserDefaultUtils.h"

#include <testsupport/temp_environment.h>

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

// Returns null for a null dictionary, so lookups can be chained through levels that may be
// missing.
CFTypeRef At(CFDictionaryRef dictionary, CFStringRef key) { return dictionary ? CFDictionaryGetValue(dictionary, key) : nullptr; }
// Null counts as not a dictionary, so a failed At lookup tests false here.
bool IsDictionary(CFTypeRef value) { return value && CFGetTypeID(value) == CFDictionaryGetTypeID(); }

}

TEST(UserDefaultUtils, DictionariesAreMadeAlongAPathReplacingWhatIsNoDictionary)
{
    NSAutoreleasePool pool;
    CFMutableDictionaryRef root = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
        &kCFTypeDictionaryValueCallBacks);
    CFMutableDictionaryRef saved = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
        &kCFTypeDictionaryValueCallBacks);
    CFDictionarySetValue(saved, CFSTR("NAME"), CFSTR("José"));
    CFDictionarySetValue(root, CFSTR("Karvesta"), saved);
    CFDictionarySetValue(root, CFSTR("Global"), CFSTR("not a dictionary"));

    // Only the first level of this path exists as a dictionary, so the helper must descend into it
    // and create the two levels below it.
    CFMutableDictionaryRef fields = insureDictionaryInDictionaryByPath(root, CFSTR("Karvesta.Trelvo.Fields"));
    ASSERT_NE(fields, nullptr);
    CFDictionarySetValue(fields, CFSTR("CITY"), CFSTR("Réglages"));
    // The maker's entry is a new copy holding the old answers and the new path.
    CFTypeRef maker = At(root, CFSTR("Karvesta"));
    EXPECT_NE(maker, saved);
    EXPECT_TRUE(CFEqual(At(static_cast<CFDictionaryRef>(maker), CFSTR("NAME")), CFSTR("José")));
    // Equal pointers show that the returned dictionary is the one stored at the end of the path,
    // so the CITY write above reaches root.
    CFTypeRef stored = At(static_cast<CFDictionaryRef>(At(static_cast<CFDictionaryRef>(maker), CFSTR("Trelvo"))), CFSTR("Fields"));
    EXPECT_EQ(stored, fields);
    // Global holds a string, so asking for it by name replaces the string with a new empty
    // dictionary.
    CFMutableDictionaryRef global = insureDictionaryInDictionaryByName(root, CFSTR("Global"));
    EXPECT_TRUE(IsDictionary(At(root, CFSTR("Global"))));
    EXPECT_EQ(CFDictionaryGetCount(global), 0);
    // A null container gives null, not a new dictionary.
    EXPECT_EQ(insureDictionaryInDictionaryByName(nullptr, CFSTR("x")), nullptr);
    // Both came from Create calls, so the test owns one reference to each and releases it here.
    CFRelease(saved);
    CFRelease(root);
}

TEST(UserDefaultUtils, DefaultsGiveACopyOrStoreANewDictionary)
{
    trelvo::test::TempEnvironment env;
    NSAutoreleasePool pool;
    const fs::path app = env.root() / "Form.app";
    fs::create_directories(app / "Contents");
    std::ofstream(app / "Contents/Info.plist")
        << "<plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>com.karvesta.trelvo.registration</string>"
           "</dict></plist>";
    // Cleared to an empty path at the end, so later tests do not keep this temporary bundle as the
    // main one.
    standin::cf::SetMainBundlePath(app.string());
    auto& defaults = NSUserDefaults::standardUserDefaults();
    defaults.setObject(CFSTR("text"), CFSTR("Global"));
    // A string stored under Global is not handed out as a dictionary, which sets up the wrong-type
    // case below.
    EXPECT_EQ(defaults.dictionaryForKey(CFSTR("Global")), nullptr);

    // Missing or no dictionary: a new empty one is stored.
    CFMutableDictionaryRef fields = insureDictionaryInDefaultsByPath(defaults, CFSTR("Global.Fields"));
    ASSERT_NE(fields, nullptr);
    EXPECT_EQ(CFDictionaryGetCount(fields), 0);
    CFDictionaryRef global = defaults.dictionaryForKey(CFSTR("Global"));
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(CFDictionaryGetCount(global), 0);

    // Present: a copy that is not stored back.
    CFMutableDictionaryRef copy = insureDictionaryInDefaultsByName(defaults, CFSTR("Global"));
    CFDictionarySetValue(copy, CFSTR("EMAL"), CFSTR("jose@example.com"));
    // The stored Global still has zero entries, so writes to the copy returned by name never reach
    // the defaults.
    EXPECT_EQ(CFDictionaryGetCount(defaults.dictionaryForKey(CFSTR("Global"))), 0);
    standin::cf::SetMainBundlePath("");
}
