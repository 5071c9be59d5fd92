#include "menus/HotKeyText.h"
#include "menus/MenuRefHotKeyMenu.h"
#include "standin/ppx.h"

#include <gtest/gtest.h>

namespace {

using namespace orbimenu;

// Stands in for the hot-key record with the accessors the record class has.
struct Record {
    std::wstring key, device, modifier, virtualKey;
    bool hasModifier = false, hasVirtualKey = false;
    const std::wstring& get_Key() const { return key; }
    const std::wstring& get_Device() const { return device; }
    const std::wstring& get_Modifier() const { return modifier; }
    const std::wstring& get_VirtualKey() const { return virtualKey; }
    bool isset_Modifier() const { return hasModifier; }
    bool isset_VirtualKey() const { return hasVirtualKey; }
    int set_Key(const std::wstring& v) { key = v; return 0; }
    int set_Device(const std::wstring& v) { device = v; return 0; }
    int set_Modifier(const std::wstring& v) { modifier = v; hasModifier = true; return 0; }
    int set_VirtualKey(const std::wstring& v) { virtualKey = v; hasVirtualKey = true; return 0; }
};

class ConfigMenu : public HotKeyMenu {
public:
    explicit ConfigMenu(std::vector<std::wstring> items) : mItems(std::move(items)) {}
    unsigned short CountItems() const override { return static_cast<unsigned short>(mItems.size()); }
    std::wstring ItemText(unsigned short item) const override
    {
        return item >= 1 && item <= mItems.size() ? mItems[item - 1] : std::wstring();
    }
private:
    std::vector<std::wstring> mItems;
};

const std::wstring kCmd(1, kCommandGlyph), kShift(1, kShiftGlyph), kOpt(1, kOptionGlyph), kCtl(1, kControlGlyph);

class HotKeyTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetShortcutsMenu(std::make_unique<ConfigMenu>(std::vector<std::wstring>{
            L"Keyboard Shortcut", L"Mouse Left", L"Mouse Right", L"Mouse Middle", L"Mouse Button4",
            L"Mouse Button5", L"-", L"Trelvo Button1", L"Trelvo Button2", L"Trelvo Button3", L"-",
            L"Clear Shortcut"}));
    }
    void TearDown() override { SetShortcutsMenu(nullptr); }
};

TEST_F(HotKeyTextTest, KeyboardRecordsBothWays)
{
    struct Case {
        std::wstring modifier;
        bool hasModifier;
        std::wstring text;
    };
    const Case cases[] = {
        {L"", true, L" K"},
        {L"", false, L" K"},
        {L"command+shift", true, kCmd + kShift + L" K"},
        {L"shift+command", true, kShift + kCmd + L" K"},  // order of the names, unsorted
        {L"control+option+shift+command+shift", true, kCtl + kOpt + kShift + kCmd + L" K"},  // four at most
    };
    for (const Case& c : cases) {
        Record r{L"K", L"keyboard", c.modifier, L"40", c.hasModifier, true};
        unsigned short item = 99;
        EXPECT_EQ(HotKeyString(r, &item), c.text) << c.modifier;
        EXPECT_EQ(item, 1);
        Record back{L"x", L"mouse", L"junk", L"40", true, true};
        SetHotKeyFromString(c.text, &back);
        EXPECT_EQ(back.device, L"keyboard");
        EXPECT_EQ(back.key, L"K");
        EXPECT_EQ(back.virtualKey, L"40");  // keyboard capture owns VirtualKey
        EXPECT_TRUE(back.hasModifier);
        if (c.hasModifier && c.modifier.size() < 20) {
            EXPECT_EQ(back.modifier, c.modifier);
        }
    }
}

TEST_F(HotKeyTextTest, MouseAndDeviceButtonsAreNamedByThePopUpItems)
{
    Record mouse{L"1", L"mouse", L"option", L"1", true, true};
    unsigned short item = 0;
    EXPECT_EQ(HotKeyString(mouse, &item), kOpt + L" Right");
    EXPECT_EQ(item, 3);

    Record device{L"2", L"zephrin", L"", L"16", false, true};
    EXPECT_EQ(HotKeyString(device, &item), L" Button2");
    EXPECT_EQ(item, 9);

    Record back;
    SetHotKeyFromString(kCmd + L" button2", &back);  // case does not matter
    EXPECT_EQ(back.device, L"zephrin");
    EXPECT_EQ(back.key, L"2");
    EXPECT_EQ(back.virtualKey, L"16");
    EXPECT_EQ(back.modifier, L"command");

    SetHotKeyFromString(L" Middle", &back);
    EXPECT_EQ(back.device, L"mouse");
    EXPECT_EQ(back.key, L"2");
    EXPECT_EQ(back.virtualKey, L"2");

    Record other{L"Q", L"tablet", L"", L"", false, false};
    EXPECT_EQ(HotKeyString(other, &item), L" Q");
    EXPECT_EQ(item, 0);
}

