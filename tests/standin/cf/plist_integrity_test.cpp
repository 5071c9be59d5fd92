// Property lists and preferences never lose a value: what XML cannot carry is refused before
// anything is written, a file that cannot be read is never replaced, and numbers come back as read.

#include <standin/cf.h>
#include <testsupport/hostile_files.h>
#include <testsupport/temp_environment.h>

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Creates the parent folders first so a fresh temporary home accepts the file. The unnamed stream
// is flushed and closed at the end of the statement, so the bytes are on disk before the next line
// reads them. Binary mode keeps each "\n" as written, which the byte-for-byte comparisons depend
// on.
void WriteText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Reads the whole file in binary. A missing file gives an empty string rather than an error, so a
// comparison against kStored fails visibly instead of stopping the test.
std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Puts the character between "a" and "b" so it sits inside the string rather than at an edge. The
// caller owns the three-unit string and must release it.
CFStringRef StringWith(char16_t c)
{
    const UniChar text[] = {u'a', UniChar(c), u'b'};
    return CFStringCreateWithCharacters(nullptr, text, 3);
}

// Collects the UTF-16 units that XML 1.0 cannot carry. These are the 32 C0 controls minus tab, LF
// and CR, which makes 29, plus the noncharacters U+FFFE and U+FFFF, for 31 units in all.
std::vector<char16_t> Unwritable()
{
    std::vector<char16_t> characters;
    for (char16_t c = 0; c < 0x20; ++c)
        if (c != u'\t' && c != u'\n' && c != u'\r')
            characters.push_back(c);
    characters.push_back(0xFFFE);
    characters.push_back(0xFFFF);
    return characters;
}

// Builds a one-entry dictionary with the CFType callbacks, so it retains both key and value. The
// caller releases the result.
CFDictionaryRef Dictionary(CFTypeRef key, CFTypeRef value)
{
    return CFDictionaryCreate(nullptr, &key, &value, 1, &kCFTypeDictionaryKeyCallBacks,
        &kCFTypeDictionaryValueCallBacks);
}

// Each place a string can sit in a property list.
std::vector<CFPropertyListRef> Placements(CFStringRef text)
{
    // The four placements are the bare string as the root, as a value, as a key, and two levels
    // deep inside an array inside a dictionary.
    const void* item = text;
    // The array retains the text and the inner dictionary retains the array. Releasing each here
    // and at the CFRelease of inner leaves it owned only by its container.
    CFArrayRef array = CFArrayCreate(nullptr, &item, 1, &kCFTypeArrayCallBacks);
    CFDictionaryRef inner = Dictionary(CFSTR("Path"), array);
    CFRelease(array);
    // Every element holds one reference, the bare root included through CFRetain. The caller
    // therefore releases each placement exactly once.
    std::vector<CFPropertyListRef> places = {CFRetain(text), Dictionary(CFSTR("Name"), text), Dictionary(text, kCFBooleanTrue),
        Dictionary(CFSTR("AutoLaunchedApplicationDictionary"), inner)};
    CFRelease(inner);
    return places;
}

const char kDomain[] = "com.karvesta.integrity";

// Gives <home>/Library/Preferences/<domain>.plist under the temporary home, the file these tests
// expect the preferences calls to read and write.
fs::path DomainFile(const trelvo::test::TempEnvironment& env)
{
    return env.home() / "Library/Preferences" / (std::string(kDomain) + ".plist");
}

// A missing value counts as not equal. The copied value is released either way, so repeated checks
// inside the loops do not leak.
bool PreferenceIs(CFStringRef key, CFStringRef domain, CFStringRef expected)
{
    CFPropertyListRef value = CFPreferencesCopyAppValue(key, domain);
    const bool same = value && CFEqual(value, expected);
    if (value)
        CFRelease(value);
    return same;
}

// These are the exact bytes written before and expected after each refused synchronize. The tabs
// and the final newline matter because the check compares byte for byte.
const char kStored[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                       "\t<key>Names</key>\n\t<string>kept</string>\n</dict>\n</plist>\n";

}

