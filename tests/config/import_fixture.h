#pragma once
// Offered menu-set folders on disk, a list holding their import rows as the sheet lists them, and
// the user's working copies in a temporary HOME.

#include "ModelFixture.h"
#include "browser_fixture.h"

#include "config/ImportRows.h"
#include "generated/HotKeys.h"
#include "generated/MenuXML.h"
#include "menus/XMLLoadSave.h"
#include "menus/seams/Text.h"

#include <standin/toolkit.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace importtest {

namespace fs = std::filesystem;
using model_test::ReadFile;
using model_test::WriteFile;

inline std::string Menu(const std::string& description, const std::vector<std::string>& submenus = {})
{
    std::string text = "<Menu><Description>" + description + "</Description>";
    for (const std::string& submenu : submenus)
        text += "<MenuItem SubmenuID=\"" + submenu + "\">item</MenuItem>";
    return text + "</Menu>\n";
}

inline std::string HotKey(const std::string& menu, const std::string& key, const std::string& modifier = "command",
    const std::string& virtualKey = "")
{
    return "<HotKey><Menu>" + menu + "</Menu><Key>" + key + "</Key><Device>keyboard</Device><Modifier>" + modifier
        + "</Modifier>" + (virtualKey.empty() ? "" : "<VirtualKey>" + virtualKey + "</VirtualKey>") + "</HotKey>";
}

inline std::string HotKeys(const std::vector<std::string>& records)
{
    std::string text = "<HotKeys>";
    for (const std::string& record : records)
        text += record;
    return text + "</HotKeys>\n";
}

// Each record of a hot-key file as its menu, key and key code ("Menu:Key:VirtualKey"), sorted.
inline std::vector<std::string> SortedHotKeyRecords(const fs::path& file)
{
    std::vector<std::string> records;
    std::unique_ptr<HotKeys::c_HotKeys> table(qvx::LoadXML<HotKeys::c_HotKeys>(file.string()));
    for (std::size_t i = 0; table && i < table->size_HotKey(); ++i) {
        const HotKeys::c_HotKeyType& record = table->get_HotKey(i);
        records.push_back(orbimenu::ToUtf8(record.get_Menu()) + ":" + orbimenu::ToUtf8(record.get_Key()) + ":"
            + orbimenu::ToUtf8(record.get_VirtualKey()));
    }
    std::sort(records.begin(), records.end());
    return records;
}

// File names and contents.
using Files = std::map<std::string, std::string>;

inline void Write(const fs::path& folder, const Files& files)
{
    for (const auto& [name, text] : files)
        WriteFile(folder / name, text);
}

// Submenus named over and over: "Top" names eight menus; each menu of three levels of eight ("L1-0"
// to "L3-7") names all eight menus of the next level; each menu of the last names "Big", of more
// than 64 KB, in all its eight slots.
inline Files FanOut()
{
    const auto menu = [](int level, int n) { return "L" + std::to_string(level) + "-" + std::to_string(n); };
    const auto level = [&](int number) {
        std::vector<std::string> names;
        for (int n = 0; n < 8; ++n)
            names.push_back(number > 3 ? "Big" : menu(number, n));
        return names;
    };
    Files offered { { "Top", Menu("top", level(1)) }, { "Big", Menu("big " + std::string(64 * 1024, 'b')) } };
    for (int number = 1; number <= 3; ++number)
        for (int n = 0; n < 8; ++n)
            offered[menu(number, n)] = Menu(menu(number, n), level(number + 1));
    return offered;
}

// Names and contents of the plain files and links of a folder; folders as "name/".
inline Files Contents(const fs::path& folder)
{
    Files found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename();
        if (entry.is_symlink())
            found[name] = "-> " + fs::read_symlink(entry.path()).string();
        else if (entry.is_directory())
            found[name + "/"] = "";
        else
            found[name] = ReadFile(entry.path());
    }
    return found;
}

// The same without the hot-key file: what the menus left there.
inline Files ContentsButHotKeys(const fs::path& folder)
{
    Files found = Contents(folder);
    found.erase("~hotkeys");
    return found;
}

// The menu file's description, "(none)" when it has none or cannot be read.
inline std::string Description(const fs::path& file)
{
    std::unique_ptr<MenuXML::c_Menu> menu(qvx::LoadXML<MenuXML::c_Menu>(file.string()));
    return menu && menu->isset_Description() ? orbimenu::ToUtf8(menu->get_Description()) : "(none)";
}

