/*
 * Tests the text the registration form builds and reads: Base64String, escapeURL,
 * dictionaryToString, the XML-RPC request body, the mailto address, and ScanRegistrationResponse,
 * which reads the server's answer by literal tag search. Str returns autoreleased strings, so
 * every test that uses it opens a pool first. The response cases pin down how success, fault codes
 * and fault text are taken from raw bytes, including malformed and out-of-range input.
 */
#include "VoBase64.h"
#include "VoRegistrationResponse.h"
#include "VoRegistrationText.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

std::string Text(CFStringRef string) { return standin::cf::ToUtf8(string); }
CFStringRef Str(const std::string& text)
{
    return static_cast<CFStringRef>(NSAutorelease(standin::cf::CreateStringUtf8(text)));
}

// Zero or negative times give empty text.
std::string Repeat(const std::string& piece, int times)
{
    std::string all;
    while (times-- > 0)
        all += piece;
    return all;
}

struct Base64Case {
    std::string input;
    std::string expected;
};

}

TEST(RegistrationSubmit, Base64EncodesUtf8WithALineFeedAfterEvery57Bytes)
{
    NSAutoreleasePool pool;
    // A line feed follows every full 57 input bytes, that is 76 output characters, including at
    // the very end of output that is an exact multiple. The last input is five UTF-8 bytes,
    // encoded as such.
    const Base64Case cases[] = { { "", "" }, { "a", "YQ==" }, { "ab", "YWI=" },
        { "abc", "YWJj" }, { std::string(57, 'a'), Repeat("YWFh", 19) + "\n" },
        { std::string(58, 'a'), Repeat("YWFh", 19) + "\nYQ==" },
        { std::string(114, 'a'), Repeat(Repeat("YWFh", 19) + "\n", 2) },
        { "KRV1", "S1JWMQ==" }, { "é\xE2\x82\xAC", "w6nigqw=" } };
    for (const auto& c : cases)
        EXPECT_EQ(Text(Base64String(Str(c.input))), c.expected) << c.input.size() << " bytes";
}

TEST(RegistrationSubmit, EscapeURLKeepsOnlyUnreservedCharacters)
{
    NSAutoreleasePool pool;
    // Every byte outside letters, digits and - . _ ~ becomes %XX with capital hex, taken from the
    // UTF-8 bytes, so é gives two escapes.
    const std::pair<std::string, std::string> cases[] = {
        { "Apt #5", "Apt%20%235" }, { "a&b", "a%26b" }, { "x+y", "x%2By" }, { "é", "%C3%A9" },
        { "k=v?%", "k%3Dv%3F%25" }, { "AZaz09-._~", "AZaz09-._~" }, { "line\nnext\t", "line%0Anext%09" }, { "", "" },
    };
    for (auto& [input, expected] : cases)
        EXPECT_EQ(Text(escapeURL(Str(input))), expected) << input;
}

TEST(RegistrationSubmit, FieldTextFollowsTheOrderAndDropsTheLastDelimiter)
{
    NSAutoreleasePool pool;
    CFMutableDictionaryRef answers = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
        &kCFTypeDictionaryValueCallBacks);
    CFDictionarySetValue(answers, CFSTR("PROD"), CFSTR("KRV1"));
    CFDictionarySetValue(answers, CFSTR("LNAM"), CFSTR("Müller"));
    CFDictionarySetValue(answers, CFSTR("CITY"), CFSTR(""));
    const void* codes[] = { CFSTR("PROD"), CFSTR("LNAM"), CFSTR("CITY") };
    CFArrayRef order = CFArrayCreate(nullptr, codes, 3, &kCFTypeArrayCallBacks);
    // Each code in the order array is written as code:value, joined by the delimiter with none
    // after the last; an empty value keeps its code and colon.
    EXPECT_EQ(Text(dictionaryToString(answers, order, CFSTR("\t"))), "PROD:KRV1\tLNAM:Müller\tCITY:");
    EXPECT_EQ(Text(dictionaryToString(answers, order, CFSTR("\n"))), "PROD:KRV1\nLNAM:Müller\nCITY:");
    CFArrayRef none = CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks);
    // An empty order gives empty text whatever the dictionary holds.
    EXPECT_EQ(Text(dictionaryToString(answers, none, CFSTR("\t"))), "");
    CFRelease(none);
    CFRelease(order);
    CFRelease(answers);
}

