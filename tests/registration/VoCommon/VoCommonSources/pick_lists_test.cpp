/*
 * Tests the pick-list code. List text is parsed into named string lists, and each list closed by a
 * blank line also registers a two-way value transformer named VoMapField followed by the list
 * name. Popup buttons and string tables are checked on their own. The anonymous helpers wrap Core
 * Foundation calls: Utf8 turns any value into comparable text, Strings reads a registered list by
 * name, Transformer looks up a transformer, and Parse hands UTF-16 text to the list parser. Each
 * test opens an NSAutoreleasePool before touching the code under test.
 */
#include "VoFieldMap.h"
#include "VoPopupButton.h"
#include "VoStringList.h"
#include "VoStringTable.h"

#include <testsupport/temp_environment.h>

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

// Anything that is not a CFString, null included, becomes the marker "<nil>", so expectations can
// tell a missing or non-string value from an empty string.
std::string Utf8(CFTypeRef text)
{
    return text && CFGetTypeID(text) == CFStringGetTypeID() ? standin::cf::ToUtf8(static_cast<CFStringRef>(text))
                                                             : std::string("<nil>");
}

// Returns the list's entries in order, or the single marker "<no list>" when nothing is registered
// under the name; the name string is released right after the lookup and only the found pointer is
// used afterwards.
std::vector<std::string> Strings(const char* list)
{
    CFStringRef name = standin::cf::CreateStringUtf8(list);
    VoStringList* found = VoStringList::getStringList(name);
    CFRelease(name);
    std::vector<std::string> texts;
    if (!found)
        return { "<no list>" };
    for (CFIndex i = 0; i < CFArrayGetCount(found->strings()); ++i)
        texts.push_back(Utf8(CFArrayGetValueAtIndex(found->strings(), i)));
    return texts;
}

NSValueTransformer* Transformer(const char* name)
{
    CFStringRef text = standin::cf::CreateStringUtf8(name);
    NSValueTransformer* found = NSValueTransformer::valueTransformerForName(text);
    CFRelease(text);
    return found;
}

// Lists found in the text are registered as a side effect, and later lookups by name read that
// shared registry.
void Parse(const char16_t* text)
{
    CFStringRef string = standin::cf::CreateString(text);
    VoStringList::VoStringListsFromString(string);
    CFRelease(string);
}

}

TEST(PickLists, ListTextGivesListsMapsAndTransformers)
{
    NSAutoreleasePool pool;
    // Text before the first >LIST header is skipped, the header name loses surrounding blanks, and
    // each item keeps only the text before its first caret; a blank or whitespace-only line,
    // another header or the end of text ends a list.
    Parse(u"ignored before any list\n"
          u">LIST  States\t\n"
          u"Select One^_nil\n"
          u"Californie^CA^extra\n"
          u"Texas\n"
          u"\n"
          u">LIST Dropped\n"
          u"Gone^G\n"
          u">OTHER\n"
          u"outside\n"
          u">LIST Twice\n"
          u"first\n"
          u" \t\n"
          u">LIST Twice\n"
          u"second\n"
          u"\n"
          u">LIST Open\n"
          u"no blank line^O");

    EXPECT_EQ(Strings("States"), (std::vector<std::string> { "Select One", "Californie", "Texas" }));
    // Dropped ends at a non-LIST header and Open at the end of text, yet both keep their items;
    // Twice holds only the later definition's items.
    EXPECT_EQ(Strings("Dropped"), std::vector<std::string> { "Gone" });
    EXPECT_EQ(Strings("Twice"), std::vector<std::string> { "second" });
    EXPECT_EQ(Strings("Open"), std::vector<std::string> { "no blank line" });
    EXPECT_EQ(Strings("Missing"), std::vector<std::string> { "<no list>" });

    // Only States and Twice are closed by a blank line, and only they get a transformer.
    NSValueTransformer* states = Transformer("VoMapFieldStates");
    ASSERT_NE(states, nullptr);
    struct Case {
        CFTypeRef in;
        const char* out;
    };
    // Each case is checked in both directions with the same result: text gives its code and the
    // code gives the text back; the code _nil maps to the empty string, while empty and null input
    // map to the first item; an item without a code maps to itself, and text after a second caret
    // is no key, so it yields null.
    for (const Case& c : { Case { CFSTR("Californie"), "CA" }, Case { CFSTR("CA"), "Californie" },
             Case { CFSTR("Select One"), "" }, Case { CFSTR(""), "Select One" }, Case { nullptr, "Select One" },
             Case { CFSTR("Texas"), "Texas" }, Case { CFSTR("extra"), "<nil>" } }) {
        EXPECT_EQ(Utf8(states->transformedValue(c.in)), c.out) << Utf8(c.in);
        EXPECT_EQ(Utf8(states->reverseTransformedValue(c.in)), c.out) << Utf8(c.in);
    }
    EXPECT_EQ(Transformer("VoMapFieldDropped"), nullptr);
    EXPECT_EQ(Transformer("VoMapFieldOpen"), nullptr);
    ASSERT_NE(Transformer("VoMapFieldTwice"), nullptr);
    // The Twice map comes from the later definition, whose caret-less item maps to itself.
    EXPECT_EQ(Utf8(Transformer("VoMapFieldTwice")->transformedValue(CFSTR("second"))), "second");

    // A transformer of a list without a stored map hands the value back.
    VoFieldMap unmapped;
    unmapped.init();
    EXPECT_EQ(unmapped.transformedValue(CFSTR("as is")), CFSTR("as is"));
    // The class reports CFString's type ID as its value class and allows reverse transformation.
    EXPECT_EQ(VoFieldMap::transformedValueClass(), CFStringGetTypeID());
    EXPECT_TRUE(VoFieldMap::allowsReverseTransformation());
}