// The submenu each item of the menu file names, "" for an item naming none.
inline std::vector<std::string> SubmenuIDs(const fs::path& file)
{
    std::vector<std::string> ids;
    std::unique_ptr<MenuXML::c_Menu> menu(qvx::LoadXML<MenuXML::c_Menu>(file.string()));
    for (std::size_t i = 0; menu && i < menu->size_MenuItem(); ++i)
        ids.push_back(orbimenu::ToUtf8(menu->get_MenuItem(i).get_SubmenuID()));
    return ids;
}

class ImportFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ImportMenu::replaceOrbimenus = false;
        const fs::path resources = menus_test::MakeCurrentBundle(env.root() / "Trelvo orbimenu.bundle");
        fs::copy(fs::path(CORE_RESOURCES) / "English.lproj", resources / "English.lproj", fs::copy_options::recursive);
        for (const char* file : { "CorvantImport.nib", "~settings" })
            fs::copy(fs::path(CORE_RESOURCES) / file, resources / file);
        offer = env.root() / "offer.menusets";
        fs::create_directories(offer);
        MakeList();
    }
    void TearDown() override
    {
        DropList();
        ImportMenu::replaceOrbimenus = false;
    }
    // A new window and list, the rows of the old ones gone.
    void ResetList()
    {
        DropList();
        MakeList();
    }
    void MakeList()
    {
        const Rect bounds { 0, 0, 400, 700 };
        CreateNewWindow(kDocumentWindowClass, kWindowCompositingAttribute, &bounds, &window);
        ControlRef root = nullptr;
        GetRootControl(window, &root);
        browser = std::make_unique<DBx::DataBrowser>(root, Rect { 0, 0, 400, 700 }, kDataBrowserListView, true, true);
        for (DataBrowserPropertyID column : { kImportNameColumn, kImportDescriptionColumn, kImportHotKeyColumn,
                 kImportCheckColumn }) {
            DataBrowserListViewColumnDesc desc {};
            desc.propertyDesc = { column, kDataBrowserCustomType, 0 };
            desc.headerBtnDesc.minimumWidth = 40;
            desc.headerBtnDesc.maximumWidth = 600;
            AddDataBrowserListViewColumn(browser->GetControl(), &desc, kDataBrowserListViewAppendColumn);
            SetDataBrowserTableViewNamedColumnWidth(browser->GetControl(), column, column == kImportCheckColumn ? 20 : 0);
        }
    }
    void DropList()
    {
        sets.clear();
        if (browser)
            browser->RemoveItems(0, nullptr, nullptr, kDataBrowserItemNoProperty);
        browser.reset();
        if (window)
            DisposeWindow(window);
        window = nullptr;
    }

    fs::path Offered(const std::string& set) const { return offer / set; }
    fs::path Working(const std::string& set) const
    {
        return env.home() / "Library" / "Preferences" / "Trelvo orbimenu Preferences" / set / "~temp";
    }
    // Lists the set as the sheet does: at the root, opened, its box brought up to date.
    ImportSet* List(const std::string& set, CFStringRef displayName = nullptr)
    {
        FSRef ref {};
        EXPECT_EQ(standin::files::MakeRef(Offered(set).string(), ref), noErr);
        PPx::AutoRetained<ImportSet> row(new ImportSet(&ref, displayName, *browser));
        DBx::DataBrowser::Item* item[] = { row.Get() };
        browser->AddItems(1, item, nullptr, kDataBrowserItemNoProperty);
        browser->Open(row.Get(), true);
        row->Update(*browser);
        sets.push_back(row);
        return row.Get();
    }
    // What the sheet's import does: every root row in turn; whether anything was imported.
    bool ImportAll()
    {
        UInt32 imported = 0;
        browser->ForEachItem(nullptr, false, kDataBrowserItemAnyState, &ImportSet::Import, &imported);
        return imported != 0;
    }
    ImportMenu* MenuNamed(ImportSet* set, const std::string& name)
    {
        for (const auto& menu : set->Menus())
            if (standin::cf::ToUtf8(menu->Name().Get()) == name)
                return menu.Get();
        ADD_FAILURE() << "no menu " << name;
        return nullptr;
    }

    trelvo::test::TempEnvironment env;
    WindowRef window = nullptr;
    std::unique_ptr<DBx::DataBrowser> browser;
    fs::path offer;
    std::vector<PPx::AutoRetained<ImportSet>> sets;
};

}
