// Text typed in a list's cell editor and not ended with Return, then a command of the menu bar that
// saves, exports, writes the summary or imports, the saved sets' news that lists the set afresh, or
// the window's close question: the text reaches its row first and goes on to the disk. A menu name
// refused with a message (taken, or too long for a file name) stops the command and stays typed; the
// saved sets' news is read all the same, and undoes no hot key of a menu the window holds.

#include "config/orbimenuConfigPane.h"
#include "config/orbimenuItemMac.h"
#include "config/OrbimenuSummary.h"

#include "ModelFixture.h"
#include "import_fixture.h"
#include "shown_window_fixture.h"

#include <standin/ae.h>
#include <standin/input_routing.h>
#include <standin/loop.h>
#include <standin/nav.h>
#include <standin/process/registry.h>
#include <standin/toolkit.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

namespace fs = std::filesystem;
using DBx::DataBrowser;
using configtest::Find;
using configtest::NameOf;

// Gear menu item, from the nib.
constexpr MenuItemIndex kGearEdit = 3;

std::string Contents(const fs::path& file)
{
    return fs::exists(file) ? model_test::ReadFile(file) : std::string();
}

// A window with its menu bar on the second of two shipped sets, "Safari", where the user keeps the
// menus "Keep" (hot key K) and "Other" and Safari has the command "Copy".
class OpenCellEditWindow : public configtest::ShownWindowTest {
protected:
    void SetUp() override
    {
        ConfigWindowTest::SetUp();
        const fs::path menus = app / "Contents/Resources/menus";
        for (const char* set : { "Finder", "Safari" })
            model_test::WriteFile(menus / set / "Files", "<Menu><MenuItem>a</MenuItem></Menu>\n");
        model_test::WriteFile(menus / "Safari" / "~commands",
            "<CommandSet SetName=\"All\"><CommandSet SetName=\"Everywhere\">" + model_test::Command("all.copy", "Copy")
                + "</CommandSet></CommandSet>\n");
        for (const char* menu : { "Keep", "Other" })
            model_test::WriteFile(Set() / menu,
                std::string("<Menu><Name>") + menu + "</Name><MenuItem>all.copy</MenuItem></Menu>\n");
        WriteHotKeys({ { "Keep", "K" } });
        standin::nav::ForgetDialogs();
        ShowConfigWindow(true);
        ASSERT_NE(view, nullptr);
        ChooseSet(2);
        ASSERT_EQ(NameOf(DataBrowser::RowOf(Menus().Target())), "Safari");
    }
    void TearDown() override
    {
        standin::toolkit::ClearMouseSteps();
        if (IsValidWindowPtr(window)) {
            DeleteConfigView(view);
            DisposeWindow(window);
        }
        standin::toolkit::ClearMenuBar();
        ConfigWindowTest::TearDown();
    }
    fs::path Set() const { return Settings() / "Safari"; }
    // The set's saved hot keys, each a menu's name and a letter typed with command, as another program
    // of the user saves them.
    void WriteHotKeys(const std::vector<std::pair<std::string, std::string>>& keys) const
    {
        std::string records;
        for (const auto& [menu, key] : keys)
            records += "<HotKey><Menu>" + menu + "</Menu><Key>" + key
                + "</Key><Device>keyboard</Device><Modifier>command</Modifier><VirtualKey>"
                + (key == "K" ? "40" : "31") + "</VirtualKey></HotKey>";
        model_test::WriteFile(Set() / "~hotkeys", "<HotKeys TargetApp=\"Safari\">" + records + "</HotKeys>\n");
    }
    // The key of the menu's record in the set's saved hot keys; "(none)" without a record.
    std::string SavedHotKey(const std::string& menu) const
    {
        const std::string text = Contents(Set() / "~hotkeys");
        const std::size_t name = text.find("<Menu>" + menu + "</Menu>");
        if (name == std::string::npos)
            return "(none)";
        const std::size_t start = text.rfind("<HotKey>", name), end = text.find("</HotKey>", name);
        if (start == std::string::npos || end == std::string::npos)
            return "(none)";
        const std::string record = text.substr(start, end - start);
        const std::size_t key = record.find("<Key>");
        return key == std::string::npos ? "" : record.substr(key + 5, record.find("</Key>") - key - 5);
    }
    DataBrowser& Menus() const { return *pane->List(orbimenuConfigPane::kMenuList); }
    // The saved sets' news from another process of the user, '3DCM'/'3dUP'; the loop runs until `done`.
    void SendMenuSetsChanged(const std::function<bool()>& done)
    {
        const auto registration = standin::RegisterProcess("Trelvo orbimenu", 'Corv', "");
        configtest::SendMenuSetsChangedToSelf(done);
    }
    DataBrowser& Commands() const { return *pane->List(orbimenuConfigPane::kCommandList); }

