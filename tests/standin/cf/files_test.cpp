// URLs, property lists, preferences, bundles and UUIDs against real files in a temporary HOME.

#include <standin/cf.h>
#include <testsupport/temp_environment.h>

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;
using standin::cf::ToUtf8;

namespace {

void WriteText(const fs::path& path, const std::string& text)
{
    // Parent folders are created first; binary mode writes the text byte for byte.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string Take(CFStringRef s)
{
    // Converts and then releases, and accepts a null string, so a Copy call that returns nothing
    // can be compared directly.
    std::string text = ToUtf8(s);
    if (s)
        CFRelease(s);
    return text;
}

}

TEST(CFURL, FileURLsPathsAndComponents)
{
    CFURLRef dir = standin::cf::CreateFileURL("/tmp/My Folder", true);
    // The space is percent-encoded, and the directory flag adds a trailing slash.
    EXPECT_EQ(ToUtf8(CFURLGetString(dir)), "file:///tmp/My%20Folder/");
    // The file system path drops the trailing slash and undoes the percent-encoding.
    EXPECT_EQ(Take(CFURLCopyFileSystemPath(dir, kCFURLPOSIXPathStyle)), "/tmp/My Folder");

    CFURLRef file = CFURLCreateCopyAppendingPathComponent(nullptr, dir, CFSTR("Helper-2"), false);
    CFURLRef app = CFURLCreateCopyAppendingPathExtension(nullptr, file, CFSTR("app"));
    EXPECT_EQ(standin::cf::PosixPath(app), "/tmp/My Folder/Helper-2.app");
    EXPECT_EQ(Take(CFURLCopyPathExtension(app)), "app");
    EXPECT_EQ(Take(CFURLCopyLastPathComponent(app)), "Helper-2.app");
    // A folder name with no dot has no extension.
    EXPECT_EQ(CFURLCopyPathExtension(dir), nullptr);
    CFURLRef parent = CFURLCreateCopyDeletingLastPathComponent(nullptr, app);
    // Dropping Helper-2.app leaves a directory URL equal to the one first created.
    EXPECT_TRUE(CFEqual(parent, dir));
    EXPECT_TRUE(CFURLHasDirectoryPath(parent));

    CFURLRef web = CFURLCreateWithString(nullptr, CFSTR("http://example.com/a/b?q=1"), nullptr);
    EXPECT_EQ(Take(CFURLCopyScheme(web)), "http");
    EXPECT_EQ(Take(CFURLCopyNetLocation(web)), "example.com");
    EXPECT_EQ(CFURLCreateWithString(nullptr, CFSTR("not a url"), nullptr), nullptr);
    // "../c" resolves against /a/b: the parent of b is /a/, one level up is /, and the result is
    // /c, with the query dropped.
    CFURLRef relative = CFURLCreateWithString(nullptr, CFSTR("../c"), web);
    CFURLRef absolute = CFURLCopyAbsoluteURL(relative);
    EXPECT_EQ(ToUtf8(CFURLGetString(absolute)), "http://example.com/c");
    for (CFTypeRef r : {CFTypeRef(dir), CFTypeRef(file), CFTypeRef(app), CFTypeRef(parent), CFTypeRef(web),
             CFTypeRef(relative), CFTypeRef(absolute)})
        CFRelease(r);
}

TEST(CFPropertyList, RoundTripsAndRejectsDamage)
{
    CFMutableDictionaryRef dict = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
        &kCFTypeDictionaryValueCallBacks);
    SInt32 port = 6000;
    double real = 0.5;
    const UInt8 bytes[] = {1, 2, 3, 250};
    CFNumberRef n = CFNumberCreate(nullptr, kCFNumberSInt32Type, &port);
    CFNumberRef r = CFNumberCreate(nullptr, kCFNumberDoubleType, &real);
    CFDataRef d = CFDataCreate(nullptr, bytes, 4);
    CFArrayRef a = CFArrayCreate(nullptr, reinterpret_cast<const void**>(&n), 1, &kCFTypeArrayCallBacks);
    CFDictionarySetValue(dict, CFSTR("Port 5539"), n);
    // The key and value hold XML special characters, so the round trip also checks escaping.
    CFDictionarySetValue(dict, CFSTR("text <&>"), CFSTR("caf\xC3\xA9 & <b>"));
    CFDictionarySetValue(dict, CFSTR("real"), r);
    CFDictionarySetValue(dict, CFSTR("data"), d);
    CFDictionarySetValue(dict, CFSTR("list"), a);
    CFDictionarySetValue(dict, CFSTR("flag"), kCFBooleanFalse);
    CFDataRef xml = CFPropertyListCreateXMLData(nullptr, dict);
    ASSERT_NE(xml, nullptr);
    CFPropertyListRef back = CFPropertyListCreateFromXMLData(nullptr, xml, kCFPropertyListImmutable, nullptr);
    // The comparison is deep, so every value type written must come back equal, including the data
    // bytes and the false flag.
    EXPECT_TRUE(CFEqual(back, dict));