TEST_F(HotKeyTextTest, LookupRulesOfTheKeyPart)
{
    // two items with the same key part: the higher item number wins
    SetShortcutsMenu(std::make_unique<ConfigMenu>(std::vector<std::wstring>{
        L"Keyboard Shortcut", L"Mouse Left", L"Mouse Right", L"Mouse Middle", L"Mouse Button4", L"Mouse X",
        L"-", L"Trelvo X"}));
    Record r;
    SetHotKeyFromString(L" X", &r);  // one character: always a keyboard key
    EXPECT_EQ(r.device, L"keyboard");
    SetHotKeyFromString(L" Left", &r);
    EXPECT_EQ(r.device, L"mouse");
    EXPECT_EQ(r.key, L"0");

    SetShortcutsMenu(std::make_unique<ConfigMenu>(std::vector<std::wstring>{
        L"a", L"Mouse Twin", L"b", L"c", L"d", L"e", L"f", L"Trelvo Twin"}));
    SetHotKeyFromString(L" Twin", &r);
    EXPECT_EQ(r.device, L"zephrin");
    EXPECT_EQ(r.key, L"1");

    // no item matches: device fields stay, Modifier is still set
    Record kept{L"3", L"mouse", L"shift", L"3", true, true};
    SetHotKeyFromString(kCtl + L" Nowhere", &kept);
    EXPECT_EQ(kept.device, L"mouse");
    EXPECT_EQ(kept.key, L"3");
    EXPECT_EQ(kept.modifier, L"control");
}

TEST(HotKeyTextNoMenu, WithoutThePopUpMenuButtonsHaveAnEmptyKeyPart)
{
    SetShortcutsMenu(nullptr);
    Record device{L"1", L"zephrin", L"", L"", false, false};
    unsigned short item = 0;
    EXPECT_EQ(HotKeyString(device, &item), L" ");
    EXPECT_EQ(item, 8);
    EXPECT_EQ(MenuItemSubstrings(nullptr, 3).size(), 2u);
}

TEST(HotKeyTextModifiers, GlyphsAndNames)
{
    std::uint16_t buffer[4] = {};
    long count = 2;
    EXPECT_EQ(ModifierGlyphString(0x0100 | 0x0800 | 0x1000 | 0x0200, buffer, &count), kCmd + kOpt + L" ");
    EXPECT_EQ(count, 2);
    EXPECT_EQ(buffer[0], 0x2318);
    EXPECT_EQ(buffer[1], 0x2325);
    count = 4;
    EXPECT_EQ(ModifierGlyphString(0x0200 | 0x1000, buffer, &count), kCtl + kShift + L" ");
    count = 0;
    EXPECT_EQ(ModifierGlyphString(0x0100, buffer, &count), L"");
    EXPECT_EQ(count, 0);

    EXPECT_EQ(GetModifierString(kCmd + kCmd + L" K"), L"command+command");
    EXPECT_EQ(GetModifierString(kCtl + kOpt + kShift + kCmd + kCmd), L"control+option+shift+command");
    EXPECT_EQ(GetModifierString(L"K"), L"");
}

TEST(HotKeyTextSubstrings, SplitsAtTheSeparatorAfterTrimming)
{
    EXPECT_EQ(HotKeySubstrings(L"  K "), (std::vector<std::wstring>{L"", L"K"}));
    EXPECT_EQ(HotKeySubstrings(L"ab K"), (std::vector<std::wstring>{L"ab", L"K"}));
    EXPECT_EQ(HotKeySubstrings(L""), (std::vector<std::wstring>{L"", L""}));
    EXPECT_EQ(HotKeySubstrings(L"Trelvo Button 1").size(), 3u);
}

}

namespace {

TEST(HotKeyTextFromANibMenu, TheInstalledPopUpNamesTheButtons)
{
    MenuRef menu = nullptr;
    ASSERT_EQ(CreateNewMenu(1, 0, &menu), noErr);
    for (const char* text : {"Keyboard Shortcut", "Mouse Left", "Mouse Right", "Mouse Middle", "Mouse Button4",
             "Mouse Button5", "-", "Trelvo Button1", "Trelvo Button2", "Trelvo Button3", "-", "Clear Shortcut"}) {
        PPx::CFString item(text);
        AppendMenuItemTextWithCFString(menu, item.UseRef(), 0, 0, nullptr);
    }
    orbimenu::SetShortcutsMenu(std::make_unique<orbimenu::MenuRefHotKeyMenu>(menu));
    ReleaseMenu(menu);
    Record device{L"3", L"zephrin", L"", L"", false, false};
    unsigned short item = 0;
    EXPECT_EQ(orbimenu::HotKeyString(device, &item), L" Button3");
    EXPECT_EQ(item, 10);
    Record back;
    orbimenu::SetHotKeyFromString(L" button1", &back);
    EXPECT_EQ(back.key, L"1");
    EXPECT_EQ(back.virtualKey, L"4");
    orbimenu::SetShortcutsMenu(nullptr);
}

}
