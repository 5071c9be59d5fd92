// The import as a person makes it in the shown configuration window: File > Import…, the exported
// folder chosen, the sheet read as it shows its rows, its controls pressed where they are drawn,
// then Save; what the user's set folders hold afterwards.

#include "config/WorkingCopies.h"

#include "ModelFixture.h"
#include "import_fixture.h"
#include "shown_window_fixture.h"

#include <standin/nav.h>
#include <standin/toolkit.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using configtest::Find;
using importtest::Description;
using importtest::Menu;
using importtest::SubmenuIDs;
using importtest::Files;
using importtest::Write;

class ImportWindow : public configtest::ShownWindowTest {
protected:
    void SetUp() override
    {
        ConfigWindowTest::SetUp();
        model_test::WriteFile(app / "Contents/Resources/menus/Finder/Files", "<Menu><MenuItem>a</MenuItem></Menu>\n");
        exported = env.root() / "Menus.omexport";
    }
    void TearDown() override
    {
        if (view)
            Close();
        standin::toolkit::ClearMenuBar();
        ConfigWindowTest::TearDown();
    }
    void Open() { ShowConfigWindow(true); }
    void Close()
    {
        DeleteConfigView(view);
        DisposeWindow(window);
        view = nullptr;
        standin::toolkit::ClearMenuBar();
    }
    // File > Export…, saved as the exported folder.
    void Export()
    {
        configtest::PickFromMenuBar('svas');
        standin::nav::Reply reply;
        reply.action = kNavUserActionSaveAs;
        reply.selection = { exported.parent_path().string() };
        reply.saveName = exported.filename().string();
        EXPECT_TRUE(standin::nav::AnswerDialog(window, reply));
        standin::events::RunUntilIdle();
    }
    // File > Import…, the exported folder chosen: the sheet in front of the window.
    WindowRef ShowImportSheet()
    {
        configtest::PickFromMenuBar('open');
        standin::nav::Reply reply;
        reply.action = kNavUserActionOpen;
        reply.selection = { exported.string() };
        EXPECT_TRUE(standin::nav::AnswerDialog(window, reply));
        standin::events::RunUntilIdle();
        WindowRef sheet = FrontWindow();
        EXPECT_NE(sheet, window);
        EXPECT_TRUE(Find(sheet, 'ok  ', 0)) << "no import sheet";
        return sheet;
    }
    // The sheet's menu rows as it shows them: description, then the name shown.
    std::map<std::string, std::string> ShownNames(WindowRef sheet)
    {
        std::map<std::string, std::string> shown;
        for (const standin::toolkit::BrowserRow& row : standin::toolkit::BrowserRows(Find(sheet, 'DB  ', 0)))
            if (row.depth > 0 && row.cells.size() >= 2)
                shown[row.cells[1]] = row.cells[0];
        return shown;
    }
    void Press(WindowRef where, OSType control)
    {
        configtest::PressAtWindowPoint(where, Centre(Find(where, control, 0)));
        standin::events::RunUntilIdle();
    }
    // The row of the offered menu in the sheet's list.
    ImportMenu* OfferedRow(WindowRef sheet, const std::string& name)
    {
        DBx::DataBrowser* list = DBx::DataBrowser::Instance(Find(sheet, 'DB  ', 0));
        for (DataBrowserTableViewRowIndex index = 0; list && (*list)[index]; ++index) {
            auto* menu = dynamic_cast<ImportMenu*>((*list)[index]);
            if (menu && standin::cf::ToUtf8(menu->Name().Get()) == name)
                return menu;
        }
        ADD_FAILURE() << "no row " << name;
        return nullptr;
    }
    // The sheet's Import pressed, and the caution's OK when "Replace my menus" is on; then Save.
    void ImportAndSave(WindowRef sheet, bool replace)
    {
        Press(sheet, 'ok  ');
        if (replace) {
            ASSERT_TRUE(standin::toolkit::PressSheetButton(sheet, kHICommandOK));
        }
        standin::events::RunUntilIdle();
        EXPECT_NE(FrontWindow(), sheet) << "the sheet stayed";
        PressAt(Centre('save', 0));
        EXPECT_FALSE(IsWindowModified(window));
    }
    fs::path exported;
};