// Covers 31 characters in 4 placements, so 124 property lists. The CF writer and the validity
// check both refuse each one. CreatePropertyListXML must return null and name the character, and
// its error must equal what PropertyListProblem reports for the same list.
TEST(PropertyListWriting, EveryCharacterXMLCannotCarryIsRefusedInKeysAndValues)
{
    for (char16_t c : Unwritable()) {
        CFStringRef text = StringWith(c);
        for (CFPropertyListRef plist : Placements(text)) {
            // "U+" plus four hex digits plus the terminator takes 7 bytes, so 8 suffices for any
            // char16_t. For example, 0x1 formats as "U+0001".
            char code[8];
            std::snprintf(code, sizeof code, "U+%04X", unsigned(c));
            EXPECT_EQ(CFPropertyListCreateXMLData(nullptr, plist), nullptr) << code;
            EXPECT_FALSE(CFPropertyListIsValid(plist, kCFPropertyListXMLFormat_v1_0)) << code;
            std::string error;
            EXPECT_EQ(standin::cf::CreatePropertyListXML(plist, error), nullptr);
            EXPECT_NE(error.find(code), std::string::npos) << error;
            EXPECT_EQ(error, standin::cf::PropertyListProblem(plist));
            // Each placement came back holding its own reference, so it is released inside the
            // loop.
            CFRelease(plist);
        }
        CFRelease(text);
    }
}

// These characters are accepted and sit right beside the refused ones: tab, LF, CR, space, 0x7F,
// 0x85, the last unit before the surrogates, the first after them, and U+FFFD. Each must pass the
// validity check, write, and read back CFEqual to the original.
TEST(PropertyListWriting, CharactersXMLCarriesRoundTripAndAreValid)
{
    for (char16_t c : {u'\t', u'\n', u'\r', u' ', char16_t(0x7F), char16_t(0x85), char16_t(0xD7FF), char16_t(0xE000),
             char16_t(0xFFFD)}) {
        CFStringRef text = StringWith(c);
        for (CFPropertyListRef plist : Placements(text)) {
            EXPECT_TRUE(CFPropertyListIsValid(plist, kCFPropertyListXMLFormat_v1_0)) << int(c);
            CFDataRef xml = CFPropertyListCreateXMLData(nullptr, plist);
            ASSERT_NE(xml, nullptr) << int(c);
            CFPropertyListRef back = CFPropertyListCreateFromXMLData(nullptr, xml, kCFPropertyListImmutable, nullptr);
            EXPECT_TRUE(back && CFEqual(back, plist)) << int(c);
            // xml is known to be non-null after the ASSERT. back may be null if parsing failed, so
            // it is skipped then.
            for (CFTypeRef o : {CFTypeRef(xml), back, plist})
                if (o)
                    CFRelease(o);
        }
        CFRelease(text);
    }
}

