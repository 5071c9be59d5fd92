/*
 * Tests two field formatters. The e-mail check has two modes. While typing, it accepts incomplete
 * addresses and rejects, with one beep, only text that no valid address could grow from. When
 * editing ends, it needs a whole address and never beeps. The telephone formatter keeps the
 * decimal digits of what was typed, accepts exactly ten of them as the answer and shows a
 * ten-digit string as (NNN) NNN-NNNN. Utf8 turns null or non-string results into "<nil>" so each
 * case compares a single string, and the strings from Text are autoreleased into each test's pool.
 */
#include "EMailFormatter.h"
#include "VoUSTelephoneFormatter.h"

#include <gtest/gtest.h>

namespace {

std::string Utf8(CFTypeRef text)
{
    return text && CFGetTypeID(text) == CFStringGetTypeID() ? standin::cf::ToUtf8(static_cast<CFStringRef>(text))
                                                             : std::string("<nil>");
}

CFStringRef Text(const std::u16string& text) { return static_cast<CFStringRef>(NSAutorelease(standin::cf::CreateString(text))); }

}

TEST(EMailFormatterTest, AddressesAreCheckedWhileTypingAndWhenEditingEnds)
{
    NSAutoreleasePool pool;
    // Each case gives the address, the result of the check with YES (while typing) and the result
    // with NO (when editing ends).
    struct Case {
        std::u16string text;
        bool whileTyping;
        bool whenEditingEnds;
    };
    // The cases that pass only while typing are incomplete: empty, no dot in the domain, nothing
    // before the @, nothing after the last dot, or no @ at all. A dot just before the @ passes
    // both checks.
    const Case cases[] = {
        { u"jose@example.com", true, true },
        { u"josé.réglages@exemple.fr", true, true },
        { u"a@b.c", true, true },
        { u"", true, false },
        { u"jose@example", true, false },
        { u"@example.com", true, false },
        { u"jose@example.", true, false },
        { u"jose.@example.com", true, true },
        { u"jo..se@example.com", false, false },
        { u"jose@.example.com", false, false },
        { u".jose@example.com", false, false },
        { u"jose@ex@ample.com", false, false },
        { u"jo se@example.com", false, false },
        { u"jo,se@example.com", false, false },
        { u"jose\t@example.com", false, false },
        { u"jose\v@example.com", false, false },
        { u"jose\r@example.com", false, false },
        { u"jose\u00A0@example.com", true, true }, // not in the C locale's space class
        { u"jose\u2028@example.com", true, true },
        { u"jose", true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(standin::cf::Utf8FromUtf16(c.text));
        // Reset so each case counts only its own beeps.
        standin::ResetBeepCount();
        EXPECT_EQ(EMailFormatter::isEmailValid(Text(c.text), YES) == YES, c.whileTyping);
        EXPECT_EQ(standin::BeepCount(), c.whileTyping ? 0u : 1u);
        EXPECT_EQ(EMailFormatter::isEmailValid(Text(c.text), NO) == YES, c.whenEditingEnds);
        EXPECT_EQ(standin::BeepCount(), c.whileTyping ? 0u : 1u); // the full check never beeps
    }

    EMailFormatter formatter;
    CFTypeRef value = nullptr;
    CFStringRef error = nullptr;
    // When the full check passes, the text comes back as the value, and the empty string is
    // accepted as an answer. A rejected address leaves the value null and sets the error text.
    EXPECT_TRUE(formatter.getObjectValue(&value, CFSTR("jose@example.com"), &error));
    EXPECT_EQ(Utf8(value), "jose@example.com");
    EXPECT_TRUE(formatter.getObjectValue(&value, CFSTR(""), &error));
    EXPECT_EQ(Utf8(value), "");
    EXPECT_FALSE(formatter.getObjectValue(&value, CFSTR("jose@example"), &error));
    EXPECT_EQ(value, nullptr);
    EXPECT_EQ(Utf8(error), "Please enter a valid Email");
    // With no value pointer, the call accepts any text.
    EXPECT_TRUE(formatter.getObjectValue(nullptr, CFSTR("anything"), &error));
    CFStringRef partial = CFSTR("jo se");
    // The partial check looks at the proposed text, here "jo se", and rejects a space before any @
    // has been typed.
    EXPECT_FALSE(formatter.isPartialStringValid(&partial, nullptr, CFSTR("jo"), CFRangeMake(2, 0), &error));
    EXPECT_FALSE(formatter.isPartialStringValid(CFSTR("jo,"), nullptr, &error));
    EXPECT_TRUE(formatter.isPartialStringValid(CFSTR("jo@"), nullptr, &error));
    EXPECT_EQ(Utf8(formatter.stringForObjectValue(CFSTR("a@b.c"))), "a@b.c");
    EXPECT_EQ(Utf8(formatter.stringForObjectValue(nullptr)), "");
}

TEST(TelephoneFormatterTest, TenDigitsAreTheAnswerAndShowAsANumber)
{
    NSAutoreleasePool pool;
    VoUSTelephoneFormatter formatter;
    struct Case {
        std::u16string typed;
        bool accepted;
        const char* answer;
        const char* shown;
    };
    // Only digits count. For example, "+1 555 123 456" holds ten digits, gives 1555123456 and
    // shows as (155) 512-3456. Non-ASCII decimal digits count as digits and are kept as they are.
    // For display, seven digits come back as typed, while any other count that is not ten shows as
    // empty.
    const Case cases[] = {
        { u"(555) 123-4567", true, "5551234567", "(555) 123-4567" },
        { u"555.123.4567", true, "5551234567", "(555) 123-4567" },
        { u"+1 555 123 456", true, "1555123456", "(155) 512-3456" },
        { u"\u0665\u0665\u0665 1234567", true, "\u0665\u0665\u06651234567", "(\u0665\u0665\u0665) 123-4567" },
        { u"123-4567", false, "<nil>", "123-4567" },
        { u"1234-5678", false, "<nil>", "" },
        { u"55512345678", false, "<nil>", "" },
        { u"", false, "<nil>", "" },
        { u"call me", false, "<nil>", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(standin::cf::Utf8FromUtf16(c.typed));
        CFTypeRef value = nullptr;
        CFStringRef error = nullptr;
        EXPECT_EQ(formatter.getObjectValue(&value, Text(c.typed), &error) == YES, c.accepted);
        EXPECT_EQ(Utf8(value), c.answer);
        EXPECT_EQ(Utf8(error), c.accepted ? "<nil>" : "The phone number must be in the format (NNN) NNN-NNNN");
        // A stored answer shows the same way, whatever it was typed as.
        EXPECT_EQ(Utf8(formatter.stringForObjectValue(Text(c.typed))), c.shown);
    }
    EXPECT_EQ(Utf8(formatter.stringForObjectValue(nullptr)), "");
    // No attributed string is produced, and the partial check accepts anything, so the text is
    // filtered only when the value is taken.
    EXPECT_EQ(formatter.attributedStringForObjectValue(CFSTR("5551234567"), nullptr), nullptr);
    CFStringRef partial = CFSTR("anything at all");
    EXPECT_TRUE(formatter.isPartialStringValid(&partial, nullptr, CFSTR(""), CFRangeMake(0, 0), nullptr));
    // A null string has no characters to filter, and the result is null.
    EXPECT_EQ(VoUSTelephoneFormatter::stringWithCharacters(NSCharacterSet::decimalDigitCharacterSet(), nullptr), nullptr);
}
