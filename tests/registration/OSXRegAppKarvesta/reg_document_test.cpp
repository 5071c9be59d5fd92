/*
 * Tests of the registration document: header fields built from built-in values and the
 * KARVESTAPARMS variable, answers loaded from the preferences file, the bundle's overrides and the
 * product and Global records, and the merged answers written back when the form quits or closes.
 * Each form test writes its preferences or overrides through FormFixture before open(), because
 * the document reads them while it is made. The save tests then read the written file back through
 * At, which stops at the first missing or non-dictionary level. The last test runs the application
 * loop itself to see when its pool drains.
 */
#include "form_fixture.h"

#include <standin/loop.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using reg_test::Answer;
using reg_test::FormFixture;
using reg_test::Utf8;

namespace {

// Looks the code up in the document's header dictionary; a code that is not there reads as Utf8 of
// null, which the override cases expect to be "(none)".
std::string Header(reg_test::ExposedDocument& document, const char* code)
{
    CFStringRef key = CFStringCreateWithCString(nullptr, code, kCFStringEncodingUTF8);
    std::string value = Utf8(CFDictionaryGetValue(document.getHeaderFileFields(), key));
    CFRelease(key);
    return value;
}

// Binary mode and a whole-buffer read let the damaged-file and link tests compare the file byte
// for byte with what was written.
std::string ReadFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Yields null for a null or non-dictionary argument, so a chain such as At(At(saved, "Global"),
// "Fields") ends in null at the first level that is missing or of another type.
CFTypeRef At(CFTypeRef dictionary, CFStringRef key)
{
    return dictionary && CFGetTypeID(dictionary) == CFDictionaryGetTypeID()
        ? CFDictionaryGetValue(static_cast<CFDictionaryRef>(dictionary), key)
        : nullptr;
}

// The preferences file as written, read back whole.
CFTypeRef ReadPreferences(const fs::path& path)
{
    CFStringRef text = CFStringCreateWithCString(nullptr, path.c_str(), kCFStringEncodingUTF8);
    CFTypeRef plist = NSDictionary::dictionaryWithContentsOfFile(text);
    CFRelease(text);
    return plist;
}

// Two product records under maker KRVC and a Global record: FNAM differs between KRV1 and Global,
// PHON is an array rather than a string, OLD1 is no field of the form, and "Other" sits beside
// "Fields". Each of these is checked by a test below.
const char* kEarlierRuns = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>KRVC</key><dict>
  <key>KRV1</key><dict><key>Fields</key><dict><key>FNAM</key><string>Product Jane</string></dict></dict>
  <key>KRV9</key><dict><key>Fields</key><dict><key>FNAM</key><string>Other product</string></dict></dict>
</dict>
<key>Global</key><dict>
  <key>Fields</key><dict>
    <key>FNAM</key><string>Global Jane</string><key>LNAM</key><string>Doe</string>
    <key>CITY</key><string>Zürich</string><key>OLD1</key><string>kept</string>
    <key>PHON</key><array><string>not an answer</string></array>
  </dict>
  <key>Other</key><string>stays</string>
</dict>
</dict></plist>
)";

}

TEST(RegDocument, HeaderFieldsComeInOrderWithTheTitle)
{
    // Cleared so that a value left by another test cannot change the built-in header values.
    unsetenv("KARVESTAPARMS");
    NSAutoreleasePool pool;
    reg_test::ExposedDocument document;
    document.setUpHeaders();
    const char* tags[] = { "MFGR", "PROD", "RgVr", "BlVr", "VERS", "VRST", "PRNM", "LANG" };
    const char* values[] = { "KRVC", "KRV1", "M060508", "M060907PPK", "0103", "0103 (EN)", "Karvesta Product", "EN" };
    // Tags and values are parallel arrays, and the dictionary read by Header must agree with each
    // pair.
    ASSERT_EQ(CFArrayGetCount(document.mHeaderTags), 8);
    for (CFIndex i = 0; i < 8; ++i) {
        EXPECT_EQ(Utf8(CFArrayGetValueAtIndex(document.mHeaderTags, i)), tags[i]);
        EXPECT_EQ(Utf8(CFArrayGetValueAtIndex(document.mHeaderVals, i)), values[i]);
        EXPECT_EQ(Header(document, tags[i]), values[i]);
    }
    EXPECT_EQ(Utf8(document.mRegAppTitle), "Karvesta Registration");
}

// One KARVESTAPARMS value and the LANG and PRNM header values it should give.
struct OverrideCase {
    const char* variable; // null: not set
    const char* language;
    const char* productName;
    const char* extra; // a code the variable may add, and its expected value
    const char* extraValue;
};

