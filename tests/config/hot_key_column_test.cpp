// The shortcuts pop-up of the hot-key column and the assignment of its button items, observed
// through what the pop-up showed, the records and the sheets.

#include "hot_key_fixture.h"

#include "config/HotKeyPopUp.h"

namespace {

using namespace hotkeys_test;

class HotKeyColumn : public HotKeyFixture {
protected:
    MenuRef PopUp() const { return orbimenu::sHotKeyMenu().Get(); }
    // Pops the shared menu up as the cell does, with the keys held; answers the item chosen.
    MenuItemIndex PopUpWith(UInt32 modifiers, MenuItemIndex choice = 0, std::vector<UInt32> changes = {})
    {
        standin::events::SetKeyModifiers(modifiers);
        standin::toolkit::QueuePopUpChoice(choice, std::move(changes));
        // PopUpMenuSelect packs the menu in the high word and the item in the low word; only the
        // item index is kept.
        return MenuItemIndex(PopUpMenuSelect(PopUp(), 0, 0, 0) & 0xFFFF);
    }
    static std::wstring Shown(std::size_t index)
    {
        // Reads the most recent pop-up; index 0 is item 1, so Shown(4) is item 5. Each UTF-16 unit
        // is widened into one wide character.
        const std::u16string& text = standin::toolkit::PopUpsShown().back().texts.at(index);
        return std::wstring(text.begin(), text.end());
    }
    // Goes through AssignButton with the menu's fields and the fixture's list, the same path a
    // choice from the cell takes.
    void Choose(TestMenu& menu, MenuItemIndex item) { orbimenu::AssignButton(menu.Fields(), list, item); }
};

TEST_F(HotKeyColumn, InstallingThePopUpCondensesSeparatorsAndTakesTheCommandsOff)
{
    MenuAttributes attributes = 0;
    GetMenuAttributes(PopUp(), &attributes);
    EXPECT_TRUE(attributes & kMenuAttrCondenseSeparators);
    for (MenuItemIndex item = 1; item <= 12; ++item) {
        // Starts at 1 so that a command ID left unwritten cannot pass as 0.
        MenuCommand command = 1;
        URefCon refCon = nullptr;
        GetMenuItemCommandID(PopUp(), item, &command);
        GetMenuItemRefCon(PopUp(), item, &refCon);
        EXPECT_EQ(command, 0u);
        // Each item carries its own reference: item 1 gets 'sc01', item 3 gets 'sc01' + 2.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(refCon), std::uintptr_t('sc01' + item - 1));
    }
}

TEST_F(HotKeyColumn, TheButtonItemsFollowTheModifiersHeld)
{
    // Which button items are enabled for each set of held modifiers: with none, both are disabled;
    // Control alone enables only the secondary one.
    struct Case {
        UInt32 modifiers;
        bool primary, secondary;
    } const cases[] = {
        {0, false, false},
        {kCmd, true, true},
        {kCtl, false, true},
        {kCtl | kOpt, true, true},
        {kCtl | kShift, true, true},
        {kShift, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modifiers);
        PopUpWith(c.modifiers);
        const auto& shown = standin::toolkit::PopUpsShown().back();
        // Index 2 is item 3 and index 3 is item 4.
        EXPECT_EQ(shown.enabled.at(2), c.primary);
        EXPECT_EQ(shown.enabled.at(3), c.secondary);
        // The device buttons are never disabled.
        EXPECT_TRUE(shown.enabled.at(8));
    }
    PopUpWith(kCmd | kOpt);
    // Without modifiers "Middle" is padded with 13 spaces; with Command and Option held, their
    // glyphs lead and the padding is two spaces shorter.
    const std::wstring thirteen(13, L' ');
    EXPECT_EQ(Shown(4), Glyphs(kCmd | kOpt) + L"Middle" + thirteen.substr(2));
    EXPECT_EQ(Shown(8), Glyphs(kCmd | kOpt) + L"Button2" + thirteen.substr(2));
    EXPECT_EQ(Shown(0), L"Type a shortcut");
    EXPECT_EQ(Shown(11), L"Clear");
    PopUpWith(0);
    EXPECT_EQ(Shown(4), L"Middle" + thirteen);
}

TEST_F(HotKeyColumn, ChoicesAsATable)
{
    struct Case {
        MenuItemIndex item;
        UInt32 modifiers;
        // Each case pairs an item and the modifiers present when it is chosen with the text,
        // device, key, modifier and virtual key the record must end up with.
        std::wstring text, device, key, modifier, virtualKey;
    } const cases[] = {
        {5, 0, L" Middle", L"mouse", L"3", L"", L"3"},
        {9, 0, L" Button2", L"zephrin", L"2", L"", L"16"},
        {4, kCtl | kOpt, Glyphs(kOpt | kCtl) + L"Secondary", L"mouse", L"2", L"option+control", L"2"},
        {8, kShift, Glyphs(kShift) + L"Button1", L"zephrin", L"1", L"shift", L"4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        auto record = Record();
        auto menu = Menu("Tools", record.get());
        const int before = hotk.count;
        // The modifiers change while the pop-up is open, and the choice carries them.
        ASSERT_EQ(PopUpWith(0, c.item, {c.modifiers}), c.item);
        Choose(*menu, c.item);
        EXPECT_EQ(W(menu->HotKeyText()), c.text);
        EXPECT_EQ(menu->PopUpItem(), c.item);
        EXPECT_EQ(record->get_Device(), c.device);
        EXPECT_EQ(record->get_Key(), c.key);
        EXPECT_EQ(record->get_Modifier(), c.modifier);
        EXPECT_EQ(record->get_VirtualKey(), c.virtualKey);
        // Each assignment adds exactly one hot-key update.
        EXPECT_EQ(hotk.count, before + 1);
    }
    EXPECT_TRUE(Messages().empty());
}

TEST_F(HotKeyColumn, TheMenusOwnButtonAgainChangesNothing)
{
    auto record = Record(L"3", L"mouse", L"", L"3");
    auto menu = Menu("Tools", record.get());
    PopUpWith(0);
    ASSERT_EQ(W(menu->HotKeyText()), L" Middle");
    const std::size_t sheets = standin::toolkit::SheetsShown().size();
    // Item 5 is Middle, the menu's own button; choosing it again adds no update and shows no
    // sheet.
    Choose(*menu, 5);
    EXPECT_EQ(hotk.count, 0);
    EXPECT_EQ(standin::toolkit::SheetsShown().size(), sheets);
}

TEST_F(HotKeyColumn, AnotherMenusButtonIsMovedOnlyWhenTheUserAgrees)
{
    PopUpWith(0);
    auto otherRecord = Record(L"3", L"mouse", L"", L"3");
    auto other = Menu("Other", otherRecord.get());
    ASSERT_EQ(W(other->HotKeyText()), L" Middle");
    auto record = Record();
    auto menu = Menu("Tools", record.get());

    Choose(*menu, 5);
    ASSERT_NE(LastSheet(), nullptr);
    // The doubled space comes from the hot-key text, which begins with a space.
    EXPECT_EQ(Text(LastSheet()->error), L"The hot key  Middle already opens the menu \"Other\".");
    ASSERT_TRUE(standin::toolkit::PressSheetButton(window, kHICommandCancel));
    EXPECT_EQ(W(menu->HotKeyText()), kNoHotKey);
    EXPECT_EQ(W(other->HotKeyText()), L" Middle");
    EXPECT_EQ(hotk.count, 0);

    Choose(*menu, 5);
    ASSERT_TRUE(standin::toolkit::PressSheetButton(window, kHICommandOK));
    EXPECT_EQ(W(menu->HotKeyText()), L" Middle");
    EXPECT_EQ(record->get_Device(), L"mouse");
    // Agreeing clears the other menu's text, pop-up item and device before this menu takes the
    // button.
    EXPECT_EQ(W(other->HotKeyText()), L"");
    EXPECT_EQ(other->PopUpItem(), 0);
    EXPECT_EQ(otherRecord->get_Device(), L"");
    EXPECT_EQ(hotk.count, 1);
}

TEST_F(HotKeyColumn, AnAssignmentWhoseListWentAwayUpdatesTheRecordOnly)
{
    auto record = Record();
    auto menu = Menu("Tools", record.get());
    auto fields = menu->Fields();
    const PPx::CFString text = CFText(Glyphs(kCmd) + L"J");
    // Built directly instead of through Choose, so it can still run after its list and window are
    // gone.
    AssignKeyboardShortcut assignment(fields.menu, fields.record, fields.itemNumber, fields.text, text, list);
    assignment.NewRecord().set_Key(L"J");
    hotk.Remove();
    DisposeWindow(window);
    window = nullptr;
    // With no list left, the record, the menu's text and the text-to-menu mapping are still
    // updated.
    assignment();
    EXPECT_EQ(record->get_Key(), L"J");
    EXPECT_EQ(menu->HotKeyText(), text);
    EXPECT_EQ(orbimenuMenu::sMenuMappings()[text], menu.get());
}

}
