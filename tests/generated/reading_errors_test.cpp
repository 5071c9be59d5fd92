// Every reading error the record classes report, each from a small bad document.

#include <gtest/gtest.h>

#include "generated/CommandSet.h"
#include "generated/HotKeys.h"
#include "generated/MenuSkin.h"
#include "generated/MenuXML.h"
#include "generated/Settings.h"
#include "testsupport/temp_environment.h"
#include "xml_test_support.h"

using xmltest::Read;

namespace {

// Picks the record class that ReadAs reads a document into.
enum class Format { commands, hotkeys, menu, settings, skin };

// Reads into a fresh record of the chosen class and returns only the code, so each row is
// independent of the others. The -1 for a value outside the enum is not a code that any row
// expects.
int ReadAs(Format format, const std::string& xml)
{
    switch (format) {
    case Format::commands: {
        CommandSet::c_CommandSet record;
        return Read(xml, record);
    }
    case Format::hotkeys: {
        HotKeys::c_HotKeys record;
        return Read(xml, record);
    }
    case Format::menu: {
        MenuXML::c_Menu record;
        return Read(xml, record);
    }
    case Format::settings: {
        Settings::c_Settings record;
        return Read(xml, record);
    }
    case Format::skin: {
        MenuSkin::c_MenuSkin record;
        return Read(xml, record);
    }
    }
    return -1;
}

// One table row: the code Read must return (0 for success), the record class, and the document.
struct BadDocument {
    int code;
    Format format;
    std::string xml;
};

// A complete hot key with Menu, Key and Device in the order the reader requires. The rows
// expecting 21 for a reordered or doubled Key show that order is enforced.
const std::string kHotKey = "<HotKey><Menu>m</Menu><Key>k</Key><Device>keyboard</Device></HotKey>";
// kLayer and kLayerEnd wrap a fragment in the skin's root, level and layer elements, so the
// Layer() rows test only a layer's children and attributes.
const std::string kLayer = "<MenuSkin><MenuLevel><Layer>";
const std::string kLayerEnd = "</Layer></MenuLevel></MenuSkin>";

class ReadingErrors : public testing::TestWithParam<BadDocument> {};

TEST_P(ReadingErrors, EndReadingWithTheirCode)
{
    // The document is printed on failure, since the generated names carry only the code and the
    // index.
    EXPECT_EQ(ReadAs(GetParam().format, GetParam().xml), GetParam().code) << GetParam().xml;
}

std::string Layer(const std::string& inner) { return kLayer + inner + kLayerEnd; }

// The rows also mark the ranges for typed values. A Width of 2147483647 reads, while 2147483648
// gives 36 and an Xoffset of -2147483649 gives 37. An Opacity of 1.01 gives 36, while -0.5 and NaN
// give 37.
INSTANTIATE_TEST_SUITE_P(Table, ReadingErrors, testing::Values(
    // Well-formed and valid documents read without error.
    BadDocument{0, Format::menu, "<Menu/>"},
    BadDocument{0, Format::commands, "<CommandSet/>"},
    BadDocument{0, Format::commands, "<CommandSet><Command/><Command><AppCmdID>a</AppCmdID><Action>b</Action><Name>c</Name></Command></CommandSet>"},
    BadDocument{0, Format::skin, Layer("<Image Opacity='1'/><MaskImage Opacity='0'/>")},
    BadDocument{0, Format::skin, "<MenuSkin Width='2147483647' Height='-20'/>"},
    BadDocument{0, Format::menu, "<Menu xmlns='' xmlns:x='urn:x' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xsi:noNamespaceSchemaLocation='m.xsd'/>"},
    // 2: a single child of an xs:all group twice.
    BadDocument{2, Format::commands, "<CommandSet><IconFile>a</IconFile><Command/><IconFile>b</IconFile></CommandSet>"},
    BadDocument{2, Format::commands, "<CommandSet><TargetApp><Name/><Version/><Platform/></TargetApp><TargetApp><Name/><Version/><Platform/></TargetApp></CommandSet>"},
    // 10: anything but the end tag where it is due.
    BadDocument{10, Format::menu, "<Menu><Name>n</Name><TargetApp/><Context>c</Context></Menu>"},
    BadDocument{10, Format::menu, "<Menu><Name>n<b>bold</b></Name></Menu>"},
    BadDocument{10, Format::menu, "<Menu><MenuItem>a<x/></MenuItem></Menu>"},
    BadDocument{10, Format::menu, "<Menu><Unknown/></Menu>"},
    BadDocument{10, Format::menu, "<Menu>stray text</Menu>"},
    BadDocument{10, Format::hotkeys, "<HotKeys>" + kHotKey + "<Other/></HotKeys>"},
    BadDocument{10, Format::hotkeys, "<HotKeys><HotKey><Menu>m</Menu><Key>k</Key><Device>d</Device><VirtualKey>1</VirtualKey><Modifier/></HotKey></HotKeys>"},
    BadDocument{10, Format::skin, Layer("<Image/><IconBounds/>")},
    BadDocument{10, Format::skin, Layer("<Image/><Image/>")},
    BadDocument{10, Format::skin, "<MenuSkin><MenuLevel/><Feedback>f</Feedback></MenuSkin>"},
    BadDocument{10, Format::settings, "<Settings><ProcessNames><Alias>a</Alias><Other/></ProcessNames></Settings>"},
    // 16: another root element.
    BadDocument{16, Format::menu, "<Menus/>"},
    BadDocument{16, Format::skin, "<Skin/>"},
    // 21: a mandatory child missing where it is due.
    BadDocument{21, Format::hotkeys, "<HotKeys><Menu/></HotKeys>"},
    BadDocument{21, Format::hotkeys, "<HotKeys><HotKey><Menu>m</Menu><Device>d</Device><Key>k</Key></HotKey></HotKeys>"},
    BadDocument{21, Format::hotkeys, "<HotKeys><HotKey><Menu>m</Menu><Key>k</Key><Key>k</Key></HotKey></HotKeys>"},
    BadDocument{21, Format::commands, "<CommandSet><Command><AppCmdID>a</AppCmdID><Action>b</Action><Name>c</Name><DynamicAttribute><Attribute>a</Attribute><MinValue>1</MinValue><MaxValue>2</MaxValue><Units>px</Units></DynamicAttribute></Command></CommandSet>"},
    BadDocument{21, Format::commands, "<CommandSet><Command><AppCmdID>a</AppCmdID></Command></CommandSet>"},
    BadDocument{21, Format::settings, "<Settings><Alias>a</Alias></Settings>"},
    BadDocument{21, Format::settings, "<Settings><ProcessNames AppName='x'><Other/></ProcessNames></Settings>"},
    // 23 and 34: the XML layer's own codes for damaged documents.
    BadDocument{23, Format::menu, "<Menu><Name>n</Nam></Menu>"},
    BadDocument{23, Format::menu, "<Menu ID='1' ID='2'/>"},
    BadDocument{23, Format::menu, "<Menu><Name>&undefined;</Name></Menu>"},
    BadDocument{34, Format::menu, "<Menu><Name>n</Name><MenuItem>a"},
    BadDocument{34, Format::menu, ""},
    BadDocument{34, Format::menu, "<Menu"},
    // 29: a value that cannot be read (entities are never substituted).
    BadDocument{29, Format::menu, "<!DOCTYPE Menu [<!ENTITY e 'text'>]><Menu><Name>&e;</Name></Menu>"},
    // 30: an element that is not in the xs:all group.
    BadDocument{30, Format::commands, "<CommandSet><Commands/></CommandSet>"},
    // 32: an empty element where content is required.
    BadDocument{32, Format::commands, "<CommandSet><TargetApp/></CommandSet>"},
    BadDocument{32, Format::commands, "<CommandSet><TargetApp>  </TargetApp></CommandSet>"},
    BadDocument{32, Format::hotkeys, "<HotKeys/>"},
    BadDocument{32, Format::hotkeys, "<HotKeys><HotKey></HotKey></HotKeys>"},
    BadDocument{32, Format::settings, "<Settings></Settings>"},
    BadDocument{32, Format::settings, "<Settings><ProcessNames AppName='x'/></Settings>"},
    // 35, 36, 37: typed values of the skin.
    BadDocument{35, Format::skin, Layer("<Image Opacity='opaque'/>")},
    BadDocument{35, Format::skin, "<MenuSkin><MenuLevel><Layer IsHotSpot='yes'/></MenuLevel></MenuSkin>"},
    BadDocument{35, Format::skin, "<MenuSkin Width='12px'/>"},
    BadDocument{35, Format::skin, "<MenuSkin Width='1 2'/>"},
    BadDocument{36, Format::skin, Layer("<Image Opacity='1.01'/>")},
    BadDocument{36, Format::skin, "<MenuSkin Width='2147483648'/>"},
    BadDocument{36, Format::skin, "<MenuSkin Width='99999999999999999999999'/>"},
    BadDocument{37, Format::skin, Layer("<Image Opacity='-0.5'/>")},
    BadDocument{37, Format::skin, Layer("<IconBounds Xoffset='-2147483649'/>")},
    BadDocument{37, Format::skin, Layer("<Image Opacity='NaN'/>")},
    // 39: an attribute the element does not declare.
    BadDocument{39, Format::menu, "<Menu Version='1'/>"},
    BadDocument{39, Format::settings, "<Settings Kind='x'><ProcessNames><Alias>a</Alias></ProcessNames></Settings>"},
    BadDocument{39, Format::menu, "<Menu xmlns:x='urn:x' x:ID='1'/>"}),
    [](const testing::TestParamInfo<BadDocument>& info) {
        // Several rows share a code, so the row index keeps each name unique; the first code-10
        // row, for example, is "Code10_8".
        return "Code" + std::to_string(info.param.code) + "_" + std::to_string(info.index);
    });

TEST(ReadingErrors, AnAttributeReadTwiceIntoOneRecordGives3)
{
    MenuXML::c_Menu menu;
    menu.set_ID(L"kept");
    // The record already holds a value from set_ID when the document supplies the same attribute.
    // Read does not clear the record first, so the second value is refused with
    // ELMX_ATTRIBUTE_ALREADY_READ.
    EXPECT_EQ(Read("<Menu ID='again'/>", menu), lmx::ELMX_ATTRIBUTE_ALREADY_READ);
}

TEST(ReadingErrors, ReaderRecordsTheFailingElement)
{
    const std::string xml = "<HotKeys>\n<HotKey><Menu>m</Menu><Device>d</Device></HotKey></HotKeys>";
    // A reader over the raw buffer, used directly instead of through Read, so its error details
    // can be inspected after unmarshal.
    lmx::c_xml_reader reader(xml.data(), xml.size());
    HotKeys::c_HotKeys table;
    // Key is due after Menu, but Device comes first, so Key is reported missing. The error line is
    // 2 because of the newline after the root start tag.
    EXPECT_EQ(table.unmarshal(reader), lmx::ELMX_MANDATORY_ELEMENT_MISSING);
    EXPECT_EQ(reader.last_error_element(), "Key");
    EXPECT_EQ(reader.last_error_line(), 2);
    EXPECT_STREQ(lmx::error_text(reader.last_error()), "Mandatory element missing");
}

TEST(ReadingErrors, WhatWasReadBeforeTheErrorStays)
{
    // Nine items are offered but the menu takes at most eight, so reading ends with a bad end of
    // element. The first eight items stay, and the Skin after them is never read.
    MenuXML::c_Menu nine;
    std::string slots;
    for (int i = 0; i < 9; ++i)
        slots += "<MenuItem>" + std::to_string(i) + "</MenuItem>";
    EXPECT_EQ(Read("<Menu>" + slots + "<Skin>s</Skin></Menu>", nine), lmx::ELMX_BAD_END_OF_ELEMENT);
    EXPECT_EQ(nine.size_MenuItem(), 8u);
    EXPECT_FALSE(nine.isset_Skin());

    MenuXML::c_Menu late_context;
    // Context after TargetApp is out of place, but the Name, Description and TargetApp read before
    // it are kept.
    EXPECT_EQ(Read("<Menu><Name>n</Name><Description>d</Description><TargetApp><Name>t</Name></TargetApp>"
                   "<Context>c</Context></Menu>", late_context), lmx::ELMX_BAD_END_OF_ELEMENT);
    EXPECT_EQ(late_context.get_Name(), L"n");
    EXPECT_EQ(late_context.get_Description(), L"d");
    EXPECT_EQ(late_context.get_TargetApp().get_Name(), L"t");
    EXPECT_FALSE(late_context.isset_Context());

    Settings::c_Settings empty_record;
    // The empty second ProcessNames has already been appended when the empty-element error is
    // raised. The record therefore ends with two entries, the second without aliases.
    EXPECT_EQ(Read("<Settings><ProcessNames AppName='a'><Alias>x</Alias></ProcessNames><ProcessNames/></Settings>",
                   empty_record), lmx::ELMX_UNEXPECTED_EMPTY_ELEMENT);
    ASSERT_EQ(empty_record.size_ProcessNames(), 2u);
    EXPECT_EQ(empty_record.get_ProcessNames(1).size_Alias(), 0u);

    Settings::c_Settings alias_first;
    // An Alias directly under Settings is refused before any ProcessNames is appended.
    EXPECT_EQ(Read("<Settings><Alias>a</Alias></Settings>", alias_first), lmx::ELMX_MANDATORY_ELEMENT_MISSING);
    EXPECT_EQ(alias_first.size_ProcessNames(), 0u);

    // The command is kept with the AppCmdID that was read before the missing Action was found, and
    // it fails its occurrence check.
    CommandSet::c_CommandSet half_command;
    EXPECT_EQ(Read("<CommandSet><Command><AppCmdID>a</AppCmdID><Name>n</Name></Command></CommandSet>", half_command),
              lmx::ELMX_MANDATORY_ELEMENT_MISSING);
    ASSERT_EQ(half_command.size_Command(), 1u);
    EXPECT_EQ(half_command.get_Command(0).get_AppCmdID(), L"a");
    EXPECT_FALSE(half_command.get_Command(0).is_occurs_ok());
}

TEST(ReadingErrors, DamageAfterTheRootElementIsNotReached)
{
    MenuXML::c_Menu menu;
    // Reading stops at the root's end tag, so the unclosed element after it is never parsed and
    // the result is ELMX_OK.
    EXPECT_EQ(Read("<Menu><Name>n</Name></Menu><junk>", menu), lmx::ELMX_OK);
    EXPECT_EQ(menu.get_Name(), L"n");
}

// One hundred complete hot keys are followed by a hundred-first whose </Key> has no start tag. All
// 101 entries stay, and the last one holds the Menu read before the damage.
TEST(ReadingErrors, DamageLateInALargeDocumentKeepsTheRecordsBeforeIt)
{
    std::string xml = "<HotKeys>";
    for (int i = 0; i < 100; ++i)
        xml += kHotKey;
    xml += "<HotKey><Menu>m</Menu></Key></HotKey></HotKeys>";
    HotKeys::c_HotKeys table;
    EXPECT_EQ(Read(xml, table), lmx::ELMX_NOT_WELL_FORMED);
    ASSERT_EQ(table.size_HotKey(), 101u);
    EXPECT_TRUE(table.get_HotKey(99).is_occurs_ok());
    EXPECT_EQ(table.get_HotKey(100).get_Menu(), L"m");
}

TEST(ReadingErrors, DamageRightAfterAnElementKeepsThatElement)
{
    Settings::c_Settings settings;
    // The stray </Other> comes after both aliases, so both stay in the one ProcessNames entry.
    EXPECT_EQ(Read("<Settings><ProcessNames><Alias>a</Alias><Alias>b</Alias></Other></Settings>", settings),
              lmx::ELMX_NOT_WELL_FORMED);
    ASSERT_EQ(settings.size_ProcessNames(), 1u);
    ASSERT_EQ(settings.get_ProcessNames(0).size_Alias(), 2u);
    EXPECT_EQ(settings.get_ProcessNames(0).get_Alias(1), L"b");
}

TEST(ReadingErrors, ExternalEntitiesAreNeverLoaded)
{
    // TempEnvironment supplies the directory, under root(), that the file is written into.
    trelvo::test::TempEnvironment env;
    const std::string secret = (env.root() / "secret.txt").string();
    {
        // The stream is a temporary that closes at the end of its statement, so the text is on
        // disk before the document is read.
        std::ofstream(secret) << "secret text";
    }
    MenuXML::c_Menu menu;
    // The internal DTD declares e as an external entity pointing at the file. Reading must fail,
    // and the file's text must not reach the menu name.
    const std::string xml = "<!DOCTYPE Menu [<!ENTITY e SYSTEM 'file://" + secret + "'>]><Menu><Name>&e;</Name></Menu>";
    EXPECT_NE(Read(xml, menu), lmx::ELMX_OK);
    EXPECT_EQ(menu.get_Name().find(L"secret"), std::wstring::npos);
}

}