class RegDocumentOverride : public testing::TestWithParam<OverrideCase> {};

TEST_P(RegDocumentOverride, EnvironmentPiecesChangeHeaderFields)
{
    const OverrideCase& c = GetParam();
    if (c.variable)
        setenv("KARVESTAPARMS", c.variable, 1);
    else
        unsetenv("KARVESTAPARMS");
    NSAutoreleasePool pool;
    reg_test::ExposedDocument document;
    document.setUpHeaders();
    // Cleared right after setUpHeaders so the variable never reaches later tests, even when an
    // expectation below fails.
    unsetenv("KARVESTAPARMS");
    EXPECT_EQ(Header(document, "LANG"), c.language);
    EXPECT_EQ(Header(document, "PRNM"), c.productName);
    if (c.extra) {
        EXPECT_EQ(Header(document, c.extra), c.extraValue);
    }
    // The ordered lists keep the built-in values.
    EXPECT_EQ(Utf8(CFArrayGetValueAtIndex(document.mHeaderVals, 7)), "EN");
}

// Pieces are split on '/' and each at its first '=': "LANG==FR" gives "=FR", an empty leading or
// trailing piece is skipped, and "LANG=" keeps EN. A key is a whole piece name, so
// "LAN=FR/L=ANGFR" leaves LANG alone and adds no "L=AN", and "ABC=x" adds no "ABC=".
INSTANTIATE_TEST_SUITE_P(RegDocument, RegDocumentOverride,
    testing::Values(OverrideCase { "LANG=FR", "FR", "Karvesta Product", nullptr, nullptr },
        OverrideCase { "/PRNM=Name/LANG=FR", "FR", "Name", nullptr, nullptr },
        OverrideCase { "LANG=", "EN", "Karvesta Product", nullptr, nullptr },
        OverrideCase { "ABC=x", "EN", "Karvesta Product", "ABC=", "(none)" },
        OverrideCase { "LAN=FR/L=ANGFR", "EN", "Karvesta Product", "L=AN", "(none)" },
        OverrideCase { "LANG==FR/PRNM=José Müller", "=FR", "José Müller", nullptr, nullptr },
        OverrideCase { "XTRA=1/", "EN", "Karvesta Product", "XTRA", "1" },
        OverrideCase { nullptr, "EN", "Karvesta Product", nullptr, nullptr }));

// FNAM takes KRV1's "Product Jane" over Global's, LNAM takes the bundle override over Global's
// "Doe", CITY comes from Global alone, and an unset or non-string answer reads as "".
TEST(RegDocument, SavedAnswersGiveWayToOverridesThenProductThenGlobal)
{
    FormFixture form;
    form.writePreferences(kEarlierRuns);
    form.addOverrides(R"(<plist version="1.0"><dict><key>LNAM</key><string>Forced</string></dict></plist>)");
    NSAutoreleasePool pool;
    form.open();
    RegModel& model = form.model();
    EXPECT_EQ(Utf8(model.valueForKey(CFSTR("FNAM"))), "Product Jane");
    EXPECT_EQ(Utf8(model.valueForKey(CFSTR("LNAM"))), "Forced");
    EXPECT_EQ(Utf8(model.valueForKey(CFSTR("CITY"))), "Zürich");
    EXPECT_EQ(Utf8(model.valueForKey(CFSTR("ZIPC"))), "");
    // A saved value that is no answer counts as none.
    EXPECT_EQ(Utf8(model.valueForKey(CFSTR("PHON"))), "");

    // Codes join the order list when first read, once; a code only written stays out of it.
    const CFIndex shown = CFArrayGetCount(myAnswerOrder);
    EXPECT_GE(shown, 8);
    model.valueForKey(CFSTR("FNAM"));
    model.valueForKey(CFSTR("NEW1"));
    model.setValue(CFSTR("x"), CFSTR("NEW2"));
    // FNAM was already listed and NEW2 was only written, so NEW1 is the only code added.
    ASSERT_EQ(CFArrayGetCount(myAnswerOrder), shown + 1);
    EXPECT_EQ(Utf8(CFArrayGetValueAtIndex(myAnswerOrder, shown)), "NEW1");
    EXPECT_EQ(Answer(CFSTR("NEW2")), "x");
}