TEST(PropertyListReading, IntegersOfTheWholeUnsigned64BitRangeComeBackAsRead)
{
    // The entries are, in order: the largest unsigned 64-bit value, 2^63 (one past the signed
    // maximum), the signed maximum, the signed minimum, and the unsigned maximum again written in
    // hex.
    const char text[] = "<plist><array><integer>18446744073709551615</integer><integer>9223372036854775808</integer>"
                        "<integer>9223372036854775807</integer><integer>-9223372036854775808</integer>"
                        "<integer>0xFFFFFFFFFFFFFFFF</integer></array></plist>";
    // sizeof counts the terminator, so one is subtracted to give the exact XML bytes.
    CFDataRef data = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(text), sizeof text - 1);
    auto array = static_cast<CFArrayRef>(CFPropertyListCreateFromXMLData(nullptr, data, 0, nullptr));
    ASSERT_NE(array, nullptr);
    auto number = [&](CFIndex i) { return static_cast<CFNumberRef>(CFArrayGetValueAtIndex(array, i)); };
    SInt64 bits = 0;
    // The unsigned maximum has no signed 64-bit form, so the conversion reports loss. The test
    // still expects the 64 bits it stores to equal the original when read as unsigned.
    EXPECT_FALSE(CFNumberGetValue(number(0), kCFNumberSInt64Type, &bits));
    EXPECT_EQ(UInt64(bits), 18446744073709551615ull);
    // The comparisons must use the real magnitude. The maximum is greater than 2^63, and 2^63 - 1
    // is less than 2^63; a signed reading of the same bits would reverse both.
    EXPECT_EQ(CFNumberCompare(number(0), number(1), nullptr), kCFCompareGreaterThan);
    EXPECT_EQ(CFNumberCompare(number(2), number(1), nullptr), kCFCompareLessThan);
    // Hex and decimal spellings of the same number must read as equal numbers.
    EXPECT_TRUE(CFEqual(number(0), number(4)));
    // -2^63 and +2^63 have the same 64 bits, so equality must also respect the sign.
    EXPECT_FALSE(CFEqual(number(3), number(1)));
    CFDataRef written = CFPropertyListCreateXMLData(nullptr, array);
    ASSERT_NE(written, nullptr);
    std::string xml(reinterpret_cast<const char*>(CFDataGetBytePtr(written)), size_t(CFDataGetLength(written)));
    // Writing must give back each decimal spelling unchanged. The hex entry has the same value as
    // the first, so it is not looked for separately.
    for (const char* kept : {"<integer>18446744073709551615</integer>", "<integer>9223372036854775808</integer>",
             "<integer>9223372036854775807</integer>", "<integer>-9223372036854775808</integer>"})
        EXPECT_NE(xml.find(kept), std::string::npos) << kept;
    CFRelease(written);
    CFRelease(array);
    CFRelease(data);

    // Beyond both ends the file cannot be read rather than read with another number.
    for (const char* beyond : {"<plist><integer>18446744073709551616</integer></plist>",
             "<plist><integer>-9223372036854775809</integer></plist>"}) {
        // strlen is used here because beyond is a pointer, not an array whose sizeof would include
        // the terminator.
        CFDataRef bad = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(beyond), CFIndex(std::strlen(beyond)));
        CFStringRef error = nullptr;
        EXPECT_EQ(CFPropertyListCreateFromXMLData(nullptr, bad, 0, &error), nullptr) << beyond;
        // A refused read must also report why through the error string.
        EXPECT_NE(error, nullptr);
        if (error)
            CFRelease(error);
        CFRelease(bad);
    }
}

TEST(PreferencesIntegrity, ARefusedValueLeavesTheFileByteForByteAndSynchronizeAnswersFalse)
{
    trelvo::test::TempEnvironment env;
    // One domain and one file are reused across every character and placement. Each round must
    // therefore restore the pending state before the next one begins.
    const fs::path file = DomainFile(env);
    WriteText(file, kStored);
    const CFStringRef domain = CFStringCreateWithCString(nullptr, kDomain, kCFStringEncodingUTF8);
    for (char16_t c : Unwritable()) {
        CFStringRef text = StringWith(c);
        for (CFPropertyListRef plist : Placements(text)) {
            // Set beside a good value: neither reaches the file.
            CFPreferencesSetAppValue(CFSTR("Other"), kCFBooleanTrue, domain);
            // The refusal must be reported on stderr and name the key "Names".
            testing::internal::CaptureStderr();
            CFPreferencesSetAppValue(CFSTR("Names"), plist, domain);
            // Synchronize answers false even though "Other" alone could be written. The write is
            // refused whole, and the file below stays as kStored.
            EXPECT_FALSE(CFPreferencesAppSynchronize(domain)) << int(c);
            const std::string said = testing::internal::GetCapturedStderr();
            EXPECT_NE(said.find("Names"), std::string::npos) << said;
            EXPECT_EQ(ReadText(file), kStored) << int(c);
            // The key keeps its stored value meanwhile.
            EXPECT_TRUE(PreferenceIs(CFSTR("Names"), domain, CFSTR("kept")));
            // Passing null removes the pending "Other", so each round starts from the same state.
            CFPreferencesSetAppValue(CFSTR("Other"), nullptr, domain);
            CFRelease(plist);
        }
        // A key XML cannot carry is refused as well, until it is removed again.
        testing::internal::CaptureStderr();
        CFPreferencesSetAppValue(text, kCFBooleanTrue, domain);
        EXPECT_FALSE(CFPreferencesAppSynchronize(domain)) << int(c);
        // The message is discarded here; only the unchanged file is checked.
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(ReadText(file), kStored) << int(c);
        // The bad key is removed so that the next character's round, and the final synchronize,
        // are not refused because of it.
        CFPreferencesSetAppValue(text, nullptr, domain);
        CFRelease(text);
    }
    // Set again with a value that can be written, the key is saved.
    CFPreferencesSetAppValue(CFSTR("Names"), CFSTR("fixed"), domain);
    // The domain writes again once every pending value can be carried, so a refusal does not lock
    // the domain.
    ASSERT_TRUE(CFPreferencesAppSynchronize(domain));
    EXPECT_NE(ReadText(file).find("<string>fixed</string>"), std::string::npos);
    CFRelease(domain);
}

