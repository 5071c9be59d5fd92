/*
 * Tests the conversion between hotkey records and the text shown in the configuration window:
 * modifier glyphs, a space, then a key part. For mouse and other device buttons, the key part and
 * the item number come from a shortcuts pop-up held by the global sHotKeyMenu holder. The fixture
 * installs a fixed pop-up in SetUp and drops it in TearDown, while the plain TEST cases clear or
 * skip the holder themselves. SetHotKeyFromString parses such text back into Device, Key,
 * VirtualKey and Modifier. That lets each keyboard case be checked in both directions.
 */
#include "Texts.h"
#include "menus/HotKeyText.h"
#include "menus/seams/Errors.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace orbimenu;
using menus_test::CF;
using menus_test::W;

// Modifier and VirtualKey are set only when a pointer is given, so tests can tell an unset field
// from an empty one.
HotKeys::c_HotKeyType Record(const std::wstring& key, const std::wstring& device, const std::wstring* modifier = nullptr,
    const std::wstring* virtualKey = nullptr)
{
    HotKeys::c_HotKeyType record;
    record.set_Key(key);
    record.set_Device(device);
    if (modifier)
        record.set_Modifier(*modifier);
    if (virtualKey)
        record.set_VirtualKey(*virtualKey);
    return record;
}

// The configuration window's shortcuts pop-up, as its nib builds it.
MenuRef MakePopUp(const std::vector<const char*>& items)
{
    MenuRef menu = nullptr;
    EXPECT_EQ(CreateNewMenu(1, 0, &menu), noErr);
    for (const char* text : items) {
        PPx::CFString item(text);
        AppendMenuItemTextWithCFString(menu, item.UseRef(), 0, 0, nullptr);
    }
    return menu;
}

// Adopt takes over the creation reference without retaining again, as the retain-count test shows.
// The menu from MakePopUp is therefore neither leaked nor released twice.
void InstallPopUp(const std::vector<const char*>& items)
{
    sHotKeyMenu().Adopt(MakePopUp(items));
}

std::vector<std::wstring> Parts(const PPx::CFArray& array)
{
    std::vector<std::wstring> parts;
    for (CFIndex i = 0; i < array.GetCount(); ++i)
        parts.push_back(WideText(static_cast<CFStringRef>(array.GetValueAt(i))));
    return parts;
}

const std::wstring kCmd(1, wchar_t(kCommandGlyph)), kShift(1, wchar_t(kShiftGlyph)), kOpt(1, wchar_t(kOptionGlyph)),
    kCtl(1, wchar_t(kControlGlyph));

class HotKeyTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Items are numbered from 1. Keyboard is item 1. Mouse keys 0–4 are items 2–6 (key n at
        // item n+2). Separators are items 7 and 11. The other device's keys 1–3 are items 8–10
        // (key n at item n+7).
        InstallPopUp({"Keyboard Shortcut", "Mouse Left", "Mouse Right", "Mouse Middle", "Mouse Button4",
            "Mouse Button5", "-", "Trelvo Button1", "Trelvo Button2", "Trelvo Button3", "-", "Clear Shortcut"});
    }
    void TearDown() override { sHotKeyMenu().Adopt(nullptr); }
};

TEST_F(HotKeyTextTest, KeyboardRecordsBothWays)
{
    struct Case {
        std::wstring modifier;
        bool hasModifier;
        std::wstring text;
    };
    // An empty modifier gives " K" whether or not the field is set. Glyphs follow the order of the
    // names. Of five names, only the first four appear.
    const Case cases[] = {
        {L"", true, L" K"},
        {L"", false, L" K"},
        {L"command+shift", true, kCmd + kShift + L" K"},
        {L"shift+command", true, kShift + kCmd + L" K"},  // order of the names, unsorted
        {L"control+option+shift+command+shift", true, kCtl + kOpt + kShift + kCmd + L" K"},  // four at most
    };
    const std::wstring forty = L"40";
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.modifier));
        HotKeys::c_HotKeyType r = Record(L"K", L"keyboard", c.hasModifier ? &c.modifier : nullptr, &forty);
        // Starting at 99 proves HotKeyString itself writes item 1 for a keyboard record.
        unsigned short item = 99;
        EXPECT_EQ(W(HotKeyString(r, &item)), c.text);
        EXPECT_EQ(item, 1);
        const std::wstring junk = L"junk";
        // Starting from a mouse record with a junk modifier makes every field the parse overwrites
        // visible. VirtualKey stays "40" because a keyboard parse leaves it alone.
        HotKeys::c_HotKeyType back = Record(L"x", L"mouse", &junk, &forty);
        SetHotKeyFromString(CF(c.text).Get(), &back);
        EXPECT_EQ(back.get_Device(), L"keyboard");
        EXPECT_EQ(back.get_Key(), L"K");
        EXPECT_EQ(back.get_VirtualKey(), L"40");  // keyboard capture owns VirtualKey
        EXPECT_TRUE(back.isset_Modifier());
        // The five-name list is skipped because its last name never reaches the text, so it cannot
        // come back.
        if (c.hasModifier && c.modifier.size() < 20) {
            EXPECT_EQ(back.get_Modifier(), c.modifier);
        }
    }
}

