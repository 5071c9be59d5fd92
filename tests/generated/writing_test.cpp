// The written form of records, and reading back what was written.

#include <gtest/gtest.h>

#include <cmath>

#include "generated/CommandSet.h"
#include "generated/HotKeys.h"
#include "generated/MenuSkin.h"
#include "generated/MenuXML.h"
#include "generated/Settings.h"
#include "xml_test_support.h"

using xmltest::Read;
using xmltest::Write;

namespace {

// An empty record is written as an opening line and a closing line, never as a self-closing tag;
// reading the self-closing form "<Menu/>" gives a record that writes those same two lines.
TEST(Writing, EmptyRecordIsAStartAndAnEndLine)
{
    EXPECT_EQ(Write(MenuXML::c_Menu()), "<Menu>\n</Menu>\n");
    MenuXML::c_Menu read;
    ASSERT_EQ(Read("<Menu/>", read), 0);
    EXPECT_EQ(Write(read), "<Menu>\n</Menu>\n");
}

TEST(Writing, MandatoryChildrenAreWrittenEmptyWhenNeverSet)
{
    // Only Menu is set on the HotKey, yet Key and Device are still written, as empty elements; a
    // MenuItem with nothing set is written as an empty element too.
    HotKeys::c_HotKeys table;
    table.append_HotKey();
    table.back_HotKey().set_Menu(L"Main");
    EXPECT_EQ(Write(table), "<HotKeys>\n\t<HotKey>\n\t\t<Menu>Main</Menu>\n\t\t<Key></Key>\n\t\t<Device></Device>\n"
                            "\t</HotKey>\n</HotKeys>\n");

    MenuXML::c_Menu menu;
    menu.append_MenuItem();
    EXPECT_EQ(Write(menu), "<Menu>\n\t<MenuItem></MenuItem>\n</Menu>\n");
}

TEST(Writing, MenuLayout)
{
    MenuXML::c_Menu menu;
    menu.set_Name(L"Main");
    menu.get_TargetApp().set_Name(L"Photoshop");
    menu.append_MenuItem();
    menu.back_MenuItem().set_MenuItemType(L"ps.rotate");
    menu.append_MenuItem();
    menu.back_MenuItem().set_SubmenuID(L"Tools");
    menu.back_MenuItem().set_MenuItemType(L"Tools");
    // Each nesting level adds one tab, and each line ends with "\n". A MenuItem's SubmenuID is
    // written as an attribute and its MenuItemType as the element's text. TargetApp writes its own
    // Name one level deeper.
    EXPECT_EQ(Write(menu), "<Menu>\n"
                           "\t<Name>Main</Name>\n"
                           "\t<TargetApp>\n"
                           "\t\t<Name>Photoshop</Name>\n"
                           "\t</TargetApp>\n"
                           "\t<MenuItem>ps.rotate</MenuItem>\n"
                           "\t<MenuItem SubmenuID=\"Tools\">Tools</MenuItem>\n"
                           "</Menu>\n");
}

TEST(Writing, EscapesFourCharactersAndReadsThemBack)
{
    // The text mixes the four escaped characters with ">" and non-ASCII characters, one of them
    // outside the Basic Multilingual Plane.
    const std::wstring tricky = L"a & b < c > d \"e\" 'f' \u00E9\u20AC\U0001F600";
    MenuXML::c_Menu menu;
    menu.set_ID(tricky);
    menu.set_Name(tricky);
    const std::string written = Write(menu);
    // Ampersand, less-than and both quote marks are escaped, a bare ">" is kept, and the wide
    // characters are written as their UTF-8 bytes.
    EXPECT_NE(written.find("a &amp; b &lt; c > d &quot;e&quot; &apos;f&apos; \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"),
              std::string::npos);
    // No "&gt;" appears anywhere in the written text, so ">" is never escaped in this input.
    EXPECT_EQ(written.find("&gt;"), std::string::npos);
    MenuXML::c_Menu back;
    ASSERT_EQ(Read(written, back), 0);
    // Both the attribute and the element text read back equal to the original wide string.
    EXPECT_EQ(back.get_ID(), tricky);
    EXPECT_EQ(back.get_Name(), tricky);
}

TEST(Writing, TextHoldingTheCdataEndStillReadsBack)
{
    MenuXML::c_Menu menu;
    menu.set_Name(L"a]]>b");
    const std::string written = Write(menu);
    // The one place ">" is escaped is right after "]]", because "]]>" may not appear in XML
    // character data.
    EXPECT_NE(written.find("<Name>a]]&gt;b</Name>"), std::string::npos);
    MenuXML::c_Menu back;
    ASSERT_EQ(Read(written, back), 0);
    EXPECT_EQ(back.get_Name(), L"a]]>b");
}

TEST(Writing, BlanksAndLineBreaksOfTextSurvive)
{
    // Blanks at both ends, an inner line break and a tab must all be kept through a write and a
    // read.
    const std::wstring padded = L"  two\n lines\t ";
    HotKeys::c_HotKeys table;
    table.get_HotKey(0).set_Menu(padded);
    MenuSkin::c_LayerType::c_Image image;
    // The image is built on its own and copied into the skin's first layer by assign_Image.
    image.set_Image(L" lead.png ");
    HotKeys::c_HotKeys back;
    ASSERT_EQ(Read(Write(table), back), 0);
    EXPECT_EQ(back.get_HotKey(0).get_Menu(), padded);

    MenuSkin::c_MenuSkin skin;
    skin.get_MenuLevel(0).get_Layer(0).assign_Image(image);
    MenuSkin::c_MenuSkin skin_back;
    ASSERT_EQ(Read(Write(skin), skin_back), 0);
    EXPECT_EQ(skin_back.get_MenuLevel(0).get_Layer(0).get_Image().get_Image(), L" lead.png ");
}

TEST(Writing, TypedValuesUseTheirSchemaForms)
{
    MenuSkin::c_LayerType layer;
    layer.set_IsHotSpot(false);
    layer.get_Image().set_Opacity(0.1f);
    layer.get_MaskImage().set_Opacity(1e-9f);
    layer.get_RolloverImage().set_Opacity(NAN);
    layer.get_SelectedImage().set_Opacity(-INFINITY);
    // Writing the lowest int as -2147483647 - 1 avoids the literal 2147483648, which does not fit
    // in an int before it is negated.
    layer.get_IconBounds().set_Xoffset(-2147483647 - 1);
    // The layer type is written under the element name "Layer", which is given here as Write's
    // second argument.
    const std::string written = Write(layer, "Layer");
    EXPECT_NE(written.find("<Layer IsHotSpot=\"false\">"), std::string::npos);
    // 0.1f is written as "0.1", with no trailing digits from its float value.
    EXPECT_NE(written.find("<Image Opacity=\"0.1\"></Image>"), std::string::npos);
    // This check finds only the attribute text, not which element carries it.
    EXPECT_NE(written.find("Opacity=\"1e-09\""), std::string::npos);
    EXPECT_NE(written.find("Opacity=\"NaN\""), std::string::npos);
    EXPECT_NE(written.find("Opacity=\"-INF\""), std::string::npos);
    EXPECT_NE(written.find("<IconBounds Xoffset=\"-2147483648\"></IconBounds>"), std::string::npos);
}

TEST(Writing, AttributeOrderFollowsTheFormatNotTheSetting)
{
    MenuSkin::c_LayerType::c_Image image;
    image.set_Height(4);
    image.set_Xoffset(1);
    image.set_ImageType(L"PNG");
    // The attributes come out in the format's order (ImageType, Xoffset, Height), not in the order
    // the setters ran (Height, Xoffset, ImageType).
    EXPECT_EQ(Write(image, "Image"), "<Image ImageType=\"PNG\" Xoffset=\"1\" Height=\"4\"></Image>\n");
}

// Reads a fixture, writes it back and expects exactly the file's bytes. It then reads and writes
// once more to show the written form is stable. The fixture name is streamed into every failure
// message.
template <class T>
void ExpectFixtureRoundTrip(const std::string& fixture)
{
    const std::string original = xmltest::Fixture(fixture);
    T first;
    ASSERT_EQ(Read(original, first), 0) << fixture;
    const std::string written = Write(first);
    // This equality holds only if each fixture file is already in the writer's tab-indented
    // layout.
    EXPECT_EQ(written, original) << fixture;
    T second;
    ASSERT_EQ(Read(written, second), 0) << fixture;
    EXPECT_EQ(Write(second), written) << fixture;
}

TEST(Writing, FixturesReadWriteAndReadBackUnchanged)
{
    ExpectFixtureRoundTrip<CommandSet::c_CommandSet>("commands.xml");
    ExpectFixtureRoundTrip<HotKeys::c_HotKeys>("hotkeys.xml");
    ExpectFixtureRoundTrip<MenuXML::c_Menu>("menu.xml");
    ExpectFixtureRoundTrip<Settings::c_Settings>("settings.xml");
    ExpectFixtureRoundTrip<MenuSkin::c_MenuSkin>("skin.xml");
}

TEST(Writing, ForeignLayoutIsNormalisedOnWriting)
{
    // The input has an XML declaration, a comment, a namespace declaration, CRLF line ends,
    // single-quoted attributes, a CDATA section and a processing instruction inside Alias.
    const std::string loose = "<?xml version='1.0' encoding='UTF-8'?>\n<!-- note -->\n"
                              "<Settings xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'>\r\n"
                              "  <ProcessNames AppName='Finder'><Alias><![CDATA[Fin]]>der<?pi x?></Alias></ProcessNames>\r\n"
                              "</Settings>";
    Settings::c_Settings settings;
    ASSERT_EQ(Read(loose, settings), 0);
    // All of that is dropped on writing. The CDATA text joins its neighbouring text as "Finder",
    // attributes use double quotes, and the layout becomes tabs and "\n".
    EXPECT_EQ(Write(settings), "<Settings>\n\t<ProcessNames AppName=\"Finder\">\n\t\t<Alias>Finder</Alias>\n"
                               "\t</ProcessNames>\n</Settings>\n");
}

}