TEST(PreferencesIntegrity, AFileThatCannotBeReadIsNeverReplaced)
{
    // The cases are: not XML, cut off mid-value, an array root where a dictionary is needed, an
    // integer above the unsigned 64-bit maximum, and a key holding U+0001.
    const std::vector<std::string> unreadable = {
        "garbage",
        "<plist><dict><key>Names</key><string>half",
        "<plist><array><string>a foreign file's root</string></array></plist>",
        "<plist><dict><key>Huge</key><integer>99999999999999999999</integer></dict></plist>",
        std::string("<plist><dict><key>a\x01</key><true/></dict></plist>"),
    };
    for (auto& content : unreadable) {
        // Each case gets its own temporary home, so one case's file cannot affect the next.
        trelvo::test::TempEnvironment env;
        const fs::path file = DomainFile(env);
        WriteText(file, content);
        const CFStringRef domain = CFStringCreateWithCString(nullptr, kDomain, kCFStringEncodingUTF8);
        CFPreferencesSetAppValue(CFSTR("Another"), CFSTR("value"), domain);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(CFPreferencesAppSynchronize(domain)) << content;
        const std::string said = testing::internal::GetCapturedStderr();
        // The message must name the full path of the file that could not be read.
        EXPECT_NE(said.find(file.string()), std::string::npos) << said;
        EXPECT_EQ(ReadText(file), content);
        // The change is still pending, not lost: the process sees it.
        EXPECT_TRUE(PreferenceIs(CFSTR("Another"), domain, CFSTR("value")));
        // The pending change lives in the process, not in env. Clearing it keeps it from carrying
        // into the next case.
        CFPreferencesSetAppValue(CFSTR("Another"), nullptr, domain);
        CFRelease(domain);
    }
}

// A named pipe or a huge sparse file at the preferences path: asked for a value, the reader answers
// at once with none and says why; the file is never replaced.
TEST(HostileLocalPreferences, APipeOrAHugeFileIsSkippedAtOnceAndKeptAsItIs)
{
    {
        trelvo::test::TempEnvironment env;
        const fs::path file = DomainFile(env);
        const CFStringRef domain = CFStringCreateWithCString(nullptr, kDomain, kCFStringEncodingUTF8);
        // Starts as a non-null constant so that the null check below proves the call really ran
        // and answered nothing.
        CFPropertyListRef value = CFSTR("unset");
        testing::internal::CaptureStderr();
        EXPECT_TRUE(trelvo::test::ReturnsDespiteNamedPipe(
            file, [&] { value = CFPreferencesCopyAppValue(CFSTR("Port"), domain); }));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(value, nullptr);
        // The reason given must be that the path is not a regular file.
        EXPECT_NE(said.find(file.string() + " cannot be read (it is not a regular file)"), std::string::npos) << said;
        CFRelease(domain);
    }
    trelvo::test::TempEnvironment env;
    const fs::path file = DomainFile(env);
    const std::string head = "<plist><dict><key>Port</key><integer>5539</integer></dict></plist>";
    // 4 << 30 gives a 4294967296-byte sparse file whose head is a valid plist holding Port 5539.
    // The reader must still refuse it by size and return no value.
    trelvo::test::WriteSparseFile(file, std::uintmax_t(4) << 30, head);
    const CFStringRef domain = CFStringCreateWithCString(nullptr, kDomain, kCFStringEncodingUTF8);
    testing::internal::CaptureStderr();
    EXPECT_EQ(CFPreferencesCopyAppValue(CFSTR("Port"), domain), nullptr);
    CFPreferencesSetAppValue(CFSTR("Another"), CFSTR("value"), domain);
    // The file cannot be read, so a pending change is refused rather than written over it.
    EXPECT_FALSE(CFPreferencesAppSynchronize(domain));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(file.string() + " cannot be read (it is larger than"), std::string::npos) << said;
    // The size is unchanged, which shows the file was not rewritten.
    EXPECT_EQ(fs::file_size(file), std::uintmax_t(4) << 30);
    CFPreferencesSetAppValue(CFSTR("Another"), nullptr, domain);
    CFRelease(domain);
}