// The set holds "Photo"; the offer, exported after an earlier import, holds "Photo" and "Photo [1]",
// which "Album" opens, and a fan-out: "Top" opens eight menus, each of which opens all eight of the
// next level, three levels deep, whose menus open "Big" in every slot. The sheet shows a name of its
// own for every row, the import writes each offered file once under the name its row showed, and
// after Save every offered menu is in the set, "Album" opening the offered "Photo [1]".
TEST_F(ImportWindow, EveryOfferedMenuComesOnceUnderTheNameItsRowShows)
{
    const fs::path set = Settings() / "Notepad.app";
    Write(set, { { "Photo", Menu("mine") } });
    Files offered = importtest::FanOut();
    offered.insert({ { "Photo", Menu("photo") }, { "Photo [1]", Menu("photo 1") }, { "Album", Menu("album", { "Photo [1]" }) } });
    Write(exported / "Notepad.app", offered);
    Open();

    WindowRef sheet = ShowImportSheet();
    const std::map<std::string, std::string> shown = ShownNames(sheet);
    ASSERT_EQ(shown.size(), offered.size());
    EXPECT_EQ(shown.at("photo"), "Photo [2]");
    EXPECT_EQ(shown.at("photo 1"), "Photo [1]");
    EXPECT_EQ(shown.at("album"), "Album");
    Press(sheet, 'ok  ');
    EXPECT_NE(FrontWindow(), sheet) << "the sheet stayed";
    EXPECT_TRUE(IsWindowModified(window));
    PressAt(Centre('save', 0));
    EXPECT_FALSE(IsWindowModified(window));

    const Files files = importtest::Contents(set);
    EXPECT_EQ(files.at("Photo"), Menu("mine"));
    for (const auto& [description, target] : shown)
        EXPECT_EQ(Description(set / target), description) << target;
    // Each offered file once, beside the user's menu and what the set keeps besides its menus.
    std::size_t menus = 0;
    for (const auto& [file, text] : files)
        menus += file.rfind('~', 0) == 0 ? 0 : 1;
    EXPECT_EQ(menus, offered.size() + 1);
    EXPECT_EQ(SubmenuIDs(set / "Album"), std::vector<std::string> { "Photo [1]" });
    EXPECT_EQ(SubmenuIDs(set / "L3-7"), std::vector<std::string>(8, "Big"));
}

// The set holds "Archive", too large for the working copy, left in place. The offer's "Photos" is
// damaged at its end, so it is read only in part; it opens "Archive" and "Album", both offered.
// Imported with "Replace my menus" on and saved: the offered "Archive" comes as "Archive [1]", and
// "Photos", whose reference to "Archive" cannot be rewritten, does not come: nothing leads to the
// user's file.
TEST_F(ImportWindow, AMenuReadOnlyInPartNeverOpensTheUsersFile)
{
    const fs::path set = Settings() / "Notepad.app";
    Write(set, { { "Notes", Menu("notes") } });
    std::ofstream(set / "Archive").close();
    fs::resize_file(set / "Archive", kMostWorkingCopyFileBytes + 1);
    Write(exported / "Notepad.app",
        { { "Photos", "<Menu><Description>photos</Description><MenuItem SubmenuID=\"Archive\">a</MenuItem>"
                      "<MenuItem SubmenuID=\"Album\">b</MenuItem><MenuItem SubmenuID=" },
            { "Archive", Menu("theirs") }, { "Album", Menu("album") } });
    testing::internal::CaptureStderr();
    Open();
    WindowRef sheet = ShowImportSheet();
    Press(sheet, 'rAll');
    EXPECT_EQ(ShownNames(sheet).at("theirs"), "Archive [1]");
    Press(sheet, 'ok  ');
    // The caution: its OK imports.
    ASSERT_TRUE(standin::toolkit::PressSheetButton(sheet, kHICommandOK));
    standin::events::RunUntilIdle();
    PressAt(Centre('save', 0));
    const std::string said = testing::internal::GetCapturedStderr();

    EXPECT_NE(said.find("Photos was not imported: it could be read only in part"), std::string::npos) << said;
    const Files files = importtest::Contents(set);
    EXPECT_EQ(files.count("Photos"), 0u);
    EXPECT_EQ(Description(set / "Archive [1]"), "theirs");
    EXPECT_EQ(Description(set / "Album"), "album");
    EXPECT_EQ(fs::file_size(set / "Archive"), kMostWorkingCopyFileBytes + 1);
    for (const auto& [name, text] : files) {
        if (name == "Archive")
            continue;
        for (const std::string& id : SubmenuIDs(set / name))
            EXPECT_NE(id, "Archive") << name << " opens the user's file";
    }
}


