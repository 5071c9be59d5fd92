/*
 * Tests single hot keys: how record text becomes lowercased fields, modifier bits and a stringId,
 * and what consistency and equality decide. Keyboard keys register through the events registry
 * under their numeric id and collide on equal modifier bits. Mouse and zephrin buttons install
 * without registering anything, and their modifiers are matched against event flags. The trace
 * form from stringValue is checked exactly, including its 511-character cut and UTF-8 key text,
 * and so is what copies keep of a registration.
 */
#include "HotKeysFixture.h"

#include "hotkeys/HKEHotKeyHelpers.h"

namespace {

using namespace hotkeys_test;

class HotKeyTest : public HotKeysFixture {};

// Bits are the Carbon masks OR-ed per known name. "command+shift" gives 0x0100|0x0200 = 0x0300,
// and "shift" with "option" gives 0x0200|0x0800 = 0x0A00, with empty parts ignored. "hyper" adds
// nothing, and a repeated "control" still yields 0x1000 alone. Device and modifier are lowercased,
// but the modifier text otherwise keeps its plus signs as written.
TEST_F(HotKeyTest, RecordTextsGiveModifierBitsAndLowerCasedFields)
{
    struct Case {
        const wchar_t* device;
        const wchar_t* modifier;
        const wchar_t* modifs;
        UInt32 bits;
    } cases[] = {
        { L"Keyboard", L"Command+Shift", L"command+shift", 0x0300 },
        { L"keyboard", L"+shift++option+", L"+shift++option+", 0x0A00 },
        { L"MOUSE", L"shift+hyper", L"shift+hyper", 0x0200 },
        { L"zephrin", L"control+control", L"control+control", 0x1000 },
        { L"zephrin", L"Shift", L"shift", 0x0200 },
        { L"mouse", nullptr, L"", 0 },
    };
    for (const Case& c : cases) {
        HKEHotKeyMouse hotKey(3, Record(L"Menu", c.device, L"2", c.modifier), L"/apps/Mail");
        EXPECT_EQ(hotKey.modifs(), c.modifs) << c.device;
        EXPECT_EQ(hotKey.modifBits(), c.bits) << hotKey.modifs().c_str();
        // stringId joins device, virtual key and modifier text; "mouse", "2" and "shift" give
        // "mouse2shift".
        EXPECT_EQ(hotKey.stringId(), hotKey.device() + L"2" + c.modifs);
    }
    HKEHotKeyKeyboard keyboard(7, Record(L"Browse", L"Keyboard", L"49", L"Command+Shift", L"Space"), L"/apps/Mail");
    EXPECT_EQ(keyboard.device(), L"keyboard");
    EXPECT_EQ(keyboard.key(), L"Space");
    EXPECT_EQ(keyboard.keyCode(), 49u);
    EXPECT_EQ(keyboard.numericId(), 7u);
    EXPECT_EQ(keyboard.menus(), std::vector<std::wstring> { L"Browse" });
    EXPECT_EQ(keyboard.apps(), std::vector<std::wstring> { L"/apps/Mail" });

    // The field constructor and setModifs take the text as it is.
    HKEHotKeyZephrin fields(1, L"4", L"2", L"Shift", L"zephrin");
    EXPECT_EQ(fields.modifBits(), 0u);
    fields.setModifs(L"shift+option");
    EXPECT_EQ(fields.modifBits(), 0x0A00u);
    EXPECT_EQ(fields.stringId(), L"zephrin4shift+option");
}

// Equality compares stringIds. a and b match after lowercasing. reordered has the same bits,
// 0x1200, but different text, and mouse differs by device.
TEST_F(HotKeyTest, EqualityIsTheStringIdSoModifierOrderMatters)
{
    HKEHotKeyKeyboard a(1, Record(L"A", L"keyboard", L"49", L"control+shift"), L"/a");
    HKEHotKeyKeyboard b(2, Record(L"B", L"KEYBOARD", L"49", L"Control+Shift"), L"/b");
    HKEHotKeyKeyboard reordered(3, Record(L"C", L"keyboard", L"49", L"shift+control"), L"/a");
    HKEHotKeyMouse mouse(4, Record(L"D", L"mouse", L"49", L"control+shift"), L"/a");
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    EXPECT_EQ(a.modifBits(), reordered.modifBits());
    EXPECT_TRUE(a != reordered);
    EXPECT_TRUE(a != mouse);
}

// Menu, app, device and virtual key must not be empty or whitespace only. Keyboard keys also need
// a modifier, while buttons do not. Leading blanks inside a virtual key such as " 4" are accepted.
TEST_F(HotKeyTest, ConsistencyRefusesBlankFieldsAndKeyboardKeysWithoutModifier)
{
    EXPECT_TRUE(HKEHotKeyKeyboard(1, Record(L"M", L"keyboard", L"49", L"command"), L"/a").checkConsistency());
    EXPECT_FALSE(HKEHotKeyKeyboard(1, Record(L"M", L"keyboard", L"49"), L"/a").checkConsistency());
    EXPECT_FALSE(HKEHotKeyKeyboard(1, Record(L"M", L"keyboard", L"49", L" "), L"/a").checkConsistency());
    EXPECT_TRUE(HKEHotKeyMouse(1, Record(L"M", L"mouse", L"3"), L"/a").checkConsistency());
    EXPECT_TRUE(HKEHotKeyZephrin(1, Record(L"M", L"zephrin", L" 4"), L"/a").checkConsistency());
    EXPECT_FALSE(HKEHotKeyZephrin(1, Record(L"  ", L"zephrin", L"4"), L"/a").checkConsistency());
    EXPECT_FALSE(HKEHotKeyZephrin(1, Record(L"M", L"zephrin", L"4"), L"\t").checkConsistency());
    EXPECT_FALSE(HKEHotKeyZephrin(1, L"4", L"k", L"", L"zephrin").checkConsistency()); // no applications
    EXPECT_FALSE(HKEHotKeyZephrin(1, L"4", L"k", L"", L" ").checkConsistency());
}

// With apps [/a, /b, /a], an unknown app removes nothing and 3 entries remain. "/a" removes only
// its first pair, leaving 2: apps [/b, /a] and menus [M2, M3].
TEST_F(HotKeyTest, RemoveMenuWithAppTakesTheFirstOccurrenceOnly)
{
    HKEHotKeyZephrin hotKey(1, Record(L"M1", L"zephrin", L"4"), L"/a");
    hotKey.addMenu(L"M2", L"/b");
    hotKey.addMenu(L"M3", L"/a");
    EXPECT_EQ(hotKey.removeMenuWithApp(L"/c"), 3u);
    EXPECT_EQ(hotKey.removeMenuWithApp(L"/a"), 2u);
    EXPECT_EQ(hotKey.apps(), (std::vector<std::wstring> { L"/b", L"/a" }));
    EXPECT_EQ(hotKey.menus(), (std::vector<std::wstring> { L"M2", L"M3" }));
}

// install returns noErr, then 1 when already installed; uninstall returns 1 when nothing is
// installed. The registration uses the numeric id 5 under the class's signature.
TEST_F(HotKeyTest, KeyboardInstallRegistersOnceAndCollidesOnEqualBits)
{
    HKEHotKeyKeyboard hotKey(5, Record(L"M", L"keyboard", L"49", L"control+shift"), L"/a");
    HKEHotKeyKeyboard reordered(6, Record(L"M", L"keyboard", L"49", L"shift+control"), L"/b");
    HKEHotKeyKeyboard never(8, Record(L"M", L"keyboard", L"50", L"command"), L"/a");

    EXPECT_EQ(never.uninstall(), 1);
    EXPECT_EQ(hotKey.install(), noErr);
    EXPECT_EQ(hotKey.install(), 1);
    const auto registered = standin::events::RegisteredHotKeys();
    ASSERT_EQ(registered.size(), 1u);
    EXPECT_EQ(registered[0].keyCode, 49u);
    EXPECT_EQ(registered[0].modifiers, UInt32(controlKey | shiftKey));
    EXPECT_EQ(registered[0].id.signature, UInt32('Crvt'));
    EXPECT_EQ(registered[0].id.id, 5u);

    // "shift+control" has the same bits as "control+shift" on key 49, so registering it fails with
    // eventHotKeyExistsErr even though its stringId differs. The failure is traced, and the hot
    // key stays uninstalled.
    EXPECT_EQ(reordered.install(), eventHotKeyExistsErr);
    EXPECT_FALSE(reordered.isInstalled());
    EXPECT_TRUE(tracer->has(60, "HKE::HKEHotKeyKeyboard::install: The hotkey combination you chose already exist."));
    EXPECT_TRUE(tracer->hasPrefix(40, "HKE: installed HKEHotKey: id=6;"));

    EXPECT_EQ(hotKey.uninstall(), noErr);
    EXPECT_EQ(hotKey.uninstall(), 1);
    EXPECT_TRUE(tracer->hasPrefix(60, "HKE: uninstalled HKEHotKey: id=5;"));
    // The second one is tried again at the next installation, and now gets the key.
    EXPECT_EQ(reordered.install(), noErr);
    EXPECT_EQ(reordered.uninstall(), noErr);
    EXPECT_EQ(standin::events::HotKeyCount(), 0u);
}

// A virtual key that is not a usable key code is traced at construction and marks keyCodeIsValid
// false. The record still passes consistency, and install returns eventHotKeyInvalidErr. An empty
// key text and "200" are refused the same way.
TEST_F(HotKeyTest, KeyboardKeyCodesThatAreNoKeyAreNeverRegistered)
{
    HKEHotKeyKeyboard word(1, Record(L"M", L"keyboard", L"space", L"command"), L"/a");
    EXPECT_TRUE(tracer->hasPrefix(20, "HKEHotKeyKeyboard::ctor: error generating the keyCode: "));
    EXPECT_FALSE(word.keyCodeIsValid());
    EXPECT_TRUE(word.checkConsistency());
    EXPECT_EQ(word.install(), eventHotKeyInvalidErr);
    EXPECT_TRUE(tracer->has(60, "HKE::HKEHotKeyKeyboard::install: eventHotKeyInvalidErr"));

    HKEHotKeyKeyboard fields(2, L"", L"k", L"command", L"keyboard");
    EXPECT_TRUE(tracer->has(20, "HKEHotKeyKeyboard::ctor: error generating the keyCode"));
    EXPECT_EQ(fields.install(), eventHotKeyInvalidErr);

    HKEHotKeyKeyboard tooHigh(3, Record(L"M", L"keyboard", L"200", L"command"), L"/a");
    EXPECT_EQ(tooHigh.install(), eventHotKeyInvalidErr);
    EXPECT_FALSE(tooHigh.isInstalled());
    EXPECT_EQ(standin::events::HotKeyCount(), 0u);
}

// Button hot keys install and uninstall without touching the registry, and repeated installs keep
// returning noErr.
TEST_F(HotKeyTest, ButtonsInstallWithoutTheSystemAndRefuseNonNumbers)
{
    HKEHotKeyZephrin button(1, Record(L"M", L"zephrin", L"16"), L"/a");
    EXPECT_EQ(button.buttonNumericValue(), 16);
    EXPECT_EQ(button.install(), noErr);
    EXPECT_EQ(button.install(), noErr);
    EXPECT_TRUE(button.isInstalled());
    EXPECT_EQ(standin::events::HotKeyCount(), 0u);
    EXPECT_EQ(button.uninstall(), noErr);
    EXPECT_FALSE(button.isInstalled());
    // "65537" is 0x10001 and is kept as 1, its low 16 bits. Non-numeric or empty button text
    // throws std::domain_error from the constructor.
    EXPECT_EQ(HKEHotKeyMouse(1, Record(L"M", L"mouse", L"65537"), L"/a").buttonNumericValue(), 1);
    EXPECT_THROW(HKEHotKeyMouse(1, Record(L"M", L"mouse", L"two"), L"/a"), std::domain_error);
    EXPECT_THROW(HKEHotKeyZephrin(1, Record(L"M", L"zephrin", L""), L"/a"), std::domain_error);
}

// Zephrin buttons compare the whole modifier state. Any extra bit, even caps lock, fails the
// match.
TEST_F(HotKeyTest, DeviceButtonModifiersMatchEveryBit)
{
    HKEHotKeyZephrin shift(1, Record(L"M", L"zephrin", L"4", L"shift"), L"/a");
    HKEHotKeyZephrin plain(2, Record(L"M", L"zephrin", L"4"), L"/a");
    EXPECT_TRUE(shift.modifiersAreMatching(shiftKey));
    EXPECT_FALSE(shift.modifiersAreMatching(shiftKey | alphaLock));
    EXPECT_FALSE(shift.modifiersAreMatching(shiftKey | cmdKey));
    EXPECT_TRUE(plain.modifiersAreMatching(0));
    EXPECT_FALSE(plain.modifiersAreMatching(alphaLock));
}

// Mouse buttons compare only the shift, control, option and command flags. Alpha shift (bit 16)
// and numeric pad (bit 21) are ignored, so "command" with alpha shift still matches, while
// "command+option" against command alone does not.
TEST_F(HotKeyTest, MouseModifiersMatchOnTheFourFlagsOnly)
{
    constexpr std::uint64_t kAlphaShift = 1ull << 16;
    constexpr std::uint64_t kNumericPad = 1ull << 21;
    struct Case {
        const wchar_t* modifier;
        std::uint64_t flags;
        bool matches;
    } cases[] = {
        { nullptr, 0, true },
        { nullptr, kAlphaShift | kNumericPad, true },
        { nullptr, kCGEventFlagMaskShift, false },
        { L"shift", kCGEventFlagMaskShift, true },
        { L"command", kCGEventFlagMaskCommand | kAlphaShift, true },
        { L"control", kCGEventFlagMaskControl, true },
        { L"option", kCGEventFlagMaskAlternate, true },
        { L"option", kCGEventFlagMaskControl, false },
        { L"command+option", kCGEventFlagMaskCommand, false },
        { L"command+option+shift+control",
            kCGEventFlagMaskCommand | kCGEventFlagMaskAlternate | kCGEventFlagMaskShift | kCGEventFlagMaskControl, true },
    };
    for (const Case& c : cases) {
        HKEHotKeyMouse hotKey(1, Record(L"M", L"mouse", L"3", c.modifier), L"/a");
        EXPECT_EQ(hotKey.modifiersAreMatching(HKEHotKeyMouseHelperMac(c.flags)), c.matches)
            << (c.modifier ? "with modifier" : "plain") << " flags " << c.flags;
    }
}

// modifBits=768 is 0x0300. key=K appears when the record gives no key text. Keyboard text ends
// with keyCode and carbonId.id, and buttons add " buttonNumericValue=" after a double space.
TEST_F(HotKeyTest, StringValuesAreExact)
{
    const std::string base = "HKEHotKey: id=4; device=keyboard; modifs=command+shift; modifBits=768; key=K; "
                             "virtualKey=49; stringId=keyboard49command+shift; apps.size()=1; menus.size()=1; "
                             "_installed=0; ";
    HKEHotKeyKeyboard keyboard(4, Record(L"M", L"keyboard", L"49", L"Command+Shift"), L"/a");
    EXPECT_EQ(keyboard.stringValue(), base + "keyCode=49; carbonId.id=4;");

    HKEHotKeyZephrin button(9, Record(L"M", L"Zephrin", L"-8"), L"/a");
    EXPECT_EQ(button.stringValue(),
        "HKEHotKey: id=9; device=zephrin; modifs=; modifBits=0; key=K; virtualKey=-8; stringId=zephrin-8; "
        "apps.size()=1; menus.size()=1; _installed=0;  buttonNumericValue=-8;");

    HKEHotKeyMouse mouse(2, Record(L"M", L"mouse", L"2", L"option"), L"/a");
    ASSERT_EQ(mouse.install(), noErr);
    EXPECT_EQ(mouse.stringValue(),
        "HKEHotKey: id=2; device=mouse; modifs=option; modifBits=2048; key=K; virtualKey=2; stringId=mouse2option; "
        "apps.size()=1; menus.size()=1; _installed=1;  buttonNumericValue=2;");

    // The trace form stops at 511 characters.
    HKEHotKeyZephrin longMenu(1, Record(L"M", L"zephrin", L"4", std::wstring(600, L'x').c_str()), L"/a");
    EXPECT_EQ(longMenu.stringValue().size(), 511u + std::string(" buttonNumericValue=4;").size());
}

class HotKeyNonAscii : public HotKeysFixture {};

// The trace form carries the key character whole, in UTF-8, whatever the process locale.
TEST_F(HotKeyNonAscii, TheTraceFormKeepsTheKeyCharacter)
{
    // The wide key character must come out as its two UTF-8 bytes in the trace form.
    HKEHotKeyKeyboard keyboard(3, Record(L"R\xE9glages", L"keyboard", L"41", L"option", L"\xE9"), L"/a");
    EXPECT_EQ(keyboard.stringValue(),
        "HKEHotKey: id=3; device=keyboard; modifs=option; modifBits=2048; key=\xC3\xA9; virtualKey=41; "
        "stringId=keyboard41option; apps.size()=1; menus.size()=1; _installed=0; keyCode=41; carbonId.id=3;");
}

TEST_F(HotKeyTest, KeyboardCopiesKeepTheRegistrationData)
{
    HKEHotKeyKeyboard original(12, Record(L"M", L"keyboard", L"49", L"command"), L"/a");
    ASSERT_EQ(original.install(), noErr);
    // A copy is installed too and prints the same text. Assignment overwrites every field,
    // including id, modifiers and apps.
    HKEHotKeyKeyboard copy(original);
    EXPECT_TRUE(copy.isInstalled());
    EXPECT_EQ(copy.stringValue(), original.stringValue());
    HKEHotKeyKeyboard assigned(1, Record(L"N", L"keyboard", L"50", L"option"), L"/b");
    assigned = original;
    EXPECT_EQ(assigned.stringValue(), original.stringValue());
    // The copy's registration is the original's: uninstalling through it frees the key.
    EXPECT_EQ(copy.uninstall(), noErr);
    EXPECT_EQ(standin::events::HotKeyCount(), 0u);
}

}