    // Two clicks at the point as the mouse reports them: a press of one click, then of two.
    void DoubleClickAt(HIPoint point)
    {
        Rect bounds {};
        GetWindowBounds(window, kWindowGlobalPortRgn, &bounds);
        const Point where { SInt16(bounds.top + point.y), SInt16(bounds.left + point.x) };
        for (const UInt32 clicks : { 1u, 2u })
            for (const EventKind kind : { EventKind(kEventMouseDown), EventKind(kEventMouseUp) })
                ASSERT_EQ(standin::events::PostUserInput(standin::events::MouseInput { kind, where, 0, 1, clicks }), noErr);
        standin::events::RunUntilIdle();
    }
    // The text in the list's open cell editor; nothing when none is open.
    std::optional<std::string> EditorText(DataBrowser& list) const
    {
        CFStringRef text = nullptr;
        if (CopyDataBrowserEditText(list.GetControl(), &text) != noErr)
            return std::nullopt;
        const std::string utf8 = standin::cf::ToUtf8(text);
        CFRelease(text);
        return utf8;
    }
};

// The cell editors a person opens, each left open with text typed.
enum class Edit { Name, Description, ShortName, NameAfterPlus };
// What reads the window's edits.
enum class Route { Save, Export, Summary, ImportCancelled, MenuSetsChanged, Close };
constexpr Route kRoutes[] = { Route::Save, Route::Export, Route::Summary, Route::ImportCancelled,
    Route::MenuSetsChanged, Route::Close };

struct OpenEdit {
    Route route;
    Edit edit;
};

const char* RouteName(Route route)
{
    switch (route) {
    case Route::Save: return "Save";
    case Route::Export: return "Export";
    case Route::Summary: return "Summary";
    case Route::ImportCancelled: return "ImportCancelled";
    case Route::MenuSetsChanged: return "MenuSetsChanged";
    case Route::Close: return "Close";
    }
    return "";
}

const char* EditName(Edit edit)
{
    switch (edit) {
    case Edit::Name: return "Name";
    case Edit::Description: return "Description";
    case Edit::ShortName: return "ShortName";
    case Edit::NameAfterPlus: return "NameAfterPlus";
    }
    return "";
}

void PrintTo(const OpenEdit& c, std::ostream* out) { *out << RouteName(c.route) << " " << EditName(c.edit); }

