// Accessors, child order, copies and occurrence checks of the record classes.

#include <gtest/gtest.h>

#include "generated/CommandSet.h"
#include "generated/HotKeys.h"
#include "generated/MenuSkin.h"
#include "generated/MenuXML.h"
#include "generated/Settings.h"
#include "xml_test_support.h"

using xmltest::Read;
using xmltest::Write;

namespace {

// Fills AppCmdID, Action and Name, the three children the reading tests require of a command. Each
// is derived from id, so a written command can be found by text such as "<AppCmdID>b".
CommandSet::c_CommandSet::c_Command MakeCommand(const std::wstring& id)
{
    CommandSet::c_CommandSet::c_Command command;
    command.set_AppCmdID(id);
    command.set_Action(L"act " + id);
    command.set_Name(L"name " + id);
    return command;
}

// unset clears only the presence flag: get still returns the last value, while Write leaves the
// member out.
TEST(Records, UnsetKeepsTheValueReadableButUnwritten)
{
    HotKeys::c_HotKeyType key;
    key.set_Modifier(L"command");
    key.unset_Modifier();
    EXPECT_FALSE(key.isset_Modifier());
    EXPECT_EQ(key.get_Modifier(), L"command");
    EXPECT_EQ(Write(key, "HotKey").find("Modifier"), std::string::npos);
}

TEST(Records, NonConstGetBeyondTheEndGrowsTheList)
{
    HotKeys::c_HotKeys table;
    // Non-const get past the end grows the list up to index 5, so the five entries before it are
    // default records that fail their occurrence check.
    table.get_HotKey(5).set_Menu(L"sixth");
    ASSERT_EQ(table.size_HotKey(), 6u);
    EXPECT_EQ(table.get_HotKey(5).get_Menu(), L"sixth");
    EXPECT_FALSE(table.get_HotKey(0).is_occurs_ok());

    // delete_HotKey shifts the remaining entries down, and assign_HotKey to index 7 of a
    // five-entry list grows it to eight.
    table.delete_HotKey(0);
    EXPECT_EQ(table.size_HotKey(), 5u);
    EXPECT_EQ(table.back_HotKey().get_Menu(), L"sixth");
    table.assign_HotKey(7, table.back_HotKey());
    EXPECT_EQ(table.size_HotKey(), 8u);
    EXPECT_EQ(table.get_HotKey(7).get_Menu(), L"sixth");
}

TEST(Records, MenuRefusesANinthSlotButGrowsThroughGet)
{
    MenuXML::c_Menu menu;
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(menu.append_MenuItem(), 0);
    EXPECT_EQ(menu.append_MenuItem(), lmx::ELMX_OCCURRENCES_EXCEEDED);
    EXPECT_EQ(menu.size_MenuItem(), 8u);
    EXPECT_TRUE(menu.is_occurs_ok());
    menu.delete_MenuItem(0);
    EXPECT_EQ(menu.append_MenuItem(), 0);

    MenuXML::c_Menu grown;
    // Non-const get is not held to the limit: index 9 makes ten entries, and the menu then fails
    // its occurrence check.
    grown.get_MenuItem(9);
    EXPECT_EQ(grown.size_MenuItem(), 10u);
    EXPECT_FALSE(grown.is_occurs_ok());
    // A copy takes slots through append, so it never holds more than eight.
    MenuXML::c_Menu copy(grown);
    EXPECT_EQ(copy.size_MenuItem(), 8u);
}

TEST(Records, NonConstGetOfASingleChildMarksItPresent)
{
    MenuXML::c_Menu menu;
    EXPECT_FALSE(menu.isset_TargetApp());
    // Non-const get of a single child marks it present. unset clears the mark, but the const get
    // still returns the name set before.
    menu.get_TargetApp().set_Name(L"Photoshop");
    EXPECT_TRUE(menu.isset_TargetApp());
    menu.unset_TargetApp();
    EXPECT_FALSE(menu.isset_TargetApp());
    EXPECT_EQ(static_cast<const MenuXML::c_Menu&>(menu).get_TargetApp().get_Name(), L"Photoshop");

    MenuSkin::c_LayerType layer;
    // Only the child that was fetched becomes present; MaskImage stays unset.
    layer.get_Image();
    EXPECT_TRUE(layer.isset_Image());
    EXPECT_FALSE(layer.isset_MaskImage());
}

TEST(Records, SkinDefaultsComeBackOnUnsetAndInit)
{
    // ImageType and Opacity start at their defaults, "PNG" and 1.0, while counting as unset.
    MenuSkin::c_LayerType::c_Image image;
    EXPECT_EQ(image.get_ImageType(), L"PNG");
    EXPECT_EQ(image.get_Opacity(), 1.0f);
    EXPECT_FALSE(image.isset_Opacity());

    MenuSkin::c_MenuSkin skin;
    ASSERT_EQ(Read("<MenuSkin><MenuLevel><Layer IsHotSpot='1'><Image Opacity='0.5'>a.png</Image></Layer></MenuLevel></MenuSkin>",
                   skin), 0);
    MenuSkin::c_LayerType& layer = skin.get_MenuLevel(0).get_Layer(0);
    EXPECT_TRUE(layer.get_IsHotSpot());
    MenuSkin::c_LayerType::c_Image& read = layer.get_Image();
    EXPECT_EQ(read.get_Image(), L"a.png");
    EXPECT_EQ(read.get_ImageType(), L"PNG");
    EXPECT_FALSE(read.isset_ImageType());
    EXPECT_EQ(read.get_Opacity(), 0.5f);
    // Unlike unset_Modifier above, unsetting a member that has a default brings the default back.
    // Write then leaves out both defaulted attributes.
    read.unset_Opacity();
    EXPECT_EQ(read.get_Opacity(), 1.0f);
    EXPECT_EQ(Write(read, "Image"), "<Image>a.png</Image>\n");

    // IsHotSpot was read as 1, and unset returns it to false.
    layer.unset_IsHotSpot();
    EXPECT_FALSE(layer.get_IsHotSpot());
    read.set_ImageType(L"JPEG");
    // init puts ImageType back to "PNG" and clears the presence of the text value.
    read.init();
    EXPECT_EQ(read.get_ImageType(), L"PNG");
    EXPECT_FALSE(read.isset_Image());
}

TEST(Records, AllGroupKeepsTheOrderOfFirstSetting)
{
    CommandSet::c_CommandSet set;
    set.set_IconFile(L"icon.png");
    set.get_TargetApp();
    // The order list holds set children in the order they were first set: IconFile at 0, TargetApp
    // at 1.
    ASSERT_EQ(set.sizeorder(), 2u);
    EXPECT_EQ(set.getorder(0), CommandSet::c_CommandSet::e_IconFile);
    // getorder is overloaded: given a position it returns the child there, and given a child it
    // returns that child's position, or -1 for one not in the list.
    EXPECT_EQ(set.getorder(CommandSet::c_CommandSet::e_TargetApp), 1);
    EXPECT_EQ(set.getorder(CommandSet::c_CommandSet::e_Command), -1);

    // Unsetting removes IconFile from the order, and setting it again appends it after TargetApp,
    // which Write then follows.
    set.unset_IconFile();
    EXPECT_FALSE(set.isset_IconFile());
    EXPECT_EQ(set.getorder(0), CommandSet::c_CommandSet::e_TargetApp);
    set.set_IconFile(L"again.png");
    EXPECT_EQ(set.getorder(1), CommandSet::c_CommandSet::e_IconFile);
    EXPECT_LT(Write(set).find("<TargetApp>"), Write(set).find("<IconFile>"));
}

TEST(Records, AllGroupWritesCommandsWhereTheFirstOneStood)
{
    CommandSet::c_CommandSet set;
    ASSERT_EQ(Read("<CommandSet><Command><AppCmdID>1</AppCmdID><Action/><Name/></Command>"
                   "<TargetApp><Name>n</Name><Version>v</Version><Platform>p</Platform></TargetApp>"
                   "<Command><AppCmdID>2</AppCmdID><Action/><Name/></Command></CommandSet>", set), 0);
    // All commands share the first command's place in the order list, so the second command, read
    // after TargetApp, is still written before it.
    ASSERT_EQ(set.size_Command(), 2u);
    EXPECT_EQ(set.get_Command(1).get_AppCmdID(), L"2");
    const std::string written = Write(set);
    const auto second = written.find("<AppCmdID>2");
    EXPECT_LT(second, written.find("<TargetApp>"));

    CommandSet::c_CommandSet built;
    // assign_Command at index 1 grows the list by one. Both commands precede IconFile because they
    // were set first.
    built.append_Command();
    built.back_Command() = MakeCommand(L"a");
    built.assign_Command(1, MakeCommand(L"b"));
    built.set_IconFile(L"last.png");
    const std::string text = Write(built);
    EXPECT_LT(text.find("<AppCmdID>b"), text.find("<IconFile>"));
}

TEST(Records, UnsetTargetAppComesBackAtTheEndWithItsValues)
{
    CommandSet::c_CommandSet set;
    set.get_TargetApp().set_Name(L"app");
    set.append_Command();
    // Before the unset, TargetApp is at position 0 and the command at 1. Afterwards only the
    // command is in the order and TargetApp is not written. The non-const get then puts TargetApp
    // back at the end, position 1, with the name it held.
    set.unset_TargetApp();
    EXPECT_EQ(Write(set).find("TargetApp"), std::string::npos);
    EXPECT_EQ(set.get_TargetApp().get_Name(), L"app");
    EXPECT_EQ(set.getorder(1), CommandSet::c_CommandSet::e_TargetApp);
}

TEST(Records, CopiesAreDeepAndKeepTheChildOrder)
{
    CommandSet::c_CommandSet source;
    ASSERT_EQ(Read(xmltest::Fixture("commands.xml"), source), 0);
    // Equal written text and equal order show that the copy keeps the children's order as well as
    // their values.
    CommandSet::c_CommandSet copy(source);
    EXPECT_EQ(Write(copy), Write(source));
    ASSERT_EQ(copy.sizeorder(), source.sizeorder());
    for (std::size_t i = 0; i < copy.sizeorder(); ++i)
        EXPECT_EQ(copy.getorder(i), source.getorder(i));

    // Changes to nested records of the copy must not reach the source.
    copy.get_Command(1).get_DynamicAttribute(0).set_Units(L"changed");
    copy.get_CommandSet(0).get_Command(0).set_Name(L"changed");
    EXPECT_EQ(source.get_Command(1).get_DynamicAttribute(0).get_Units(), L"px");
    EXPECT_EQ(source.get_CommandSet(0).get_Command(0).get_Name(), L"Blur");

    CommandSet::c_CommandSet assigned;
    assigned.set_SetName(L"old");
    assigned = source;
    EXPECT_EQ(Write(assigned), Write(source));
    // swap exchanges whole contents. copy now holds what assigned had, which is a copy of source,
    // so its nested Name is "Blur" again rather than "changed".
    assigned.swap(copy);
    EXPECT_EQ(copy.get_CommandSet(0).get_Command(0).get_Name(), L"Blur");
}

TEST(Records, CopiesMarkMandatoryMembersPresent)
{
    CommandSet::c_CommandSet::c_Command incomplete;
    EXPECT_FALSE(incomplete.is_occurs_ok());
    // Copy construction marks mandatory members present, so an empty command passes its occurrence
    // check; the optional ShortName stays unset.
    CommandSet::c_CommandSet::c_Command copy(incomplete);
    EXPECT_TRUE(copy.is_occurs_ok());
    EXPECT_FALSE(copy.isset_ShortName());

    HotKeys::c_HotKeyType key;
    key.set_Modifier(L"shift");
    HotKeys::c_HotKeyType other;
    // Assignment does the same and copies the presence of optional members: Modifier stays set and
    // VirtualKey stays unset.
    other = key;
    EXPECT_TRUE(other.is_occurs_ok());
    EXPECT_TRUE(other.isset_Modifier());
    EXPECT_FALSE(other.isset_VirtualKey());
}

TEST(Records, InitClearsFlagsButKeepsValuesAndLists)
{
    Settings::c_ProcessNamesType names;
    names.set_AppName(L"iTunes");
    names.append_Alias(L"iTunes");
    // init clears presence flags only; AppName's value and the alias list survive.
    names.init();
    EXPECT_FALSE(names.isset_AppName());
    EXPECT_EQ(names.get_AppName(), L"iTunes");
    EXPECT_EQ(names.size_Alias(), 1u);

    CommandSet::c_CommandSet set;
    set.set_IconFile(L"i");
    // For a set, init also empties the order list.
    set.init();
    EXPECT_EQ(set.sizeorder(), 0u);
    EXPECT_FALSE(set.isset_IconFile());
}

TEST(Records, OccurrenceChecks)
{
    HotKeys::c_HotKeys table;
    EXPECT_FALSE(table.is_occurs_ok());
    table.append_HotKey();
    // The list check counts entries only; the entry it holds still fails its own check.
    EXPECT_TRUE(table.is_occurs_ok()) << "records are not looked into";
    EXPECT_FALSE(table.back_HotKey().is_occurs_ok());

    Settings::c_Settings settings;
    EXPECT_FALSE(settings.is_occurs_ok());
    settings.append_ProcessNames();
    EXPECT_TRUE(settings.is_occurs_ok());
    EXPECT_FALSE(settings.back_ProcessNames().is_occurs_ok());
    // A ProcessNames entry needs at least one Alias, and deleting the last one makes it fail
    // again.
    settings.back_ProcessNames().append_Alias(L"a");
    EXPECT_TRUE(settings.back_ProcessNames().is_occurs_ok());
    settings.back_ProcessNames().delete_Alias(0);
    EXPECT_FALSE(settings.back_ProcessNames().is_occurs_ok());

    // Fresh records pass or fail by their own rules: a command set, a menu's target app and a skin
    // pass while empty, and the others need children first.
    EXPECT_TRUE(CommandSet::c_CommandSet().is_occurs_ok());
    EXPECT_FALSE(CommandSet::c_TargetAppType().is_occurs_ok());
    EXPECT_FALSE(CommandSet::c_CommandType::c_DynamicAttribute().is_occurs_ok());
    EXPECT_FALSE(MenuXML::c_MenuItemType().is_occurs_ok());
    EXPECT_TRUE(MenuXML::c_TargetAppType().is_occurs_ok());
    EXPECT_TRUE(MenuSkin::c_MenuSkin().is_occurs_ok());
}

TEST(Records, EmptyMenuItemWithSubmenuCountsAsPresent)
{
    MenuXML::c_Menu menu;
    // The SubmenuID attribute alone satisfies the item, even though its text is empty.
    ASSERT_EQ(Read("<Menu><MenuItem SubmenuID='Tools'/></Menu>", menu), 0);
    ASSERT_EQ(menu.size_MenuItem(), 1u);
    EXPECT_EQ(menu.get_MenuItem(0).get_SubmenuID(), L"Tools");
    EXPECT_EQ(menu.get_MenuItem(0).get_MenuItemType(), L"");
    EXPECT_TRUE(menu.get_MenuItem(0).is_occurs_ok());
}

TEST(Records, ReadsFixturesIntoTheirMembers)
{
    Settings::c_Settings settings;
    ASSERT_EQ(Read(xmltest::Fixture("settings.xml"), settings), 0);
    ASSERT_EQ(settings.size_ProcessNames(), 2u);
    EXPECT_EQ(settings.get_ProcessNames(0).get_AppName(), L"Photoshop");
    EXPECT_EQ(settings.get_ProcessNames(0).get_Alias(1), L"Adobe Photoshop CS3");

    MenuSkin::c_MenuSkin skin;
    ASSERT_EQ(Read(xmltest::Fixture("skin.xml"), skin), 0);
    EXPECT_EQ(skin.get_Width(), 320);
    const MenuSkin::c_LayerType& hot = skin.get_MenuLevel(0).get_Layer(1);
    EXPECT_TRUE(hot.get_IsHotSpot());
    EXPECT_EQ(hot.get_IconBounds().get_Width(), 32);
    EXPECT_FALSE(hot.get_IconBounds().isset_Xoffset());
    EXPECT_TRUE(hot.get_IconBounds().isset_IconBounds());
    EXPECT_EQ(hot.get_FeedbackBounds().get_Xoffset(), -20);
    EXPECT_FALSE(hot.isset_TextBounds());
    EXPECT_EQ(hot.get_RolloverImage().get_Opacity(), 0.5f);
    // Text values keep leading and inner spaces, as this value and the menu description's double
    // space show.
    EXPECT_EQ(skin.get_MenuLevel(1).get_Layer(0).get_SelectedImage().get_SelectedImage(), L" lead.png");

    HotKeys::c_HotKeys table;
    ASSERT_EQ(Read(xmltest::Fixture("hotkeys.xml"), table), 0);
    EXPECT_EQ(table.get_TargetApp(), L"Photoshop");
    EXPECT_EQ(table.get_HotKey(0).get_Modifier(), L"command+shift");
    EXPECT_FALSE(table.get_HotKey(1).isset_Modifier());
    EXPECT_TRUE(table.get_HotKey(2).isset_Modifier());
    // Hot key 2's Modifier is set but empty, so isset and an empty value must be told apart.
    EXPECT_EQ(table.get_HotKey(2).get_Modifier(), L"");

    MenuXML::c_Menu menu;
    ASSERT_EQ(Read(xmltest::Fixture("menu.xml"), menu), 0);
    EXPECT_EQ(menu.get_Description(), L"Everyday  commands <3");
    EXPECT_EQ(menu.get_MenuItem(4).get_MenuItemType(), L"http://example.org/?a=1&b=2");
    EXPECT_FALSE(menu.get_TargetApp().isset_Platform());

    CommandSet::c_CommandSet commands;
    ASSERT_EQ(Read(xmltest::Fixture("commands.xml"), commands), 0);
    EXPECT_EQ(commands.get_Command(0).get_Name(), L"Rotate 180\u00B0");
    EXPECT_EQ(commands.get_CommandSet(0).get_CommandSet(0).get_SetName(), L"Deeper");
}

}