// Every name the import gives can be saved. The set holds menus of 236 and 239 bytes; the offer holds
// menus of the same names, "Ref", which opens both, and menus the set lacks of 240 and 255 letters
// and of 239 characters in 240 bytes. The sheet shows the numbered names cut before their number,
// and the others cut, at a character's end, to 239 bytes at most; the import writes each under the
// name its row showed, "Ref" opening the offered menus, and Save writes them all.
TEST_F(ImportWindow, EveryNameTheImportGivesCanBeSaved)
{
    const fs::path set = Settings() / "Notepad.app";
    const std::string accent = "\xC3\xA9";
    const std::string a(236, 'a'), b(239, 'b');
    Write(set, { { a, Menu("mine a") }, { b, Menu("mine b") } });
    Write(exported / "Notepad.app",
        { { a, Menu("theirs a") }, { b, Menu("theirs b") }, { "Ref", Menu("ref", { a, b }) },
            { std::string(240, 'c'), Menu("c") }, { std::string(255, 'd'), Menu("d") },
            { accent + std::string(238, 'e'), Menu("e") } });
    Open();

    testing::internal::CaptureStderr();
    WindowRef sheet = ShowImportSheet();
    const std::map<std::string, std::string> shown = ShownNames(sheet);
    const std::map<std::string, std::string> expected { { "theirs a", std::string(235, 'a') + " [1]" },
        { "theirs b", std::string(235, 'b') + " [1]" }, { "ref", "Ref" }, { "c", std::string(239, 'c') },
        { "d", std::string(239, 'd') }, { "e", accent + std::string(237, 'e') } };
    EXPECT_EQ(shown, expected);
    Press(sheet, 'ok  ');
    PressAt(Centre('save', 0));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find("could not"), std::string::npos) << said;
    EXPECT_FALSE(IsWindowModified(window)) << "the save was not whole";

    EXPECT_EQ(Description(set / a), "mine a");
    EXPECT_EQ(Description(set / b), "mine b");
    for (const auto& [description, target] : shown)
        EXPECT_EQ(Description(set / target), description) << target;
    EXPECT_EQ(SubmenuIDs(set / "Ref"), (std::vector<std::string> { expected.at("theirs a"), expected.at("theirs b") }));
}

}