    CFStringRef error = nullptr;
    // The key has no value, so parsing fails and the error string is set; the caller releases that
    // string.
    const char broken[] = "<plist><dict><key>a</key></dict></plist>";
    CFDataRef bad = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(broken), sizeof broken - 1);
    EXPECT_EQ(CFPropertyListCreateFromXMLData(nullptr, bad, 0, &error), nullptr);
    EXPECT_NE(error, nullptr);
    for (CFTypeRef o : {CFTypeRef(dict), CFTypeRef(n), CFTypeRef(r), CFTypeRef(d), CFTypeRef(a), CFTypeRef(xml), back,
             CFTypeRef(bad), CFTypeRef(error)})
        CFRelease(o);
}

TEST(CFPreferences, ReadsFileAsItIsAndWritesAtomicallyOnSynchronize)
{
    trelvo::test::TempEnvironment env;
    fs::path file = env.home() / "Library/Preferences/com.example.app.plist";
    WriteText(file, "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Port 5539</key><integer>6000</integer>"
                    "<key>name</key><string>x</string></dict></plist>");
    Boolean valid = false;
    EXPECT_EQ(CFPreferencesGetAppIntegerValue(CFSTR("Port 5539"), CFSTR("com.example.app"), &valid), 6000);
    EXPECT_TRUE(valid);
    // A string value cannot be read as an integer, so the result is 0 and valid is false.
    EXPECT_EQ(CFPreferencesGetAppIntegerValue(CFSTR("name"), CFSTR("com.example.app"), &valid), 0);
    EXPECT_FALSE(valid);

    SInt16 level = 60;
    CFNumberRef number = CFNumberCreate(nullptr, kCFNumberSInt16Type, &level);
    CFPreferencesSetAppValue(CFSTR("TraceLevel"), number, CFSTR("com.example.app"));
    CFRelease(number);
    // A value that has been set can be read before Synchronize writes the file.
    EXPECT_EQ(CFPreferencesGetAppIntegerValue(CFSTR("TraceLevel"), CFSTR("com.example.app"), nullptr), 60);
    ASSERT_TRUE(CFPreferencesAppSynchronize(CFSTR("com.example.app")));
    CFPropertyListRef stored = standin::cf::ReadPropertyListFile(file.string(), 0);
    ASSERT_NE(stored, nullptr);
    // The two entries already in the file plus TraceLevel make three.
    EXPECT_EQ(CFDictionaryGetCount(static_cast<CFDictionaryRef>(stored)), 3);
    CFRelease(stored);

    // Another writer's change is seen at once; an unreadable file counts as empty.
    WriteText(file, "garbage");
    // The value is read again from the rewritten file, which does not parse and so gives no entry.
    EXPECT_EQ(CFPreferencesCopyAppValue(CFSTR("Port 5539"), CFSTR("com.example.app")), nullptr);
    // A domain that would leave the Preferences folder is refused.
    CFPreferencesSetAppValue(CFSTR("k"), kCFBooleanTrue, CFSTR("../escape"));
    // Synchronize returns false for a domain containing "..".
    EXPECT_FALSE(CFPreferencesAppSynchronize(CFSTR("../escape")));
}