TEST_F(HotKeyTextTest, MouseAndDeviceButtonsAreNamedByThePopUpItems)
{
    const std::wstring option = L"option";
    unsigned short item = 0;
    // Mouse key "1" maps to item 3. The key part is that item's text after its first word.
    EXPECT_EQ(W(HotKeyString(Record(L"1", L"mouse", &option), &item)), kOpt + L" Right");
    EXPECT_EQ(item, 3);

    // Device key "2" is item 9 (2+7). Without modifiers, the text is just the separator and the
    // key part.
    EXPECT_EQ(W(HotKeyString(Record(L"2", L"zephrin"), &item)), L" Button2");
    EXPECT_EQ(item, 9);

    HotKeys::c_HotKeyType back;
    // Lowercase "button2" still matches item 9 and fills in the device, the key and the fixed
    // VirtualKey.
    SetHotKeyFromString(CF(kCmd + L" button2").Get(), &back);  // case does not matter
    EXPECT_EQ(back.get_Device(), L"zephrin");
    EXPECT_EQ(back.get_Key(), L"2");
    EXPECT_EQ(back.get_VirtualKey(), L"16");
    EXPECT_EQ(back.get_Modifier(), L"command");

    SetHotKeyFromString(CF(L" Middle").Get(), &back);
    EXPECT_EQ(back.get_Device(), L"mouse");
    EXPECT_EQ(back.get_Key(), L"2");
    EXPECT_EQ(back.get_VirtualKey(), L"2");

    // A device with no pop-up items keeps its raw key and reports item 0.
    EXPECT_EQ(W(HotKeyString(Record(L"Q", L"tablet"), &item)), L" Q");
    EXPECT_EQ(item, 0);
}

TEST_F(HotKeyTextTest, LookupRulesOfTheKeyPart)
{
    // two items with the same key part: the higher item number wins
    InstallPopUp({"Keyboard Shortcut", "Mouse Left", "Mouse Right", "Mouse Middle", "Mouse Button4", "Mouse X", "-",
        "Trelvo X"});
    HotKeys::c_HotKeyType r;
    // A one-character key part is taken as a keyboard key before any pop-up item is consulted, so
    // the duplicate "X" items never come into play.
    SetHotKeyFromString(CF(L" X").Get(), &r);  // one character: always a keyboard key
    EXPECT_EQ(r.get_Device(), L"keyboard");
    SetHotKeyFromString(CF(L" Left").Get(), &r);
    EXPECT_EQ(r.get_Device(), L"mouse");
    EXPECT_EQ(r.get_Key(), L"0");

    // "Twin" matches items 2 and 8. Item 8 wins, giving the other device with key 1 (8-7).
    InstallPopUp({"a", "Mouse Twin", "b", "c", "d", "e", "f", "Trelvo Twin"});
    SetHotKeyFromString(CF(L" Twin").Get(), &r);
    EXPECT_EQ(r.get_Device(), L"zephrin");
    EXPECT_EQ(r.get_Key(), L"1");

    // no item matches: device fields stay, Modifier is still set
    const std::wstring shift = L"shift", three = L"3";
    // When no item matches, Device and Key keep their old values, but Modifier is still rewritten
    // from the glyphs.
    HotKeys::c_HotKeyType kept = Record(L"3", L"mouse", &shift, &three);
    SetHotKeyFromString(CF(kCtl + L" Nowhere").Get(), &kept);
    EXPECT_EQ(kept.get_Device(), L"mouse");
    EXPECT_EQ(kept.get_Key(), L"3");
    EXPECT_EQ(kept.get_Modifier(), L"control");
}