TEST(RegistrationSubmit, RequestBodyAndMailURLAreTheFormsOwnText)
{
    NSAutoreleasePool pool;
    // The product code and the field text travel as two base64 params, and a tab and a line feed
    // are appended to the field text before encoding.
    EXPECT_EQ(Text(RegistrationRequestBody(CFSTR("KRV1"), CFSTR("PROD:KRV1"))),
        "<?xml version=\"1.0\"?><methodCall><methodName>sendRegistration</methodName><params><param><value><base64>"
        "S1JWMQ==</base64></value></param><param><value><base64>" + Base64String("PROD:KRV1\t\n")
            + "</base64></value></param></params></methodCall>");
    // The subject is the second argument followed by a fixed title; the body is a fixed notice
    // plus the fields between >BeginFields and >EndFields, all escaped.
    EXPECT_EQ(Text(RegistrationMailURL(CFSTR("reg@karvesta.invalid"), CFSTR("Doe"), CFSTR("LNAM:Doe\nADD1:Apt #5"))),
        "mailto:reg@karvesta.invalid?subject=Doe%20Karvesta%20Registration&body=Please%20do%20not%20alter%20this%20"
        "file%20in%20any%20way%0A%0A%3EBeginFields%0ALNAM%3ADoe%0AADD1%3AApt%20%235%0A%3EEndFields%0A");
}

namespace {

struct ResponseCase {
    const char* name;
    std::string bytes;
    bool success;
    SInt32 code;
    VoRegistrationOutcome::Message message;
    std::string text;
};

using M = VoRegistrationOutcome::Message;
const std::string kFaultHead = "<?xml version=\"1.0\"?><methodResponse><fault><value><struct>";

}

TEST(RegistrationSubmit, TheResponseIsReadByLiteralSearch)
{
    // A closed boolean of exactly 1 is success; any other closed boolean gives -2 and
    // unknownError, while no closed boolean, empty bytes or invalid UTF-8 give -1 and
    // invalidResponse. A fault wins even over a later boolean. Its code is the leading digits of
    // the first int, clamped to the SInt32 range, 0 without digits and -1 with no int. Its message
    // is the first string after that int, or any string when there is no int; with no such string
    // the message is invalidResponse.
    const ResponseCase cases[] = {
        { "true", "<params><param><value><boolean>1</boolean></value></param></params>", true, 0, M::none, "" },
        { "false", "<boolean>0</boolean>", false, -2, M::unknownError, "" },
        { "two", "<boolean> 2</boolean>", false, -2, M::unknownError, "" },
        { "unterminated", "<boolean>1", false, -1, M::invalidResponse, "" },
        { "neither", "<html>Service unavailable</html>", false, -1, M::invalidResponse, "" },
        { "empty", "", false, -1, M::invalidResponse, "" },
        { "notUtf8", "<boolean>1</boolean>\xff\xfe", false, -1, M::invalidResponse, "" },
        { "fault",
            kFaultHead + "<member><value><int>4</int></value></member><member><value><string>Bad ZIP</string>",
            false, 4, M::faultText, "Bad ZIP" },
        { "faultBeforeBoolean", "<fault><int>-7</int><string>x</string></fault><boolean>1</boolean>",
            false, -7, M::faultText, "x" },
        { "faultWithoutInt", kFaultHead + "<string>No int here</string>", false, -1, M::faultText,
            "No int here" },
        { "faultWithoutString", kFaultHead + "<int>12abc</int>", false, 12, M::invalidResponse, "" },
        { "stringBeforeInt", "<fault><string>early</string><int>3</int></fault>", false, 3,
            M::invalidResponse, "" },
        { "intBeyond32Bits", "<fault><int>99999999999</int><string>big</string>", false,
            std::numeric_limits<SInt32>::max(), M::faultText, "big" },
        { "intBelow32Bits", "<fault><int>-99999999999</int>", false, std::numeric_limits<SInt32>::min(),
            M::invalidResponse, "" },
        { "intWithoutDigits", "<fault><int>abc</int>", false, 0, M::invalidResponse, "" },
        { "faultTextNotAscii", "<fault><int>5</int><string>Réglages</string>", false, 5, M::faultText,
            "Réglages" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const VoRegistrationOutcome outcome = ScanRegistrationResponse(c.bytes);
        EXPECT_EQ(outcome.success, c.success);
        EXPECT_EQ(outcome.code, c.code);
        EXPECT_EQ(outcome.message, c.message);
        EXPECT_EQ(outcome.text, c.text);
    }
}
