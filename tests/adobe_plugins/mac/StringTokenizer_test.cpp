/*
 * Checks qvx::StringTokenizerCFArrayCreate and MenuInfoSingleton::isItemNameMatching with
 * table-driven cases. Split turns C strings into CFStrings, calls the tokenizer and converts the
 * array back to a std::vector, so each case is checked with one EXPECT_EQ. A null array becomes
 * std::nullopt. The cases expect one leading separator to be dropped while empty parts elsewhere
 * are kept, so "^Apple^" gives "Apple" and "".
 */
#include "MenuAccess.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// The caller owns the returned CFString (Create rule) and must CFRelease it.
CFStringRef Make(const char* text) { return CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8); }

std::string Utf8(CFStringRef text)
{
    // Text longer than 255 UTF-8 bytes does not fit this buffer; every part in these cases is
    // short.
    char buffer[256] = {};
    CFStringGetCString(text, buffer, sizeof buffer, kCFStringEncodingUTF8);
    return buffer;
}

std::optional<std::vector<std::string>> Split(const char* text, const char* separator)
{
    // A null text is passed on as null to test the tokenizer's null input, so only a created
    // string is released below.
    CFStringRef string = text ? Make(text) : nullptr;
    CFStringRef sep = Make(separator);
    CFMutableArrayRef parts = qvx::StringTokenizerCFArrayCreate(string, sep);
    CFRelease(sep);
    if (string)
        CFRelease(string);
    // A null array means the tokenizer produced nothing; the null-text case expects exactly this.
    if (!parts)
        return std::nullopt;
    std::vector<std::string> out;
    for (CFIndex i = 0; i < CFArrayGetCount(parts); ++i)
        out.push_back(Utf8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(parts, i))));
    CFRelease(parts);
    return out;
}

TEST(StringTokenizer, SplitsAsTheMenuPathsNeed)
{
    using Parts = std::vector<std::string>;
    struct Case {
        const char* text;
        const char* separator;
        std::optional<Parts> parts;
    } cases[] = {
        {"Close", "^", Parts {"Close"}},
        {"", "^", Parts {""}},
        {"^File^Close", "^", Parts {"File", "Close"}},
        {"File^Close", "^", Parts {"File", "Close"}},
        {"^Apple^", "^", Parts {"Apple", ""}},
        {"^File^^Close", "^", Parts {"File", "", "Close"}},
        {"File^^", "^", Parts {"File", "", ""}},
        {"^", "^", Parts {""}},
        {"^^", "^", Parts {"", ""}},
        {"a::b::", "::", Parts {"a", "b", ""}},
        {"a^b", "|", Parts {"a^b"}},
        {nullptr, "^", std::nullopt},
    };
    // The streamed text labels a failing case, and a null text is shown as (null) because
    // streaming a null char pointer is undefined.
    for (const Case& c : cases)
        EXPECT_EQ(Split(c.text, c.separator), c.parts) << (c.text ? c.text : "(null)");
}

TEST(StringTokenizer, MissingSeparatorGivesNone)
{
    CFStringRef text = Make("a^b");
    // A null separator gives no array at all, so there is nothing to release.
    EXPECT_EQ(qvx::StringTokenizerCFArrayCreate(text, nullptr), nullptr);
    CFRelease(text);
}

TEST(MenuItemMatcher, PlainChoicesAndPrefixes)
{
    struct Case {
        const char* part;
        const char* title;
        bool matches;
    } cases[] = {
        {"Close", "close", true},
        {"CLOSE", "Close", true},
        {"Close", "Close All", false},
        {"<90° CW|90 CW>", "90 CW", true},
        {"<90° CW|90 CW>", "90° cw", true},
        {"<90° CW|90 CW>", "90° CCW", false},
        {"<Close>", "close", true},
        {"<Rot*>", "rotate 180°", true},
        {"<Rot*ate>", "Rotten", true},
        {"<Rotate 180*>", "Rotate", false},
        {"<*>", "anything", true},
        {"<Rot*>", "Crop", false},
        {"<Close", "<close", true},
        {"Close>", "Close", false},
    };
    MenuInfoSingleton& menus = MenuInfoSingleton::instance();
    for (const Case& c : cases) {
        CFStringRef part = Make(c.part);
        CFStringRef title = Make(c.title);
        // Only kCFCompareEqualTo counts as a match. The cases show case-insensitive comparison,
        // <a|b> choices and a * that ends a prefix match ("<Rot*ate>" still matches "Rotten"),
        // while unbalanced angle brackets compare literally.
        EXPECT_EQ(menus.isItemNameMatching(part, title) == kCFCompareEqualTo, c.matches) << c.part << " / " << c.title;
        CFRelease(part);
        CFRelease(title);
    }
}

}
