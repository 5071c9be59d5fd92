// Documents whose file ends early, with the enclosing end tags missing, cut at every kind of
// place around one element: everything complete before the cut stays in the record, and so
// does the record being read; a value counts once its end tag has been read.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "generated/CommandSet.h"
#include "generated/HotKeys.h"
#include "generated/MenuSkin.h"
#include "generated/MenuXML.h"
#include "generated/Settings.h"
#include "xml_test_support.h"

using xmltest::Read;

namespace {

using Summary = std::vector<std::wstring>;
using Summarise = std::function<Summary(const std::string& xml, int& code)>;

std::wstring Count(std::size_t n) { return std::to_wstring(n); }
// Unset members show as "(absent)", so a row can tell a member that was never read from one read
// as an empty string.
std::wstring Value(bool present, const std::wstring& value) { return present ? value : L"(absent)"; }

// Gives the top-level command count, then the Action and Name of the first command in the first
// nested set. When the cut leaves either list empty, the guard returns just the two list sizes, so
// no entry is fetched that was not read.
Summary Commands(const std::string& xml, int& code)
{
    CommandSet::c_CommandSet set;
    code = Read(xml, set);
    if (set.size_CommandSet() == 0 || set.get_CommandSet(0).size_Command() == 0)
        return {Count(set.size_Command()), Count(set.size_CommandSet())};
    const CommandSet::c_CommandType& blur = set.get_CommandSet(0).get_Command(0);
    return {Count(set.size_Command()), blur.get_Action(), blur.get_Name()};
}

Summary NestedSetIcon(const std::string& xml, int& code)
{
    CommandSet::c_CommandSet set;
    code = Read(xml, set);
    const CommandSet::c_CommandSet& filters = set.get_CommandSet(0);
    // sizeorder counts the children entered in the set's order list. The table expects 0 before
    // the icon file's end tag and 1 after it, so the icon enters the order only once it is whole.
    return {filters.get_SetName(), Value(filters.isset_IconFile(), filters.get_IconFile()), Count(filters.sizeorder())};
}

// Reports the count, Key and Device of the last hot key. Every row here has two hot keys, so the
// last one is the one holding the cut.
Summary HotKeyTable(const std::string& xml, int& code)
{
    HotKeys::c_HotKeys table;
    code = Read(xml, table);
    const HotKeys::c_HotKeyType& last = table.get_HotKey(table.size_HotKey() - 1);
    return {Count(table.size_HotKey()), last.get_Key(), last.get_Device()};
}

Summary Menu(const std::string& xml, int& code)
{
    MenuXML::c_Menu menu;
    code = Read(xml, menu);
    const MenuXML::c_MenuItemType& last = menu.get_MenuItem(menu.size_MenuItem() - 1);
    // The type is shown only when the item passes its occurrence check, which it does not yet do
    // in the open row.
    return {Count(menu.size_MenuItem()), Value(last.isset_SubmenuID(), last.get_SubmenuID()),
            Value(last.is_occurs_ok(), last.get_MenuItemType())};
}

Summary Skin(const std::string& xml, int& code)
{
    MenuSkin::c_MenuSkin skin;
    code = Read(xml, skin);
    const MenuSkin::c_MenuSkin::c_MenuLevel& level = skin.get_MenuLevel(0);
    const MenuSkin::c_LayerType& layer = level.get_Layer(level.size_Layer() - 1);
    const MenuSkin::c_LayerType::c_Image& image = layer.get_Image();
    // Xoffset is an attribute, so it is read with the start tag: the open row already has 100,
    // while the file name waits for the end tag.
    return {Count(level.size_Layer()), Value(layer.isset_FeedbackBounds(), L"feedback bounds"),
            Value(layer.isset_Image() && image.isset_Xoffset(), std::to_wstring(image.get_Xoffset())),
            Value(layer.isset_Image() && image.isset_Image(), image.get_Image())};
}

Summary ProcessNames(const std::string& xml, int& code)
{
    Settings::c_Settings settings;
    code = Read(xml, settings);
    Summary summary{Count(settings.size_ProcessNames())};
    const Settings::c_ProcessNamesType& first = settings.get_ProcessNames(0);
    summary.push_back(first.get_AppName());
    // Every alias read so far follows the app name, so the Settings row grows from three entries
    // to four only when the CS3 alias is complete.
    for (std::size_t i = 0; i < first.size_Alias(); ++i)
        summary.push_back(first.get_Alias(i));
    return summary;
}

// One fixture, the element to cut around, and the record each cut must leave, in three rows that
// Expected chooses between.
struct CutFormat {
    const char* name;
    const char* fixture;
    std::string element;  // the element the cuts are made around, as the fixture writes it
    Summarise summarise;
    Summary unread;    // the file ends before the element's start tag is whole
    Summary open;      // the start tag was read, the end tag was not
    Summary complete;  // the file ends right after the element
};

// The five cut points around the element, in document order.
enum class Cut { in_start_tag, in_text, after_text, in_end_tag, after_end_tag };

struct CutCase {
    CutFormat format;
    Cut cut;
};

// The fixture's bytes up to the cut.
std::string CutDocument(const CutFormat& format, Cut cut)
{
    const std::string whole = xmltest::Fixture(format.fixture);
    const std::string& element = format.element;
    // The element must occur exactly once in the fixture, so every cut lands in the same place.
    const std::size_t at = whole.find(element);
    EXPECT_NE(at, std::string::npos) << element;
    EXPECT_EQ(whole.find(element, at + 1), std::string::npos) << element;
    // text is the offset where the content starts and end_tag is where the end tag starts. For
    // "<Name>Blur</Name>", text is 6 and end_tag is 10, so the cuts keep "<Nam", "<Name>Bl",
    // "<Name>Blur", "<Name>Blur</N" and all 17 bytes.
    const std::size_t text = element.find('>') + 1;
    const std::size_t end_tag = element.rfind("</");
    switch (cut) {
    case Cut::in_start_tag:
        // Drops the '>' and the character before it, so for an element with attributes the cut
        // ends inside the last quoted value.
        return whole.substr(0, at + text - 2);
    case Cut::in_text:
        return whole.substr(0, at + text + 2);
    case Cut::after_text:
        return whole.substr(0, at + end_tag);
    case Cut::in_end_tag:
        return whole.substr(0, at + end_tag + 3);
    case Cut::after_end_tag:
        return whole.substr(0, at + element.size());
    }
    // Reached only for a value outside the five named cuts.
    return whole;
}

// Only a cut inside the start tag expects the unread row, and only a cut right after the element
// expects the complete row. The three cuts between share the open row: whatever the start tag
// carried is kept, the content is not.
const Summary& Expected(const CutFormat& format, Cut cut)
{
    switch (cut) {
    case Cut::in_start_tag:
        return format.unread;
    case Cut::after_end_tag:
        return format.complete;
    default:
        return format.open;
    }
}

// In the CommandSet row the Name stays empty until the cut falls after "</Name>". In the Menu row
// the fourth item appears as soon as its start tag, with its SubmenuID attribute, is whole.
const std::vector<CutFormat> kFormats = {
    {"CommandSet", "commands.xml", "<Name>Blur</Name>", &Commands,
     {L"2", L"^Filter^Blur^Gaussian Blur...", L""}, {L"2", L"^Filter^Blur^Gaussian Blur...", L""},
     {L"2", L"^Filter^Blur^Gaussian Blur...", L"Blur"}},
    {"CommandSetIcon", "commands.xml", "<IconFile>filters.png</IconFile>", &NestedSetIcon,
     {L"Filters", L"(absent)", L"0"}, {L"Filters", L"(absent)", L"0"}, {L"Filters", L"filters.png", L"1"}},
    {"HotKeys", "hotkeys.xml", "<Device>zephrin</Device>", &HotKeyTable,
     {L"2", L"2", L""}, {L"2", L"2", L""}, {L"2", L"2", L"zephrin"}},
    {"Menu", "menu.xml", "<MenuItem SubmenuID=\"MRU Docs\">MRU Docs</MenuItem>", &Menu,
     {L"3", L"(absent)", L""}, {L"4", L"MRU Docs", L"(absent)"}, {L"4", L"MRU Docs", L"MRU Docs"}},
    {"MenuSkin", "skin.xml",
     "<Image ImageType=\"PNG\" Xoffset=\"100\" Yoffset=\"50\" Width=\"64\" Height=\"64\">slot1.png</Image>", &Skin,
     {L"2", L"feedback bounds", L"(absent)", L"(absent)"}, {L"2", L"feedback bounds", L"100", L"(absent)"},
     {L"2", L"feedback bounds", L"100", L"slot1.png"}},
    {"Settings", "settings.xml", "<Alias>Adobe Photoshop CS3</Alias>", &ProcessNames,
     {L"1", L"Photoshop", L"Adobe Photoshop CS2"}, {L"1", L"Photoshop", L"Adobe Photoshop CS2"},
     {L"1", L"Photoshop", L"Adobe Photoshop CS2", L"Adobe Photoshop CS3"}},
};

// Six formats times five cuts give 30 cases, one for each format and cut.
std::vector<CutCase> AllCuts()
{
    std::vector<CutCase> cases;
    for (const CutFormat& format : kFormats) {
        for (Cut cut : {Cut::in_start_tag, Cut::in_text, Cut::after_text, Cut::in_end_tag, Cut::after_end_tag})
            cases.push_back({format, cut});
    }
    return cases;
}

// These names go into failure messages and test names, so they use letters only.
std::string CutName(Cut cut)
{
    switch (cut) {
    case Cut::in_start_tag:
        return "InStartTag";
    case Cut::in_text:
        return "InText";
    case Cut::after_text:
        return "AfterText";
    case Cut::in_end_tag:
        return "InEndTag";
    case Cut::after_end_tag:
        return "AfterEndTag";
    }
    return "";
}

// gtest finds this through argument-dependent lookup and prints a failing case as its format and
// cut instead of raw bytes.
void PrintTo(const CutCase& c, std::ostream* out) { *out << c.format.name << " " << CutName(c.cut); }

class CutOffDocuments : public testing::TestWithParam<CutCase> {};

// Every document ends before the enclosing end tags, so even the cut right after the element must
// stop with ELMX_UNEXPECTED_END_OF_MESSAGE. The record is compared all the same.
TEST_P(CutOffDocuments, KeepWhatWasReadBeforeTheCut)
{
    const CutCase& c = GetParam();
    const std::string xml = CutDocument(c.format, c.cut);
    int code = 0;
    const Summary read = c.format.summarise(xml, code);
    EXPECT_EQ(code, lmx::ELMX_UNEXPECTED_END_OF_MESSAGE) << xml;
    EXPECT_EQ(read, Expected(c.format, c.cut)) << xml;
}

INSTANTIATE_TEST_SUITE_P(Table, CutOffDocuments, testing::ValuesIn(AllCuts()),
                         [](const testing::TestParamInfo<CutCase>& info) {
                             // Gives names such as "Menu_InText". gtest accepts only letters,
                             // digits and underscores here, and the format names keep to these.
                             return std::string(info.param.format.name) + "_" + CutName(info.param.cut);
                         });

// The same cut document is read twice: as ISO-8859-1, where byte 0xE9 stands for é, and as UTF-16
// little-endian after the FF FE byte order mark.
TEST(CutOffDocuments, KeepTheLastElementInOtherEncodings)
{
    const std::string cut = "<Settings><ProcessNames AppName=\"Caf\xE9\"><Alias>a</Alias><Alias>b</Alias>";
    std::string utf16 = "\xFF\xFE";
    // Following each byte with a zero byte makes a UTF-16LE code unit equal to that byte's value.
    // This holds because every character of cut is a single byte below 0x100.
    for (char c : cut) {
        utf16 += c;
        utf16 += '\0';
    }
    for (const std::string& xml : {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + cut, utf16}) {
        int code = 0;
        const Summary read = ProcessNames(xml, code);
        EXPECT_EQ(code, lmx::ELMX_UNEXPECTED_END_OF_MESSAGE);
        // Both aliases count because their end tags were read; only the enclosing ProcessNames and
        // Settings end tags are missing.
        EXPECT_EQ(read, (Summary{L"1", L"Caf\u00E9", L"a", L"b"}));
    }
}

}