TEST(PreferencesIntegrity, AnUnsigned64BitIntegerIsWrittenBackAsRead)
{
    trelvo::test::TempEnvironment env;
    const fs::path file = DomainFile(env);
    // The file holds the unsigned maximum, the signed minimum and an escaped ampersand. Rewriting
    // after adding "Another" must carry all three through unchanged.
    WriteText(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                    "<key>Serial</key><integer>18446744073709551615</integer>"
                    "<key>Low</key><integer>-9223372036854775808</integer>"
                    "<key>Name</key><string>a &amp; b</string></dict></plist>");
    const CFStringRef domain = CFStringCreateWithCString(nullptr, kDomain, kCFStringEncodingUTF8);
    CFPreferencesSetAppValue(CFSTR("Another"), kCFBooleanTrue, domain);
    ASSERT_TRUE(CFPreferencesAppSynchronize(domain));
    const std::string written = ReadText(file);
    // The expected strings follow the writer's layout of a newline and a tab after each key, so
    // they only match text the writer itself produced.
    for (const char* kept : {"<key>Serial</key>\n\t<integer>18446744073709551615</integer>",
             "<key>Low</key>\n\t<integer>-9223372036854775808</integer>", "<key>Name</key>\n\t<string>a &amp; b</string>",
             "<key>Another</key>\n\t<true/>"})
        EXPECT_NE(written.find(kept), std::string::npos) << kept << "\n" << written;
    CFRelease(domain);
}

TEST(PreferencesIntegrity, ADomainWithItsOwnModeIsWrittenAndKeptUserOnly)
{
    trelvo::test::TempEnvironment env;
    const fs::path folder = env.home() / "Library/Preferences";
    fs::create_directories(folder);
    const auto mode = [](const fs::path& file) {
        return fs::status(file).permissions() & fs::perms::all;
    };
    const auto write = [](CFStringRef domain) {
        // The value is non-ASCII, so the write also carries UTF-8 through.
        CFPreferencesSetAppValue(CFSTR("NAME"), CFSTR("José"), domain);
        return CFPreferencesAppSynchronize(domain);
    };
    // A 022 umask would give a new file 0644. The private domain is given 0600 explicitly, and the
    // open domain is left to the default.
    const mode_t saved = umask(022);
    standin::cf::SetPreferencesFileMode(CFSTR("org.trelvo.test.private"), 0600);
    ASSERT_TRUE(write(CFSTR("org.trelvo.test.private")));
    ASSERT_TRUE(write(CFSTR("org.trelvo.test.open")));
    // The private file is created owner read and write only. The open one shows the umask result
    // 0644.
    EXPECT_EQ(mode(folder / "org.trelvo.test.private.plist"), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(mode(folder / "org.trelvo.test.open.plist"), fs::perms(0644));

    // An existing wider file of the private domain is narrowed at its next write; others keep theirs.
    fs::permissions(folder / "org.trelvo.test.private.plist", fs::perms(0644));
    fs::permissions(folder / "org.trelvo.test.open.plist", fs::perms(0664));
    ASSERT_TRUE(write(CFSTR("org.trelvo.test.private")));
    ASSERT_TRUE(write(CFSTR("org.trelvo.test.open")));
    EXPECT_EQ(mode(folder / "org.trelvo.test.private.plist"), fs::perms(0600));
    EXPECT_EQ(mode(folder / "org.trelvo.test.open.plist"), fs::perms(0664));
    umask(saved);
}