TEST_F(HotKeyTextTest, TheHolderReleasesTheAdoptedPopUpWhenReplaced)
{
    // MakePopUp returns a count of 1. The extra retain lets the test watch the holder's effect.
    MenuRef menu = MakePopUp({"Keyboard Shortcut"});
    RetainMenu(menu);
    sHotKeyMenu().Adopt(menu);
    EXPECT_EQ(GetMenuRetainCount(menu), 2u);
    // Adopting the menu already held leaves the count unchanged, so no reference is released or
    // added.
    sHotKeyMenu().Adopt(menu);
    EXPECT_EQ(GetMenuRetainCount(menu), 2u);
    // Adopting null releases the holder's reference. The final ReleaseMenu drops the test's own.
    sHotKeyMenu().Adopt(nullptr);
    EXPECT_EQ(GetMenuRetainCount(menu), 1u);
    ReleaseMenu(menu);
}

TEST(HotKeyTextNoMenu, WithoutThePopUpMenuButtonsHaveAnEmptyKeyPart)
{
    sHotKeyMenu().Adopt(nullptr);
    unsigned short item = 0;
    // Without a pop-up the key part is empty, yet the item number is still computed as 1+7.
    EXPECT_EQ(W(HotKeyString(Record(L"1", L"zephrin"), &item)), L" ");
    EXPECT_EQ(item, 8);
    EXPECT_EQ(Parts(MenuItemSubstrings(nullptr, 3)), (std::vector<std::wstring>{L"", L""}));
}

TEST(HotKeyTextModifiers, GlyphsAndNames)
{
    unsigned short buffer[4] = {};
    // `count` is both the buffer capacity on entry and the number of glyphs written on return.
    // With 2, only the first two of the four glyphs fit.
    long count = 2;
    EXPECT_EQ(W(ModifierGlyphString(0x0100 | 0x0800 | 0x1000 | 0x0200, buffer, &count)), kCmd + kOpt + L" ");
    EXPECT_EQ(count, 2);
    EXPECT_EQ(buffer[0], 0x2318);
    EXPECT_EQ(buffer[1], 0x2325);
    count = 4;
    EXPECT_EQ(W(ModifierGlyphString(0x0200 | 0x1000, buffer, &count)), kCtl + kShift + L" ");
    // Zero capacity gives empty text, without even the trailing space.
    count = 0;
    EXPECT_EQ(W(ModifierGlyphString(0x0100, buffer, &count)), L"");
    EXPECT_EQ(count, 0);

    // Duplicate glyphs are kept as duplicate names, but at most four names are produced, so the
    // fifth glyph is dropped. Text without glyphs gives an empty string, and null text throws.
    EXPECT_EQ(W(GetModifierString(CF(kCmd + kCmd + L" K"))), L"command+command");
    EXPECT_EQ(W(GetModifierString(CF(kCtl + kOpt + kShift + kCmd + kCmd))), L"control+option+shift+command");
    EXPECT_EQ(W(GetModifierString(CF(L"K"))), L"");
    EXPECT_THROW(GetModifierString(NullText()), RuntimeError);
}

TEST(HotKeyTextSubstrings, SplitsAtTheSeparatorAfterTrimming)
{
    // Splitting at spaces yields a modifier part and a key part. Empty input still gives two empty
    // parts, and an extra inner space gives a third part.
    EXPECT_EQ(Parts(HotKeySubstrings(CF(L"  K ").Get())), (std::vector<std::wstring>{L"", L"K"}));
    EXPECT_EQ(Parts(HotKeySubstrings(CF(L"ab K").Get())), (std::vector<std::wstring>{L"ab", L"K"}));
    EXPECT_EQ(Parts(HotKeySubstrings(CF(L"").Get())), (std::vector<std::wstring>{L"", L""}));
    EXPECT_EQ(HotKeySubstrings(CF(L"Trelvo Button 1").Get()).GetCount(), 3);
}

}