TEST(PickLists, ListsRegisterByNameAndDescribeThemselves)
{
    NSAutoreleasePool pool;
    // init alone registers the list under the name Empty, so the lookup returns this very object.
    auto empty = std::make_shared<VoStringList>();
    empty->init();
    EXPECT_EQ(VoStringList::getStringList(CFSTR("Empty")), empty.get());
    {
        auto earlier = VoStringList::listWithName(CFSTR("Réglages"));
        earlier->appendString(CFSTR("a"));
        // A second listWithName under the same name replaces the registry entry.
        auto later = VoStringList::listWithName(CFSTR("Réglages"));
        later->appendString(CFSTR("b"));
        later->appendString(CFSTR("c"));
        earlier.reset(); // the replaced list goes without taking the later one with it
        EXPECT_EQ(VoStringList::getStringList(CFSTR("Réglages")), later.get());
        // After setName the description still reports the registered name, followed by the item
        // count and, after a line feed, the items joined by commas.
        later->setName(CFSTR("Other"));
        EXPECT_EQ(Utf8(later->description()), "VoStringList: List Name Réglages contains 2 elements\nb,c");
        // Key-value lookup answers only the strings key, with the list's own array; the name key
        // and the class-level lookup give null.
        EXPECT_EQ(later->valueForKey(CFSTR("strings")), later->strings());
        EXPECT_EQ(later->valueForKey(CFSTR("name")), nullptr);
        EXPECT_EQ(VoStringList::classValueForKey(CFSTR("strings")), nullptr);
    }
    // The dictionary keeps the later list.
    EXPECT_EQ(Strings("Réglages"), (std::vector<std::string> { "b", "c" }));
}

TEST(PickLists, ListsAreReadFromTheBundlesUtf16Resource)
{
    trelvo::test::TempEnvironment env;
    NSAutoreleasePool pool;
    const fs::path app = env.root() / "Form.app";
    fs::create_directories(app / "Contents/Resources");
    // Points the main bundle at the temporary app so readStringListsFromBundle reads pages.txt
    // from its Resources folder.
    standin::cf::SetMainBundlePath(app.string());
    const auto write = [&](const std::string& bytes) {
        std::ofstream(app / "Contents/Resources/pages.txt", std::ios::binary) << bytes;
    };
    // Prefixes the byte-order mark for the chosen order and writes each UTF-16 unit as two bytes;
    // for example 0x0041 becomes 00 41 big-endian and 41 00 little-endian.
    const auto utf16 = [](const std::u16string& text, bool bigEndian) {
        std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (char16_t c : text) {
            const char high = char(c >> 8), low = char(c & 0xFF);
            bytes += bigEndian ? std::string { high, low } : std::string { low, high };
        }
        return bytes;
    };
    write(utf16(u">LIST Pays\nFrance^FR\nÉtats-Unis^US\n\n", false));
    VoStringList::readStringListsFromBundle();
    EXPECT_EQ(Strings("Pays"), (std::vector<std::string> { "France", "États-Unis" }));
    write(utf16(u">LIST Big\nOne\n\n", true));
    VoStringList::readStringListsFromBundle();
    EXPECT_EQ(Strings("Big"), std::vector<std::string> { "One" });

    // No byte-order mark, an odd length, a lone surrogate: no lists.
    for (const std::string& bytes : { std::string(">LIST Plain\nx\n\n"), utf16(u">LIST Odd\n", false) + "x",
             utf16(u">LIST Lone\n", false) + std::string("\x00\xD8", 2) }) {
        write(bytes);
        VoStringList::readStringListsFromBundle();
    }
    // With the file gone a last read adds nothing, so the loop below shows that none of the three
    // rejected files registered a list.
    fs::remove(app / "Contents/Resources/pages.txt");
    VoStringList::readStringListsFromBundle();
    for (const char* name : { "Plain", "Odd", "Lone" })
        EXPECT_EQ(Strings(name), std::vector<std::string> { "<no list>" }) << name;
    // Clears the bundle path so nothing after this test reads the temporary folder.
    standin::cf::SetMainBundlePath("");
}

TEST(PickLists, PopupTitleAlwaysShowsTheSelectedItem)
{
    NSAutoreleasePool pool;
    HIViewRef view = standin::toolkit::NewView(nullptr, { kControlKindSignatureApple, kControlKindPopupButton },
        CGRectMake(0, 0, 100, 20));
    // The test's own reference to the view is released right after wrapping, and the popup is used
    // afterwards.
    VoPopupButton popup(view);
    CFRelease(view);
    popup.addItemWithTitle(CFSTR("Select One"));
    popup.addItemWithTitle(CFSTR("Texas"));
    popup.selectItemAtIndex(1);
    popup.synchronizeTitleAndSelectedItem(); // does nothing
    // Before any setTitle the copied title is empty, although item 1 is selected.
    CFStringRef title = popup.copyTitle();
    EXPECT_EQ(Utf8(title), "");
    CFRelease(title);
    // setTitle ignores its argument; the title becomes the selected item's text.
    popup.setTitle(CFSTR("Anything"));
    title = popup.copyTitle();
    EXPECT_EQ(Utf8(title), "Texas");
    CFRelease(title);
    EXPECT_EQ(Utf8(popup.titleOfSelectedItem()), "Texas");

    VoStringTable table;
    // init hands back the table itself but leaves it reporting that it is not initialised.
    EXPECT_EQ(table.init(), &table);
    EXPECT_FALSE(table.isInitialised());
}