class OpenCellEdit : public OpenCellEditWindow, public ::testing::WithParamInterface<OpenEdit> {
protected:
    // Opens the editor as a person does and types without Return.
    void TypeIntoOpenEditor(Edit edit)
    {
        switch (edit) {
        case Edit::Name:
            PressAt(CellPoint(Menus(), RowNamed(Menus(), "Keep"), kIconAndNameColumn, 30));
            PickFromGear(kGearEdit);
            configtest::TypeKeys("Pending");
            ASSERT_EQ(EditorText(Menus()), "Pending");
            break;
        case Edit::Description:
            PressAt(CellPoint(Menus(), RowNamed(Menus(), "Keep"), kIconAndNameColumn, 30));
            DoubleClickAt(CellPoint(Menus(), RowNamed(Menus(), "Keep"), 'text', 20));
            configtest::TypeKeys("pending words");
            ASSERT_EQ(EditorText(Menus()), "pending words");
            break;
        case Edit::ShortName: {
            DataBrowser::Item* set = RowNamed(Commands(), "Everywhere");
            ASSERT_TRUE(set);
            if (!RowNamed(Commands(), "Copy"))
                PressAt(CellPoint(Commands(), set, kIconAndNameColumn, 20));
            DataBrowser::Item* copy = RowNamed(Commands(), "Copy");
            ASSERT_TRUE(copy);
            PressAt(CellPoint(Commands(), copy, kIconAndNameColumn, 20));
            PressAt(CellPoint(Commands(), copy, 'edit', 10));
            configtest::TypeKeys("Cp");
            ASSERT_EQ(EditorText(Commands()), "Cp");
            break;
        }
        case Edit::NameAfterPlus:
            PressAt(Centre('Mod+', 0));
            configtest::TypeKeys("Foo");
            ASSERT_EQ(EditorText(Menus()), "Foo");
            break;
        }
    }
    // Where the route leaves the set's files; the summary's page for the summary.
    fs::path Follow(Route route)
    {
        standin::nav::Reply reply;
        switch (route) {
        case Route::Save:
            configtest::PickFromMenuBar('save');
            EXPECT_FALSE(IsWindowModified(window));
            return Set();
        case Route::Export:
            configtest::PickFromMenuBar('svas');
            reply.action = kNavUserActionSaveAs;
            reply.selection = { env.root().string() };
            reply.saveName = "Out.omexport";
            EXPECT_TRUE(standin::nav::AnswerDialog(window, reply));
            return env.root() / "Out.omexport" / "Safari";
        case Route::Summary:
            configtest::PickFromMenuBar('SumT');
            reply.action = kNavUserActionSaveAs;
            reply.selection = { env.root().string() };
            reply.saveName = "Menus.html";
            EXPECT_TRUE(standin::nav::AnswerDialog(window, reply));
            return env.root() / "Menus.html";
        case Route::ImportCancelled:
            configtest::PickFromMenuBar('open');
            EXPECT_TRUE(standin::nav::AnswerDialog(window, reply));
            standin::events::RunUntilIdle();
            EXPECT_TRUE(IsWindowModified(window)) << "the typed text is an unsaved change";
            return Set() / "~temp";
        case Route::MenuSetsChanged:
            // Answered once the lists are made again: the editor is gone then.
            SendMenuSetsChanged([this] { return !EditorText(Menus()) && !EditorText(Commands()); });
            EXPECT_TRUE(IsWindowModified(window)) << "the typed text is an unsaved change";
            return Set() / "~temp";
        case Route::Close:
            EXPECT_EQ(ReadyToClose(view), 0);
            EXPECT_TRUE(standin::nav::AnswerSheet(window, kNavUserActionSaveChanges)) << "closing asked nothing";
            EXPECT_FALSE(IsValidWindowPtr(window));
            return Set();
        }
        return {};
    }
};

TEST_P(OpenCellEdit, TheTypedTextReachesTheDisk)
{
    const OpenEdit c = GetParam();
    TypeIntoOpenEditor(c.edit);
    if (HasFatalFailure())
        return;
    const fs::path where = Follow(c.route);
    if (c.route == Route::Summary) {
        const std::string page = Contents(where);
        fs::remove(standin::cf::ToUtf8(qvx::OrbimenuSummary::TemporaryPathFor(getuid()).UseRef()));
        ASSERT_FALSE(page.empty()) << "no summary";
        const char* typed = c.edit == Edit::Name ? "Pending" : c.edit == Edit::Description ? "pending words" : "Foo";
        EXPECT_NE(page.find(typed), std::string::npos) << page;
        return;
    }
    switch (c.edit) {
    case Edit::Name:
        EXPECT_TRUE(fs::exists(where / "Pending"));
        EXPECT_FALSE(fs::exists(where / "Keep"));
        break;
    case Edit::Description:
        EXPECT_NE(Contents(where / "Keep").find("pending words"), std::string::npos) << Contents(where / "Keep");
        break;
    case Edit::ShortName:
        EXPECT_NE(Contents(where / "~shortnames").find("Cp"), std::string::npos) << Contents(where / "~shortnames");
        break;
    case Edit::NameAfterPlus:
        EXPECT_TRUE(fs::exists(where / "Foo"));
        EXPECT_FALSE(fs::exists(where / "Untitled"));
        break;
    }
}

