#pragma once
// A wrapped list in a window, with helpers to click its rows as the control would, the click being
// the event under way.

#include "browser_fixture.h"
#include "current_click.h"
#include "ModelFixture.h"

#include "config/orbimenuMenuCmdsMac.h"

#include "standin/core.h"
#include "standin/files.h"
#include "standin/icons.h"
#include "standin/toolkit.h"

#include <functional>

namespace configtest {

using DBx::DataBrowser;

inline std::vector<DataBrowser::Item*> Children(ControlRef control, const DataBrowser::Item* container)
{
    std::vector<DataBrowser::Item*> rows;
    for (DataBrowserItemID id : standin::toolkit::BrowserItems(control, DataBrowser::IDOf(container)))
        rows.push_back(DataBrowser::RowOf(id));
    return rows;
}

class ListTest : public dbxtest::BrowserTest {
protected:
    // A column whose cells may be edited in place.
    void AddEditableColumn(DataBrowserPropertyID property, UInt16 width, DataBrowserPropertyType type = kDataBrowserTextType)
    {
        const ControlFontStyleRec font {};
        dbxtest::CFText title("title");
        ASSERT_EQ(browser->AddListViewColumn(title.ref, font, 10, 400, width, 0,
                      { property, type, kDataBrowserPropertyIsMutable }, kDataBrowserListViewAppendColumn),
            noErr);
    }
    // The title a person reads over the column.
    void TitleColumn(DataBrowserPropertyID property, const char* text)
    {
        DataBrowserListViewHeaderDesc header {};
        ASSERT_EQ(GetDataBrowserListViewHeaderDesc(control, property, &header), noErr);
        if (header.titleString)
            CFRelease(header.titleString);
        dbxtest::CFText title(text);
        header.titleString = title.ref;
        ASSERT_EQ(SetDataBrowserListViewHeaderDesc(control, property, &header), noErr);
    }
    // Runs `act` while a mouse event with the window location `where` is the current event.
    void WithClickAt(HIPoint where, const std::function<void()>& act) { configtest::WithClickAt(window, where, act); }
    // The control's double-click on a row, at a window point.
    void DoubleClick(DataBrowser::Item* row, HIPoint where)
    {
        const DataBrowserTableViewRowIndex index = browser->IndexOf(row);
        WithClickAt(where, [&] { standin::toolkit::BrowserClickRow(control, index, 0, true); });
    }
    std::pair<DataBrowser::Item*, DataBrowserPropertyID> Editing() const
    {
        DataBrowserItemID item = 0;
        DataBrowserPropertyID property = 0;
        GetDataBrowserEditItem(control, &item, &property);
        return { DataBrowser::RowOf(item), property };
    }
};

// A list in a window, with a temporary HOME and core bundle holding command files.
class PaletteTest : public ListTest {
protected:
    void SetUp() override
    {
        resources = menus_test::MakeCurrentBundle(env.root() / "Trelvo orbimenu.bundle");
        menus = resources / "menus";
        ListTest::SetUp();
        standin::ResetBeepCount();
    }
    void TearDown() override
    {
        ListTest::TearDown();
        orbimenuMenuCmds::ReleaseGlobalCommands();
        // Every command went with its palette: nothing kept a loaded tree alive.
        for (const auto& [id, command] : orbimenuMenuCmds::Commands())
            ADD_FAILURE() << "left over: " << standin::cf::ToUtf8(id.Get());
        orbimenuMenuCmds::Commands().clear();
    }
    // The defaults' command file of a set ("" for the global palette's).
    void WriteCommands(const std::string& set, const std::string& body, const std::string& setName = "")
    {
        const std::filesystem::path folder = set.empty() ? menus : menus / set;
        model_test::WriteFile(folder / "~commands",
            "<CommandSet" + (setName.empty() ? std::string() : " SetName=\"" + setName + "\"") + ">" + body
                + "</CommandSet>\n");
    }
    std::filesystem::path WorkingCopy(const std::string& set) const
    {
        return env.home() / "Library" / "Preferences" / "Trelvo orbimenu Preferences" / set / "~temp";
    }
    // The user's own command file in the set's working copy.
    void WriteUserCommands(const std::string& set, const std::string& body)
    {
        model_test::WriteFile(WorkingCopy(set) / "~commands", "<CommandSet SetName=\"Mine\">" + body + "</CommandSet>\n");
    }
    trl::auto_retained<orbimenuMenuCmds> Palette(const char* name)
    {
        return trl::auto_retained<orbimenuMenuCmds>(orbimenuMenuCmds::GetCmdSet(PPx::CFString(name)));
    }
    bool Modified() const { return IsWindowModified(window); }

    trelvo::test::TempEnvironment env;
    std::filesystem::path resources;
    std::filesystem::path menus;
};

}