TEST(RegDocument, QuittingSavesMergedAnswersUserOnly)
{
    FormFixture form;
    form.writePreferences(kEarlierRuns);
    // Opened up to 0644 first, so the 0600 seen after quitting comes from the save itself.
    chmod(form.preferencesFile().c_str(), 0644);
    NSAutoreleasePool pool;
    form.open();
    RegModel& model = form.model();
    model.setValue(CFSTR("Jean"), CFSTR("FNAM"));
    model.setValue(CFSTR("75001"), CFSTR("ZIPC"));
    form.document().applicationWillTerminate(nullptr);

    struct stat info {};
    ASSERT_EQ(stat(form.preferencesFile().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    CFTypeRef saved = ReadPreferences(form.preferencesFile());
    ASSERT_NE(saved, nullptr);
    CFTypeRef global = At(saved, CFSTR("Global"));
    CFTypeRef globalFields = At(global, CFSTR("Fields"));
    EXPECT_EQ(Utf8(At(globalFields, CFSTR("FNAM"))), "Jean");
    EXPECT_EQ(Utf8(At(globalFields, CFSTR("ZIPC"))), "75001");
    EXPECT_EQ(Utf8(At(globalFields, CFSTR("OLD1"))), "kept");
    EXPECT_EQ(Utf8(At(global, CFSTR("Other"))), "stays");
    CFTypeRef maker = At(saved, CFSTR("KRVC"));
    ASSERT_NE(maker, nullptr);
    // KRV9 is dropped, leaving only this product's record under the maker.
    EXPECT_EQ(CFDictionaryGetCount(static_cast<CFDictionaryRef>(maker)), 1);
    CFTypeRef productFields = At(At(maker, CFSTR("KRV1")), CFSTR("Fields"));
    EXPECT_EQ(Utf8(At(productFields, CFSTR("FNAM"))), "Jean");
    // OLD1 survives in Global but is not carried into the product's record.
    EXPECT_EQ(At(productFields, CFSTR("OLD1")), nullptr);
}

// A Global that is a string and a Fields that is an array count as absent when loading; on saving,
// both are replaced by dictionaries holding the new answer.
TEST(RegDocument, WrongTypesCountAsMissing)
{
    FormFixture form;
    form.writePreferences(R"(<plist version="1.0"><dict>
        <key>Global</key><string>not a dictionary</string>
        <key>KRVC</key><dict><key>KRV1</key><dict><key>Fields</key><array/></dict></dict>
        </dict></plist>)");
    NSAutoreleasePool pool;
    form.open();
    EXPECT_EQ(Utf8(form.model().valueForKey(CFSTR("FNAM"))), "");
    form.model().setValue(CFSTR("Ann"), CFSTR("FNAM"));
    form.document().performClosingCleanup();
    CFTypeRef saved = ReadPreferences(form.preferencesFile());
    EXPECT_EQ(Utf8(At(At(At(saved, CFSTR("Global")), CFSTR("Fields")), CFSTR("FNAM"))), "Ann");
    EXPECT_EQ(Utf8(At(At(At(At(saved, CFSTR("KRVC")), CFSTR("KRV1")), CFSTR("Fields")), CFSTR("FNAM"))), "Ann");
}

TEST(RegDocument, ADamagedAnswersFileIsLeftAsItIs)
{
    FormFixture form;
    // An unterminated dictionary with a control byte and a byte that is not UTF-8, so the file
    // cannot be parsed.
    const std::string damaged = "<plist version=\"1.0\"><dict><key>Global</key><dict>\x01\xff broken";
    form.writePreferences(damaged);
    NSAutoreleasePool pool;
    form.open();
    EXPECT_EQ(Utf8(form.model().valueForKey(CFSTR("FNAM"))), "");
    form.model().setValue(CFSTR("Ann"), CFSTR("FNAM"));
    // Only output from the save is captured, so the log checks see the save's messages alone.
    testing::internal::CaptureStderr();
    form.document().performClosingCleanup();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadFile(form.preferencesFile()), damaged);
    EXPECT_NE(log.find("could not be saved"), std::string::npos) << log;
}

TEST(RegDocument, ListsAnswerEveryKeyAndTheWindowIsTitled)
{
    FormFixture form;
    NSAutoreleasePool pool;
    form.open();
    // Any first key works here; "States.strings" gives the array whose first entry is the "Select
    // One" entry.
    CFTypeRef states = form.document().valueForKeyPath(CFSTR("anything.States.strings"));
    ASSERT_NE(states, nullptr);
    ASSERT_EQ(CFGetTypeID(states), CFArrayGetTypeID());
    EXPECT_EQ(Utf8(CFArrayGetValueAtIndex(static_cast<CFArrayRef>(states), 0)), "Select One");
    EXPECT_EQ(form.document().lists(), nullptr);
    // The returned value is the opposite of the flag passed in, for both YES and NO.
    EXPECT_EQ(form.document().setHaveRegistered(YES), NO);
    EXPECT_EQ(form.document().setHaveRegistered(NO), YES);
    CFStringRef title = nullptr;
    CopyWindowTitleAsCFString(form.window().windowRef(), &title);
    EXPECT_EQ(Utf8(title), "Karvesta Product Registration");
    if (title)
        CFRelease(title);
    EXPECT_EQ(form.document().dataRepresentationOfType(CFSTR("any")), nullptr);
    EXPECT_EQ(form.document().loadDataRepresentation(nullptr, CFSTR("any")), YES);
}

// Answers that would make the defaults file larger than can be read back are not saved: the file
// stays readable, with a line.
TEST(RegDocument, AnswersFileOverTheReadLimitIsNeverWritten)
{
    FormFixture form;
    form.writePreferences(kEarlierRuns);
    NSAutoreleasePool pool;
    form.open();
    // 4,600,000 characters, stored under both Global and the product's Fields as the quit test
    // shows for FNAM, come to over 9.2 million bytes, above the 8 << 20 = 8,388,608 bytes checked
    // below.
    const std::string huge(4600000, 'x');
    CFStringRef text = CFStringCreateWithCString(nullptr, huge.c_str(), kCFStringEncodingUTF8);
    form.model().setValue(text, CFSTR("ADD2"));
    CFRelease(text);
    testing::internal::CaptureStderr();
    form.document().performClosingCleanup();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_LE(fs::file_size(form.preferencesFile()), std::uintmax_t(8) << 20);
    CFTypeRef saved = ReadPreferences(form.preferencesFile());
    ASSERT_NE(saved, nullptr);
    // The earlier file is still there whole, so "Other" keeps its value.
    EXPECT_EQ(Utf8(At(At(saved, CFSTR("Global")), CFSTR("Other"))), "stays");
    EXPECT_NE(log.find("more than can be read back"), std::string::npos) << log;
    EXPECT_NE(log.find("could not be saved"), std::string::npos) << log;
}

// A defaults file that is a link to someone else's file: the link is replaced by a file of the
// user's own, and the other file keeps its bytes, owner and mode.
TEST(RegDocument, AnswersFileThatIsALinkIsReplacedNotWrittenThrough)
{
    FormFixture form;
    // Two levels up from the preferences file, outside the Preferences folder that holds the link.
    const fs::path other = form.preferencesFile().parent_path().parent_path() / "someone-elses.plist";
    fs::create_directories(form.preferencesFile().parent_path());
    std::ofstream(other) << kEarlierRuns;
    chmod(other.c_str(), 0644);
    // As root the file is given user and group 65534; otherwise it stays the test user's, and a
    // group of -1 leaves the group unchanged.
    const uid_t otherUser = geteuid() == 0 ? 65534 : geteuid();
    ASSERT_EQ(chown(other.c_str(), otherUser, otherUser == geteuid() ? gid_t(-1) : 65534), 0);
    fs::create_symlink(other, form.preferencesFile());
    NSAutoreleasePool pool;
    form.open();
    form.model().setValue(CFSTR("Ann"), CFSTR("FNAM"));
    testing::internal::CaptureStderr();
    form.document().performClosingCleanup();
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_EQ(ReadFile(other), kEarlierRuns);
    struct stat info {};
    ASSERT_EQ(stat(other.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, otherUser);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    // lstat looks at the link's own path: it must now be a regular file owned by the effective
    // user with mode 0600.
    ASSERT_EQ(lstat(form.preferencesFile().c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_uid, geteuid());
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    CFTypeRef saved = ReadPreferences(form.preferencesFile());
    EXPECT_EQ(Utf8(At(At(At(saved, CFSTR("Global")), CFSTR("Fields")), CFSTR("FNAM"))), "Ann");
    EXPECT_NE(log.find("was a link"), std::string::npos) << log;
}

// The form's application loop empties its pool after every pass: what one event autoreleased is
// gone before the next event, not kept until the form quits.
TEST(RegApplication, EachPassOfTheLoopHasAPoolOfItsOwn)
{
    // The first task autoreleases an extra retain of `made`, raising its count to 2. The task it
    // posts runs in the next pass and finds 1 only if that pass's pool was drained in between. The
    // final CFRelease drops the last reference.
    FormFixture form;
    CFMutableStringRef made = CFStringCreateMutable(nullptr, 0);
    CFIndex nextPass = 0;
    standin::RunLoop& loop = standin::RunLoop::Main();
    loop.Post([&] {
        NSAutorelease(CFRetain(made));
        loop.Post([&] {
            nextPass = CFGetRetainCount(made);
            QuitApplicationEventLoop();
        });
    });
    const char* argv[] = { "OSXRegAppKarvesta" };
    EXPECT_EQ(NSApplicationMain(1, argv), 0);
    EXPECT_EQ(nextPass, 1);
    CFRelease(made);
}