std::vector<OpenEdit> AllOpenEdits()
{
    std::vector<OpenEdit> cases;
    for (Route route : kRoutes)
        for (Edit edit : { Edit::Name, Edit::Description, Edit::ShortName, Edit::NameAfterPlus })
            // The summary shows no short names.
            if (route != Route::Summary || edit != Edit::ShortName)
                cases.push_back({ route, edit });
    return cases;
}

INSTANTIATE_TEST_SUITE_P(RoutesAndEditors, OpenCellEdit, ::testing::ValuesIn(AllOpenEdits()),
    [](const ::testing::TestParamInfo<OpenEdit>& info) {
        return std::string(RouteName(info.param.route)) + "_" + EditName(info.param.edit);
    });

// An edit the window holds of Keep (command-K, key code 40), its name typed over with "Pending" and
// left open or ended with Return, Keep deleted, or duplicated; then the saved sets' news, or none;
// then File > Save. The saved hot keys name exactly the menus the set holds, each once, with the key
// and key code it had: the news undoes none of the window's edits.
enum class Held { RenameTyped, RenameReturned, Delete, Duplicate };

struct HeldEdit {
    Held edit;
    bool news;
};

const char* HeldName(Held edit)
{
    switch (edit) {
    case Held::RenameTyped: return "RenameTyped";
    case Held::RenameReturned: return "RenameReturned";
    case Held::Delete: return "Delete";
    case Held::Duplicate: return "Duplicate";
    }
    return "";
}

void PrintTo(const HeldEdit& c, std::ostream* out) { *out << HeldName(c.edit) << (c.news ? " with news" : ""); }

// Gear menu items, from the nib.
constexpr MenuItemIndex kGearDuplicate = 2;
constexpr MenuItemIndex kGearDelete = 4;

class HotKeysThroughTheNews : public OpenCellEditWindow, public ::testing::WithParamInterface<HeldEdit> {
protected:
    void MakeEdit(Held edit)
    {
        PressAt(CellPoint(Menus(), RowNamed(Menus(), "Keep"), kIconAndNameColumn, 30));
        switch (edit) {
        case Held::RenameTyped:
        case Held::RenameReturned:
            PickFromGear(kGearEdit);
            configtest::TypeKeys(edit == Held::RenameTyped ? "Pending" : "Pending\r");
            break;
        case Held::Delete: PickFromGear(kGearDelete); break;
        case Held::Duplicate:
            PickFromGear(kGearDuplicate);
            configtest::TypeKeys("\r");
            break;
        }
    }
};