namespace {

// How the imported set meets the user's: beside the user's "Mine" (command-M, key code 46), with its
// hot-key file or without one; into a set without menus; or with "Replace my menus" on.
enum class Into { BesideWithHotKeys, BesideWithoutHotKeys, Empty, Replacing };
// How the offered B (command-B, key code 11) does not come: unchecked, or its file gone between the
// sheet and Import.
enum class Missed { Unchecked, Gone };

struct ImportPath {
    Into into;
    Missed missed;
};

const char* IntoName(Into into)
{
    switch (into) {
    case Into::BesideWithHotKeys: return "BesideWithHotKeys";
    case Into::BesideWithoutHotKeys: return "BesideWithoutHotKeys";
    case Into::Empty: return "Empty";
    case Into::Replacing: return "Replacing";
    }
    return "";
}

void PrintTo(Into into, std::ostream* out) { *out << IntoName(into); }

void PrintTo(const ImportPath& c, std::ostream* out)
{
    *out << IntoName(c.into) << (c.missed == Missed::Unchecked ? " unchecked" : " gone");
}

class ImportHotKeys : public ImportWindow, public ::testing::WithParamInterface<ImportPath> {};

// The offer holds A (command-A, key code 0) and B, and a record of a menu it does not hold. After the
// import and Save, the set's hot keys name exactly its menus, each with the key and key code it had.
TEST_P(ImportHotKeys, OnlyTheMenusThatCameBringTheirHotKeys)
{
    const ImportPath c = GetParam();
    const fs::path set = Settings() / "Notepad.app";
    fs::create_directories(set);
    if (c.into != Into::Empty)
        Write(set, { { "Mine", Menu("mine") } });
    if (c.into == Into::BesideWithHotKeys || c.into == Into::Replacing)
        Write(set, { { "~hotkeys", importtest::HotKeys({ importtest::HotKey("Mine", "M", "command", "46") }) } });
    Write(exported / "Notepad.app",
        { { "A", Menu("a") }, { "B", Menu("b") },
            { "~hotkeys",
                importtest::HotKeys({ importtest::HotKey("A", "A", "command", "0"), importtest::HotKey("B", "B", "command", "11"),
                    importtest::HotKey("Ghost", "G", "command", "5") }) } });
    Open();

    WindowRef sheet = ShowImportSheet();
    const bool replace = c.into == Into::Replacing;
    if (replace)
        Press(sheet, 'rAll');
    ImportMenu* b = OfferedRow(sheet, "B");
    ASSERT_TRUE(b);
    if (c.missed == Missed::Unchecked) {
        configtest::PressAtWindowPoint(sheet,
            configtest::CellPointInWindow(Find(sheet, 'DB  ', 0), DBx::DataBrowser::IDOf(b), kImportCheckColumn, 5));
        ASSERT_FALSE(b->IsChecked()) << "the box was not pressed";
    } else {
        fs::remove(exported / "Notepad.app" / "B");
    }
    ImportAndSave(sheet, replace);

    EXPECT_EQ(Description(set / "A"), "a");
    EXPECT_FALSE(fs::exists(set / "B"));
    std::vector<std::string> expected { "A:A:0" };
    if (c.into == Into::BesideWithHotKeys)
        expected.push_back("Mine:M:46");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(importtest::SortedHotKeyRecords(set / "~hotkeys"), expected);
}

std::vector<ImportPath> AllImportPaths()
{
    std::vector<ImportPath> cases;
    for (Into into : { Into::BesideWithHotKeys, Into::BesideWithoutHotKeys, Into::Empty, Into::Replacing })
        for (Missed missed : { Missed::Unchecked, Missed::Gone })
            cases.push_back({ into, missed });
    return cases;
}

INSTANTIATE_TEST_SUITE_P(PathsAndMisses, ImportHotKeys, ::testing::ValuesIn(AllImportPaths()),
    [](const ::testing::TestParamInfo<ImportPath>& info) {
        return std::string(IntoName(info.param.into)) + (info.param.missed == Missed::Unchecked ? "_Unchecked" : "_Gone");
    });

// The Finder set holds the user's "Theirs" (command-T, key code 17) and gives its shipped "Files"
// command-F (key code 3) and "Archive", too large for the working copy and left in place, command-H
// (key code 4); File > Export… carries the three keys. The set is then one never changed here (its
// folder gone), or holds the user's "Mine" (command-M, key code 46) instead of Theirs, beside Files
// and Archive and their keys. The export imported into it and saved, every menu the set holds keeps
// the key the export carried, key code included, and no record names a menu it does not hold.
class ExportedHotKeys : public ImportWindow, public ::testing::WithParamInterface<Into> {};

TEST_P(ExportedHotKeys, EveryMenuTheSetHoldsKeepsTheKeyTheExportCarried)
{
    const Into into = GetParam();
    const fs::path set = Settings() / "Finder";
    const std::string files = importtest::HotKey("Files", "F", "command", "3");
    const std::string archive = importtest::HotKey("Archive", "H", "command", "4");
    const std::string theirs = importtest::HotKey("Theirs", "T", "command", "17");
    Write(set, { { "Theirs", Menu("theirs") }, { "~hotkeys", importtest::HotKeys({ files, archive, theirs }) } });
    // Sparse: no disk is spent.
    std::ofstream(set / "Archive").close();
    fs::resize_file(set / "Archive", kMostWorkingCopyFileBytes + 1);
    Open();
    Export();
    ASSERT_EQ(importtest::SortedHotKeyRecords(exported / "Finder" / "~hotkeys"),
        (std::vector<std::string> { "Archive:H:4", "Files:F:3", "Theirs:T:17" }));
    Close();

    if (into == Into::Empty) {
        fs::remove_all(set);
    } else {
        fs::remove(set / "Theirs");
        const std::string mine = importtest::HotKey("Mine", "M", "command", "46");
        Write(set, { { "Mine", Menu("mine") }, { "~hotkeys", importtest::HotKeys({ files, archive, mine }) } });
    }
    Open();
    WindowRef sheet = ShowImportSheet();
    const bool replace = into == Into::Replacing;
    if (replace)
        Press(sheet, 'rAll');
    ImportAndSave(sheet, replace);

    EXPECT_EQ(Description(set / "Theirs"), "theirs");
    EXPECT_EQ(fs::exists(set / "Mine"), into == Into::BesideWithHotKeys);
    std::vector<std::string> expected { "Files:F:3", "Theirs:T:17" };
    if (into != Into::Empty) {
        EXPECT_EQ(fs::file_size(set / "Archive"), kMostWorkingCopyFileBytes + 1);
        expected.push_back("Archive:H:4");
    }
    if (into == Into::BesideWithHotKeys)
        expected.push_back("Mine:M:46");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(importtest::SortedHotKeyRecords(set / "~hotkeys"), expected);
}

INSTANTIATE_TEST_SUITE_P(NeverChangedReplacedOrBeside, ExportedHotKeys,
    ::testing::Values(Into::Empty, Into::Replacing, Into::BesideWithHotKeys),
    [](const ::testing::TestParamInfo<Into>& info) { return std::string(IntoName(info.param)); });

// The set folder "Notepad.app" is put back by hand while the window is open, with the user's "Photo"
// (command-P, key code 35) and no working copy yet. The offer holds "Photo" and "Other" (command-P):
// the sheet shows the offered Photo under the name the import gives it, "Photo [1]", and Other's
// command-P struck through; after the import and Save, command-P is Photo's alone.
TEST_F(ImportWindow, ASetFolderWithoutAWorkingCopyShowsWhatTheImportWrites)
{
    Open();
    const fs::path set = Settings() / "Notepad.app";
    Write(set, { { "Photo", Menu("mine") },
                   { "~hotkeys", importtest::HotKeys({ importtest::HotKey("Photo", "P", "command", "35") }) } });
    Write(exported / "Notepad.app",
        { { "Photo", Menu("theirs") }, { "Other", Menu("other") },
            { "~hotkeys", importtest::HotKeys({ importtest::HotKey("Other", "P", "command", "35") }) } });

    WindowRef sheet = ShowImportSheet();
    const std::map<std::string, std::string> shown = ShownNames(sheet);
    EXPECT_EQ(shown.at("theirs"), "Photo [1]");
    EXPECT_EQ(shown.at("other"), "Other");
    ImportMenu* other = OfferedRow(sheet, "Other");
    ASSERT_TRUE(other);
    EXPECT_TRUE(other->Clashes()) << "Other's command-P is not struck through";
    ImportAndSave(sheet, false);

    EXPECT_EQ(Description(set / "Photo"), "mine");
    EXPECT_EQ(Description(set / "Photo [1]"), "theirs");
    EXPECT_EQ(Description(set / "Other"), "other");
    EXPECT_EQ(importtest::SortedHotKeyRecords(set / "~hotkeys"), (std::vector<std::string> { "Photo [1]::", "Photo:P:35" }));
}

}