TEST(CFBundle, ResourcesInfoAndLocalizedStrings)
{
    trelvo::test::TempEnvironment env;
    fs::path bundle = env.root() / "Trelvo orbimenu.app";
    WriteText(bundle / "Contents/Info.plist",
        "<plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>com.karvesta.test</string>"
        "<key>CFBundleExecutable</key><string>runner</string><key>CFBundleName</key><string>Trelvo orbimenu</string>"
        "</dict></plist>");
    WriteText(bundle / "Contents/MacOS/runner", "#!/bin/sh\n");
    WriteText(bundle / "Contents/Resources/~settings", "s");
    fs::create_directories(bundle / "Contents/Resources/menus");
    WriteText(bundle / "Contents/Resources/English.lproj/Localizable.strings",
        "/* comment */\n\"Untitled\" = \"Sans titre\";\n\"Quoted\" = \"a \\\"b\\\"\\n\";\n");

    CFURLRef url = standin::cf::CreateFileURL(bundle.string(), true);
    CFBundleRef b = CFBundleCreate(nullptr, url);
    ASSERT_NE(b, nullptr);
    // Creating a bundle again for the same URL returns the same object.
    EXPECT_EQ(CFBundleCreate(nullptr, url), b);
    EXPECT_EQ(ToUtf8(CFBundleGetIdentifier(b)), "com.karvesta.test");
    EXPECT_EQ(CFBundleGetBundleWithIdentifier(CFSTR("com.karvesta.test")), b);

    CFURLRef settings = CFBundleCopyResourceURL(b, CFSTR("~settings"), nullptr, nullptr);
    EXPECT_EQ(standin::cf::PosixPath(settings), (bundle / "Contents/Resources/~settings").string());
    CFURLRef menus = CFBundleCopyResourceURL(b, CFSTR("menus"), nullptr, nullptr);
    EXPECT_TRUE(CFURLHasDirectoryPath(menus));
    // A resource that does not exist gives nullptr, while a folder resource comes back as a
    // directory URL.
    EXPECT_EQ(CFBundleCopyResourceURL(b, CFSTR("missing"), nullptr, nullptr), nullptr);
    CFURLRef exe = CFBundleCopyExecutableURL(b);
    EXPECT_EQ(standin::cf::PosixPath(exe), (bundle / "Contents/MacOS/runner").string());

    // A null table name means the Localizable table, so the key is found there.
    EXPECT_EQ(Take(CFBundleCopyLocalizedString(b, CFSTR("Untitled"), CFSTR("x"), nullptr)), "Sans titre");
    // Escaped quotes and \n in the strings file are unescaped on reading.
    EXPECT_EQ(Take(CFBundleCopyLocalizedString(b, CFSTR("Quoted"), nullptr, CFSTR("Localizable"))), "a \"b\"\n");
    // For a key that is not found, the value argument is returned; when that is null, as in the
    // next line, the key itself is returned.
    EXPECT_EQ(Take(CFBundleCopyLocalizedString(b, CFSTR("Missing"), CFSTR("default"), nullptr)), "default");
    EXPECT_EQ(Take(CFBundleCopyLocalizedString(b, CFSTR("Missing"), nullptr, CFSTR("Other"))), "Missing");

    CFURLRef nowhere = standin::cf::CreateFileURL((env.root() / "none").string(), true);
    // A folder that does not exist gives no bundle.
    EXPECT_EQ(CFBundleCreate(nullptr, nowhere), nullptr);
    for (CFTypeRef r : {CFTypeRef(url), CFTypeRef(settings), CFTypeRef(menus), CFTypeRef(exe), CFTypeRef(nowhere)})
        CFRelease(r);
}

TEST(CFUUID, RandomUpperCaseTextThatParsesBack)
{
    CFUUIDRef a = CFUUIDCreate(nullptr);
    CFUUIDRef b = CFUUIDCreate(nullptr);
    EXPECT_FALSE(CFEqual(a, b));
    CFStringRef text = CFUUIDCreateString(nullptr, a);
    std::string s = ToUtf8(text);
    // The text is 36 characters with a hyphen after the first eight, and uses no lowercase hex
    // letters.
    ASSERT_EQ(s.size(), 36u);
    EXPECT_EQ(s[8], '-');
    EXPECT_EQ(s.find_first_of("abcdef"), std::string::npos);
    CFUUIDRef parsed = CFUUIDCreateFromString(nullptr, text);
    EXPECT_TRUE(CFEqual(parsed, a));
    for (CFTypeRef r : {CFTypeRef(a), CFTypeRef(b), CFTypeRef(text), CFTypeRef(parsed)})
        CFRelease(r);
}