TEST_P(HotKeysThroughTheNews, TheSavedHotKeysNameEachMenuOfTheSetWithItsKey)
{
    const HeldEdit c = GetParam();
    MakeEdit(c.edit);
    if (HasFatalFailure())
        return;
    if (c.news) {
        SendMenuSetsChanged([this] { return !EditorText(Menus()); });
        EXPECT_TRUE(IsWindowModified(window)) << "the edit is still unsaved";
    }
    configtest::PickFromMenuBar('save');
    ASSERT_FALSE(IsWindowModified(window));

    // Besides the user's menus, the set holds the shipped "Files".
    std::vector<std::string> expected { "Files::", "Other::" };
    switch (c.edit) {
    case Held::RenameTyped:
    case Held::RenameReturned:
        EXPECT_TRUE(fs::exists(Set() / "Pending"));
        expected.push_back("Pending:K:40");
        break;
    case Held::Delete: break;
    case Held::Duplicate: expected.insert(expected.end(), { "Keep copy::", "Keep:K:40" }); break;
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(importtest::SortedHotKeyRecords(Set() / "~hotkeys"), expected);
}

std::vector<HeldEdit> AllHeldEdits()
{
    std::vector<HeldEdit> cases;
    for (bool news : { false, true })
        for (Held edit : { Held::RenameTyped, Held::RenameReturned, Held::Delete, Held::Duplicate })
            cases.push_back({ edit, news });
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EditsAndNews, HotKeysThroughTheNews, ::testing::ValuesIn(AllHeldEdits()),
    [](const ::testing::TestParamInfo<HeldEdit>& info) {
        return std::string(HeldName(info.param.edit)) + (info.param.news ? "_News" : "_NoNews");
    });

// Names the rename refuses with a message, typed into a name cell and left open: Keep's typed over
// with Other's; Keep's, or a new menu's right after "+", typed over with a name too long: 300
// letters, which no file name holds, or 240 or 255 letters, or 239 characters in 240 bytes, which a
// file name holds but not the name a save writes it through. The refused name is mended to "Kept",
// or a name too long for the save is cut to the longest one saved, 239 bytes.
struct RefusedName {
    const char* label;
    std::string typed;
    bool newMenu;
    const char* explanation;
    std::string mended;
};

const std::string kAccent = "\xC3\xA9"; // é, two bytes

// Refused on every route.
std::vector<RefusedName> RefusedNames()
{
    return { { "Taken", "Other", false, "Duplicate Filename", "Kept" },
        { "TooLong", std::string(300, 'x'), false, "Bad Filename", "Kept" },
        { "TooLongForANewMenu", std::string(300, 'x'), true, "Bad Filename", "Kept" } };
}

// Refused as those are, tried on Save, the route the save's limit is for.
std::vector<RefusedName> NamesTooLongToSave()
{
    const std::string longest(239, 'x');
    std::vector<RefusedName> names;
    for (const bool newMenu : { false, true }) {
        names.push_back({ newMenu ? "TooLongToSave240ForANewMenu" : "TooLongToSave240", std::string(240, 'x'), newMenu,
            "Bad Filename", longest });
        names.push_back({ newMenu ? "TooLongToSave255ForANewMenu" : "TooLongToSave255", std::string(255, 'x'), newMenu,
            "Bad Filename", longest });
        names.push_back({ newMenu ? "TooLongToSaveIn239CharactersForANewMenu" : "TooLongToSaveIn239Characters",
            kAccent + std::string(238, 'x'), newMenu, "Bad Filename", kAccent + std::string(237, 'x') });
    }
    return names;
}

struct RefusedEdit {
    Route route;
    RefusedName name;
};

void PrintTo(const RefusedEdit& c, std::ostream* out) { *out << RouteName(c.route) << " " << c.name.label; }

// Characters of UTF-8 text: one Delete each.
std::size_t Characters(const std::string& text)
{
    return std::size_t(std::count_if(text.begin(), text.end(), [](char byte) { return (byte & 0xC0) != 0x80; }));
}

class RefusedCellEdit : public OpenCellEditWindow, public ::testing::WithParamInterface<RefusedEdit> {
protected:
    void TypeRefusedName(const RefusedName& name)
    {
        if (name.newMenu) {
            PressAt(Centre('Mod+', 0));
        } else {
            PressAt(CellPoint(Menus(), RowNamed(Menus(), "Keep"), kIconAndNameColumn, 30));
            PickFromGear(kGearEdit);
        }
        TypeIntoEditor(name.typed);
        ASSERT_EQ(EditorText(Menus()), name.typed);
    }
    // Text the open editor takes in as typed, characters beyond the keyboard's keys included.
    void TypeIntoEditor(const std::string& text)
    {
        ASSERT_TRUE(standin::toolkit::BrowserTypeIntoEditor(Menus().GetControl(), text));
        standin::events::RunUntilIdle();
    }
    // The route taken as a person takes it; a refusal leaves nothing to answer. Another program of the
    // user saves a hot key for Other before it sends its news.
    void Attempt(Route route, std::size_t sheets)
    {
        switch (route) {
        case Route::Save: configtest::PickFromMenuBar('save'); break;
        case Route::Export: configtest::PickFromMenuBar('svas'); break;
        case Route::Summary: configtest::PickFromMenuBar('SumT'); break;
        case Route::ImportCancelled: configtest::PickFromMenuBar('open'); break;
        case Route::MenuSetsChanged: {
            WriteHotKeys({ { "Keep", "K" }, { "Other", "O" } });
            SendMenuSetsChanged([&] { return standin::toolkit::SheetsShown().size() > sheets; });
            break;
        }
        case Route::Close: EXPECT_EQ(ReadyToClose(view), 0); break;
        }
    }
};

// The refusal shows as Return would show it, the text stays in the editor, the window stays and
// asks nothing, and nothing is written; the saved sets' news is read all the same. The name mended
// there is saved with Keep's hot key, and the key the other program saved for Other stays.
TEST_P(RefusedCellEdit, StopsTheRouteWithTheTextKept)
{
    const RefusedEdit c = GetParam();
    TypeRefusedName(c.name);
    if (HasFatalFailure())
        return;
    const std::string keep = Contents(Set() / "Keep");
    const std::size_t sheets = standin::toolkit::SheetsShown().size();
    const std::size_t dialogs = standin::nav::Dialogs().size();

    Attempt(c.route, sheets);
    ASSERT_TRUE(IsValidWindowPtr(window)) << "the window closed";
    ASSERT_EQ(standin::toolkit::SheetsShown().size(), sheets + 1) << "no refusal";
    EXPECT_EQ(standin::cf::Utf8FromUtf16(standin::toolkit::SheetsShown().back().explanation), c.name.explanation);
    EXPECT_EQ(EditorText(Menus()), c.name.typed);
    EXPECT_EQ(standin::nav::Dialogs().size(), dialogs) << "the route went on to ask";
    EXPECT_EQ(Contents(Set() / "Keep"), keep);
    EXPECT_EQ(Contents(Set() / "Other").find("Keep"), std::string::npos);
    EXPECT_FALSE(fs::exists(Set() / "Untitled"));
    EXPECT_FALSE(fs::exists(env.root() / "Out.omexport"));
    EXPECT_FALSE(fs::exists(env.root() / "Menus.html"));
    EXPECT_TRUE(standin::toolkit::PressShowingSheetButton(kHICommandOK));
    standin::events::RunUntilIdle();

    configtest::TypeKeys(std::string(Characters(c.name.typed), '\b'));
    TypeIntoEditor(c.name.mended + "\r");
    configtest::PickFromMenuBar('save');
    EXPECT_FALSE(IsWindowModified(window)) << "the save was not whole";
    EXPECT_TRUE(fs::exists(Set() / c.name.mended));
    EXPECT_EQ(fs::exists(Set() / "Keep"), c.name.newMenu);
    EXPECT_EQ(SavedHotKey(c.name.mended), c.name.newMenu ? "" : "K");
    if (c.route == Route::MenuSetsChanged) {
        EXPECT_EQ(SavedHotKey("Other"), "O") << "the news was not read";
    }
}

std::vector<RefusedEdit> AllRefusedEdits()
{
    std::vector<RefusedEdit> cases;
    for (const RefusedName& name : RefusedNames())
        for (Route route : kRoutes)
            cases.push_back({ route, name });
    for (const RefusedName& name : NamesTooLongToSave())
        cases.push_back({ Route::Save, name });
    return cases;
}

INSTANTIATE_TEST_SUITE_P(RoutesAndNames, RefusedCellEdit, ::testing::ValuesIn(AllRefusedEdits()),
    [](const ::testing::TestParamInfo<RefusedEdit>& info) {
        return std::string(RouteName(info.param.route)) + "_" + info.param.name.label;
    });

}
