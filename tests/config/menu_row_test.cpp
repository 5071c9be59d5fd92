// Menu rows and the separator in a wrapped list: columns, sorting, renaming with the file,
// descriptions, saving on deselection, deletion, the key filter, the deferred re-sort and the
// hot-key cell, with the messages for the background program read from a stand-in command server;
// and the capture against the background program itself.

#include "config_fixture.h"
#include "hot_key_fixture.h"

#include "config/orbimenuMenuMac.h"
#include "config/orbimenuSeparatorMac.h"
#include "trelvo_helper/child_process.h"

#include <standin/core/write_failure.h>
#include <standin/gestalt.h>
#include <standin/process/registry.h>
#include <standin/graphics_cairo.h>
#include <standin/toolkit/sheet_picture.h>
#include <testsupport/wait.h>

#include <signal.h>

namespace {

using DBx::DataBrowser;
using hotkeys_test::kDisable;
using hotkeys_test::kEnable;
using hotkeys_test::W;
namespace fs = std::filesystem;

// Widens each UTF-16 code unit on its own into a wchar_t, with no decoding, so a character outside
// the basic plane stays as two units; the sheet texts compared through it are plain ASCII.
std::wstring Wide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

// Fixture for one list of menu rows: three columns on the palette's list, the shortcuts pop-up,
// and a command server that records, in order, the disable and enable requests the rows send for
// the background program. Rows are held both by the list and by `rows` until TearDown lets them
// go.
class MenuListTest : public configtest::PaletteTest {
protected:
    void SetUp() override
    {
        PaletteTest::SetUp();
        // Copies the core's English resources into the palette's resources, so the texts the tests
        // compare can be found there.
        fs::copy(fs::path(CORE_RESOURCES) / "English.lproj", resources / "English.lproj", fs::copy_options::recursive);
        // The menu mappings are static and outlive a test, so menus registered by an earlier test
        // are dropped before any row is made.
        orbimenuMenu::sMenuMappings().clear();
        // User menus of the application go in this working copy; built-in ones are written under
        // `menus / "Safari"` instead (see Add).
        working = WorkingCopy("Safari");
        fs::create_directories(working);
        AddEditableColumn(kIconAndNameColumn, 150, kDataBrowserIconAndTextType);
        AddEditableColumn(kDescriptionColumn, 150);
        AddColumn(kHotKeyColumn, 90, kDataBrowserPopupMenuType);
        // A height of 20 matches the cell rectangle that ClickHotKey passes, whose click point (y
        // 10) lies in the row's middle.
        browser->RowHeight(20);
        orbimenuMenuMac::SetShortcutsMenu(hotkeys_test::ShortcutsPopUp());
        // A free port is written as the device event server's port preference before the command
        // server starts on it. This way the rows' hot-key requests land in `server->Requests()`.
        const int port = runtime_test::FreePort();
        runtime_test::WritePortPreference(env, qvx::kDeviceEventServerAppId, qvx::kDeviceEventServerPort, port);
        server = std::make_unique<command_server::testing::CommandServerProcess>("Trelvo orbimenu Helper", port);
    }
    void TearDown() override
    {
        // The edit filter, the auto-sort timer and the edit field are statics. Reset before the
        // rows go, a capture or pending re-sort from this test cannot fire into the next one.
        orbimenu::sEditTextFilter().reset();
        orbimenu::sAutoSortTimer().reset();
        orbimenu::sEditField().reset();
        // Rows still listed give their holds back while the wrapper is there to hear of it.
        browser->Target(nullptr);
        // The list gives up its holds first, and then `rows` gives up the fixture's. After that a
        // row with no other holder is destroyed.
        browser->RemoveItems(0, nullptr, nullptr, kDataBrowserItemNoProperty);
        rows.clear();
        PaletteTest::TearDown();
        // The shortcuts menu, system version and virtual clock are process-wide, so they are put
        // back after the base fixture is torn down.
        orbimenuMenuMac::SetShortcutsMenu(nullptr);
        standin::SetSystemVersion(standin::kDefaultSystemVersion);
        standin::Clock::UseVirtual(false);
    }
    // A built-in menu of the defaults or a user menu of the working copy, added to the list.
    orbimenuMenuMac* Add(const std::string& name, bool builtIn, const std::string& description = "",
        HotKeys::c_HotKeyType hotKey = {})
    {
        // The same name can be used for both kinds, because built-in and user menus live in
        // different folders.
        const fs::path file = (builtIn ? menus / "Safari" : working) / name;
        // The menu file holds one item and, only when a description is given, a Description
        // element; "Zed" with "b" becomes
        // `<Menu><Description>b</Description><MenuItem>a</MenuItem></Menu>`.
        model_test::WriteFile(file, "<Menu>" + (description.empty() ? "" : "<Description>" + description + "</Description>")
                                        + "<MenuItem>a</MenuItem></Menu>\n");
        // Each record lives in its own heap object owned by the fixture. The pointer handed to
        // CreateMenu stays valid as the vector grows, and `records.back()` is the record of the
        // most recently added menu.
        records.push_back(std::make_unique<HotKeys::c_HotKeyType>(hotKey));
        const PPx::FSObject object(file.string());
        orbimenuMenu* menu = builtIn ? orbimenuMenu::CreateMenu(object, records.back().get())
                                     : orbimenuUserMenu::CreateMenu(object, records.back().get());
        auto* row = dynamic_cast<orbimenuMenuMac*>(menu);
        Put(row);
        return row;
    }
    void Put(orbimenuMenuMac* row)
    {
        // The fixture's retained hold keeps the row alive until `rows` is cleared, independent of
        // the list's own hold.
        rows.emplace_back(row);
        DataBrowser::Item* item = row;
        browser->AddItems(1, &item, nullptr, kDataBrowserItemNoProperty);
    }
    // Sorting is by the given column ascending; the returned names are in display order.
    std::vector<std::string> Order(DataBrowserPropertyID column)
    {
        browser->SortProperty(column);
        browser->Sort(nullptr, true);
        return Shown();
    }
    std::vector<std::string> Shown()
    {
        std::vector<std::string> names;
        for (DataBrowserTableViewRowIndex i = 0; i < browser->NumItems(0, nullptr, false); ++i) {
            // Separators are orbimenuItemMac rows too. Their name is empty, which Shown reports as
            // "-".
            auto* row = dynamic_cast<orbimenuItemMac*>((*browser)[i]);
            const std::string name = standin::cf::ToUtf8(row->Name().UseRef());
            names.push_back(name.empty() ? "-" : name);
        }
        return names;
    }
    static HotKeys::c_HotKeyType HotKey(const wchar_t* device, const wchar_t* key, const wchar_t* modifier = L"")
    {
        HotKeys::c_HotKeyType record;
        record.set_Device(device);
        record.set_Key(key);
        record.set_Modifier(modifier);
        // The virtual key is set to the same text as the key, so records differ only by device,
        // key and modifier.
        record.set_VirtualKey(key);
        return record;
    }
    std::string Cell(orbimenuMenuMac* row, DataBrowserPropertyID column)
    {
        // The hot-key column is read through HotKeyTag; any other column, such as the description,
        // goes through TextTag.
        CFStringRef text = column == kHotKeyColumn ? row->CopyText(orbimenuMenuMac::HotKeyTag(), *browser)
                                                   : row->CopyText(orbimenuMenuMac::TextTag(), *browser);
        const std::string result = standin::cf::ToUtf8(text);
        // CopyText hands back a string the caller owns, so it is released once converted.
        CFRelease(text);
        return result;
    }
    OSStatus Rename(orbimenuMenuMac* row, const char* name)
    {
        // Only user menus can be renamed, so the row is cast to orbimenuUserMenuMac. The status
        // returned is the one SetText gives for the name tag.
        return dynamic_cast<orbimenuUserMenuMac*>(row)->SetText(
            orbimenuItemMac::NameTag(), *browser, PPx::CFString(name).UseRef());
    }
    // A click on the row's hot-key cell, as the list's tracking passes it on.
    DataBrowserTrackingResult ClickHotKey(orbimenuMenuMac* row)
    {
        // The cell rectangle starts at x 310 with width 90 and height 20, and the click point
        // (350, 10) lies inside it. The base Item::Track is called directly, as the list's own
        // tracking would.
        return row->DataBrowser::Item::Track(*browser, kHotKeyColumn, CGRectMake(310, 0, 90, 20), CGPointMake(350, 10), 0);
    }

    fs::path working;
    // One record per Add, owned here because the menus are given raw pointers to them.
    std::vector<std::unique_ptr<HotKeys::c_HotKeyType>> records;
    std::vector<trl::auto_retained<orbimenuMenuMac>> rows;
    std::unique_ptr<command_server::testing::CommandServerProcess> server;
};

using MenuRow = MenuListTest;
using SeparatorRow = MenuListTest;
using MenuRowDragPromise = MenuListTest;

// Name and description sorts keep built-in menus before the separator and user menus after it,
// whatever the column.
TEST_F(MenuRow, SortsByNameDescriptionAndHotKeyWithBuiltInMenusFirst)
{
    Add("Zed", true, "b", HotKey(L"mouse", L"2"));
    Add("Alpha", true, "z");
    Add("beta", false, "a", HotKey(L"zephrin", L"1"));
    Add("Apple", false, "b", HotKey(L"keyboard", L"K", L"command"));
    Add("Mid", false, "c", HotKey(L"mouse", L"1"));
    Put(new orbimenuMenuSeparatorMac());
    // Name order ignores case: "beta" comes between "Apple" and "Mid". A plain byte order would
    // put it after "Mid".
    EXPECT_EQ(Order(kIconAndNameColumn), (std::vector<std::string> {"Alpha", "Zed", "-", "Apple", "beta", "Mid"}));
    // Built-in menus by description: "Zed" (b) before "Alpha" (z). User menus: "beta" (a), then
    // "Apple" (b), then "Mid" (c).
    EXPECT_EQ(Order(kDescriptionColumn), (std::vector<std::string> {"Zed", "Alpha", "-", "beta", "Apple", "Mid"}));
    // The separator has no record: against it the order is not decided (1), so only the rest is checked.
    std::vector<std::string> byHotKey = Order(kHotKeyColumn);
    byHotKey.erase(std::remove(byHotKey.begin(), byHotKey.end(), "-"), byHotKey.end());
    // Among built-ins, no hot key ("Alpha") comes first. User menus follow their device names:
    // keyboard ("Apple"), mouse ("Mid"), zephrin ("beta").
    EXPECT_EQ(byHotKey, (std::vector<std::string> {"Alpha", "Zed", "Apple", "Mid", "beta"}));
}

TEST_F(MenuRow, BuiltInMenusShowTheLockAndUserMenusNoIcon)
{
    orbimenuMenuMac* builtIn = Add("Shipped", true, "What it does");
    orbimenuMenuMac* mine = Add("Mine", false);
    // Built-in menus carry an icon and cannot be edited; user menus have neither.
    EXPECT_NE(builtIn->Icon(), nullptr);
    EXPECT_EQ(mine->Icon(), nullptr);
    EXPECT_FALSE(builtIn->IsEditable());
    EXPECT_TRUE(mine->IsEditable());
    EXPECT_EQ(Cell(builtIn, kDescriptionColumn), "What it does");
    EXPECT_EQ(Cell(mine, kDescriptionColumn), "");
    // A menu without a hot key shows "None" in the hot-key cell, while an absent description shows
    // an empty cell.
    EXPECT_EQ(Cell(mine, kHotKeyColumn), "None");
    HMHelpContentRec help {};
    HMContentProvidedType provided = kHMContentNotProvided;
    builtIn->HelpContent(orbimenuMenuMac::HotKeyTag(), *browser, kHMSupplyContent, &provided, &help);
    EXPECT_EQ(provided, kHMContentProvided);
    EXPECT_EQ(standin::cf::ToUtf8(help.content[0].u.tagCFString),
        "Click to choose the key, mouse button or device button that opens this menu.");
    // The help tag's string belongs to the caller once supplied, hence the release.
    CFRelease(help.content[0].u.tagCFString);
}

TEST_F(MenuRow, RenamesAsATable)
{
    // An existing file, "Other", gives the rename something to collide with; its content is
    // checked at the end to prove it was never overwritten.
    model_test::WriteFile(working / "Other", "x");
    struct Case {
        const char* name;
        OSStatus status;
        const char* after;
        bool sheet;
    } const cases[] = {
        {"Other", -48, "Tools", true},
        {"OTHER", -48, "Tools", true},
        {"tools", noErr, "tools", false},
        {"tools", errDataBrowserPropertyNotSupported, "tools", false},
        {"", errDataBrowserPropertyNotSupported, "tools", false},
        {"a/b", errDataBrowserPropertyNotSupported, "tools", false},
        {"..", errDataBrowserPropertyNotSupported, "tools", false},
        {"R\xC3\xA9glages", noErr, "R\xC3\xA9glages", false},
        {"R\xC3\xA9glages \xF0\x9F\x98\x80", noErr, "R\xC3\xA9glages \xF0\x9F\x98\x80", false},
    };
    orbimenuMenuMac* row = Add("Tools", false, "", HotKey(L"keyboard", L"T", L"command"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sheets are counted before each rename, so only a sheet this case raised counts.
        const std::size_t sheets = standin::toolkit::SheetsShown().size();
        EXPECT_EQ(Rename(row, c.name), c.status);
        EXPECT_EQ(standin::cf::ToUtf8(row->Name().UseRef()), c.after);
        // Whatever the outcome, the file must exist under the row's current name, and the hot-key
        // record must name the same menu.
        EXPECT_TRUE(fs::exists(working / c.after));
        EXPECT_EQ(records.back()->get_Menu(), W(PPx::CFString(c.after)));
        ASSERT_EQ(standin::toolkit::SheetsShown().size(), sheets + (c.sheet ? 1 : 0));
        if (c.sheet) {
            EXPECT_EQ(Wide(standin::toolkit::SheetsShown().back().error),
                L"The menu could not be renamed.");
            EXPECT_EQ(Wide(standin::toolkit::SheetsShown().back().explanation),
                L"Duplicate Filename");
            // The sheet is dismissed with OK so that the next case starts with none showing.
            standin::toolkit::PressSheetButton(window, kHICommandOK);
        }
    }
    EXPECT_EQ(model_test::ReadFile(working / "Other"), "x");
    // The accepted renames must have marked the palette modified.
    EXPECT_TRUE(Modified());
}

TEST_F(MenuRow, ARenamedRowKeepsItsPlaceUntilNoEditOrCaptureRuns)
{
    // The virtual clock lets the deferred re-sort's timer be driven by Advance instead of real
    // waiting.
    standin::Clock::UseVirtual(true);
    Add("b", false);
    orbimenuMenuMac* row = Add("c", false);
    Add("d", false);
    ASSERT_EQ(Order(kIconAndNameColumn), (std::vector<std::string> {"b", "c", "d"}));
    ASSERT_EQ(Rename(row, "e"), noErr);
    // Right after the rename, the row keeps its place; "e" is not yet sorted after "d".
    EXPECT_EQ(Shown(), (std::vector<std::string> {"b", "e", "d"}));
    row->StartShortcutCapture(*browser, false);
    standin::Clock::Advance(5.0);
    standin::events::RunUntilIdle();
    // Five seconds pass while the capture runs, and the order still does not change.
    EXPECT_EQ(Shown(), (std::vector<std::string> {"b", "e", "d"}));
    orbimenu::StopEditingShortcut();
    standin::Clock::Advance(5.0);
    standin::events::RunUntilIdle();
    // Once the capture stops, the next five seconds let the timer re-sort. The timer then lets
    // itself go.
    EXPECT_EQ(Shown(), (std::vector<std::string> {"b", "d", "e"}));
    EXPECT_FALSE(orbimenu::sAutoSortTimer());
}

TEST_F(MenuRow, TheNameFilterRefusesPathCharactersAndTabStartsTheCapture)
{
    orbimenuMenuMac* row = Add("Tools", false);
    ASSERT_EQ(browser->Edit(row, kIconAndNameColumn), noErr);
    ASSERT_TRUE(orbimenu::sEditTextFilter());
    const unsigned beeps = standin::BeepCount();
    // Of "a/:b", the slash and the colon are refused, each with one beep; the letters go through.
    standin::toolkit::BrowserTypeIntoEditor(control, "a/:b");
    EXPECT_EQ(standin::BeepCount(), beeps + 2);
    // Tab ends the name edit and its filter, and opens the shortcut field, which asks the
    // background program once to disable its hot keys.
    standin::toolkit::BrowserTypeIntoEditor(control, "\t");
    EXPECT_FALSE(orbimenu::sEditTextFilter());
    EXPECT_EQ(configtest::ListTest::Editing().first, nullptr);
    ASSERT_TRUE(orbimenu::sEditField());
    EXPECT_EQ(server->Requests(), std::vector<std::string> {kDisable});
}

// A capture whose field cannot be made gives the background program its hot keys back, once,
// whether Tab or the pop-up's keyboard item started it.
TEST_F(MenuRow, ACaptureThatCannotMakeItsFieldRestoresTheHotKeys)
{
    orbimenuMenuMac* row = Add("Tools", false);
    ASSERT_EQ(browser->Edit(row, kIconAndNameColumn), noErr);
    standin::toolkit::FailNextEditTextCreation(memFullErr);
    // The field's creation fails, so the capture that Tab starts must undo its disable at once.
    standin::toolkit::BrowserTypeIntoEditor(control, "\t");
    EXPECT_FALSE(orbimenu::sEditField());
    // The requests reach the server asynchronously, so the test waits for the count before
    // comparing.
    ASSERT_TRUE(trelvo::test::WaitUntil([&] { return server->Requests().size() >= 2; }));
    EXPECT_EQ(server->Requests(), (std::vector<std::string> {kDisable, kEnable}));

    standin::toolkit::FailNextEditTextCreation(memFullErr);
    // Pop-up item 1 starts the capture from the keyboard item; its field fails the same way and
    // adds one more disable/enable pair.
    standin::toolkit::QueuePopUpChoice(1);
    ClickHotKey(row);
    EXPECT_FALSE(orbimenu::sEditField());
    ASSERT_TRUE(trelvo::test::WaitUntil([&] { return server->Requests().size() >= 4; }));
    EXPECT_EQ(server->Requests(), (std::vector<std::string> {kDisable, kEnable, kDisable, kEnable}));
}

TEST_F(MenuRow, DeselectingWritesAChangedUserMenuOnly)
{
    orbimenuMenuMac* row = Add("Tools", false, "old");
    auto* user = dynamic_cast<orbimenuUserMenuMac*>(row);
    const std::string before = model_test::ReadFile(working / "Tools");
    // A deselection without any edit leaves the file exactly as it was.
    user->HandleNotification(DBx::ItemNotificationType<kDataBrowserItemDeselected>(), *browser, nullptr);
    EXPECT_EQ(model_test::ReadFile(working / "Tools"), before);
    // TextTag on a user menu sets the description, which marks the menu changed; the next
    // deselection writes it.
    EXPECT_EQ(user->SetText(orbimenuMenuMac::TextTag(), *browser, CFSTR("new")), noErr);
    user->HandleNotification(DBx::ItemNotificationType<kDataBrowserItemDeselected>(), *browser, nullptr);
    EXPECT_NE(model_test::ReadFile(working / "Tools").find("new"), std::string::npos);
}

// Only the list holds the menu, so a deselection lets its content go once it is written; a
// write that fails keeps the content, and the next deselection writes the edit.
TEST_F(MenuRow, AFailedWriteOnDeselectionKeepsTheEdit)
{
    auto* user = dynamic_cast<orbimenuUserMenuMac*>(Add("Tools", false, "old"));
    orbimenuMenuMac* web = Add("Web", false);
    ASSERT_EQ(browser->NumItems(kDataBrowserItemAnyState, nullptr, false), 2u);
    // With the fixture's holds gone, the list is the menu's only holder. A deselection then
    // releases the content only after a write.
    rows.clear();
    const auto toolsRow = browser->IndexOf(user), webRow = browser->IndexOf(web);
    // Clicking "Tools" selects it; clicking "Web" afterwards deselects it, and that deselection is
    // what triggers the write.
    ASSERT_TRUE(standin::toolkit::BrowserClickRow(control, toolsRow, 0, false));
    ASSERT_EQ(user->SetText(orbimenuMenuMac::TextTag(), *browser, CFSTR("new")), noErr);
    // The failure is armed for the next write into the working folder only, so the second round of
    // clicks writes normally.
    standin::FailNextWriteInto(working.string());
    ASSERT_TRUE(standin::toolkit::BrowserClickRow(control, webRow, 0, false));
    EXPECT_TRUE(user->IsDirty());
    // The failed write leaves the old description in the file and the menu still dirty.
    EXPECT_NE(model_test::ReadFile(working / "Tools").find("old"), std::string::npos);

    ASSERT_TRUE(standin::toolkit::BrowserClickRow(control, toolsRow, 0, false));
    ASSERT_TRUE(standin::toolkit::BrowserClickRow(control, webRow, 0, false));
    EXPECT_FALSE(user->IsDirty());
    EXPECT_NE(model_test::ReadFile(working / "Tools").find("new"), std::string::npos);
}

TEST_F(MenuRow, AUserMenuDroppedOnTheTrashGoesWithItsFileAndABuiltInOneStays)
{
    orbimenuMenuMac* builtIn = Add("Shipped", true);
    orbimenuMenuMac* mine = Add("Mine", false);
    DragRef drag = nullptr;
    ASSERT_EQ(NewDrag(&drag), noErr);
    DragItemRef item = DataBrowser::IDOf(mine);
    // The row adds its own flavors to a drag item identified by the row's list ID.
    ASSERT_TRUE(mine->AddDragFlavors(*browser, drag, &item));
    FlavorFlags flags = 0;
    EXPECT_EQ(GetFlavorFlags(drag, item, 'phfs', &flags), noErr);
    // The file flavor is only promised, not stored, and is marked not to be saved.
    EXPECT_EQ(flags, FlavorFlags(flavorNotSaved | flavorDataPromised));
    Size size = 0;
    GetFlavorDataSize(drag, item, 'phfs', &size);
    EXPECT_EQ(size, 14);
    // The row itself adds no row flavor to the drag.
    EXPECT_NE(GetFlavorFlags(drag, item, kRowFlavor, &flags), noErr);
    // The drop location is set to the Trash by hand, since no tracking runs here.
    SetStandardDropLocation(drag, kDragStandardDropLocationTrash);
    // A built-in row stays put even when dropped on the Trash.
    builtIn->PostProcessDrag(*browser, drag, item, noErr);
    // A cancelled drag deletes nothing, even with the Trash as its location.
    mine->PostProcessDrag(*browser, drag, item, userCanceledErr);
    EXPECT_EQ(Shown().size(), 2u);
    // Only a user menu dropped on the Trash with a successful drag loses its row and its file.
    mine->PostProcessDrag(*browser, drag, item, noErr);
    DisposeDrag(drag);
    EXPECT_EQ(Shown(), std::vector<std::string> {"Shipped"});
    EXPECT_FALSE(fs::exists(working / "Mine"));
    EXPECT_TRUE(fs::exists(menus / "Safari" / "Shipped"));
    EXPECT_TRUE(Modified());
}

TEST_F(MenuRowDragPromise, AFolderIsPromisedAFileButGetsNoneTheTrashDeletesAUserMenu)
{
    const fs::path folder = env.home() / "Desktop" / "Dropped";
    fs::create_directories(folder);
    // All three release points lie on one horizontal line. The Trash and folder targets registered
    // next each cover one of the first two; the third hits no target.
    constexpr Point kTrash { 40, 1500 }, kFolder { 140, 1500 }, kElsewhere { 240, 1500 };
    standin::toolkit::AddDesktopDropTarget({ Rect { 20, 1480, 60, 1520 }, standin::toolkit::DesktopDropKind::trash, {} });
    standin::toolkit::AddDesktopDropTarget(
        { Rect { 120, 1480, 160, 1520 }, standin::toolkit::DesktopDropKind::folder, folder.string() });
    orbimenuMenuMac* builtIn = Add("Shipped", true);
    orbimenuMenuMac* mine = Add("Mine", false);
    struct Case {
        const char* what;
        orbimenuMenuMac* row;
        Point release;
        OSErr tracked;
        std::size_t promisesAsked;
        std::vector<std::string> shown;
    } cases[] = {
        { "a user menu into a folder", mine, kFolder, noErr, 1, { "Shipped", "Mine" } },
        { "a built-in menu into a folder", builtIn, kFolder, noErr, 1, { "Shipped", "Mine" } },
        { "a built-in menu on the Trash", builtIn, kTrash, noErr, 0, { "Shipped", "Mine" } },
        { "a user menu elsewhere", mine, kElsewhere, OSErr(userCanceledErr), 0, { "Shipped", "Mine" } },
        { "a user menu on the Trash", mine, kTrash, noErr, 0, { "Shipped" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        standin::toolkit::ClearPromiseRequests();
        DragRef drag = nullptr;
        ASSERT_EQ(NewDrag(&drag), noErr);
        DragItemRef item = DataBrowser::IDOf(c.row);
        ASSERT_TRUE(c.row->AddDragFlavors(*browser, drag, &item));
        // The mouse drags away from the press, then is released at the case's point, which decides
        // the drop target.
        standin::toolkit::QueueMouseSteps({ { kMouseTrackingMouseDragged, Point { 10, 1000 } },
            { kMouseTrackingMouseUp, c.release } });
        EventRecord press;
        press.where = Point { 10, 10 };
        const OSErr tracked = TrackDrag(drag, &press, nullptr);
        EXPECT_EQ(tracked, c.tracked);
        const auto asked = standin::toolkit::PromiseRequests();
        // Only a drop into the folder asks for the promised file; the Trash and empty space ask
        // for none.
        ASSERT_EQ(asked.size(), c.promisesAsked);
        for (const auto& request : asked) {
            EXPECT_TRUE(request.askedSendProc) << "the row installed its send procedure";
            EXPECT_EQ(request.flavor, FlavorType('fssP'));
            EXPECT_EQ(request.result, noErr);
            // The send procedure answers the request without error but supplies no bytes, which is
            // why the folder stays empty.
            EXPECT_EQ(request.supplied, 0);
        }
        // The tracking result decides what happens: a user menu on the Trash goes only with noErr,
        // and elsewhere the release yields userCanceledErr.
        c.row->PostProcessDrag(*browser, drag, item, tracked);
        DisposeDrag(drag);
        EXPECT_TRUE(fs::is_empty(folder)) << "no file is written in the folder";
        EXPECT_EQ(Shown(), c.shown);
    }
    EXPECT_FALSE(fs::exists(working / "Mine"));
    EXPECT_TRUE(fs::exists(menus / "Safari" / "Shipped"));
    standin::toolkit::ClearDesktopDropTargets();
    standin::toolkit::ClearPromiseRequests();
}

TEST_F(MenuRow, AClickOnTheHotKeyCellSuspendsHotKeysWhileThePopUpIsOpen)
{
    orbimenuMenuMac* row = Add("Tools", false);
    // Choice 5 sets the hot key that the row shows as " Middle".
    standin::toolkit::QueuePopUpChoice(5);
    ClickHotKey(row);
    EXPECT_EQ(W(row->orbimenuMenu::HotKeyText()), L" Middle");
    // Before the choice the row had no hot key, so the pop-up hid the clear item.
    EXPECT_TRUE(standin::toolkit::PopUpsShown().back().hidden.at(11));
    // With a hot key, the clear item shows; dismissing changes nothing.
    ClickHotKey(row);
    EXPECT_FALSE(standin::toolkit::PopUpsShown().back().hidden.at(11));
    // Each pop-up opening suspends the hot keys and restores them on close: two pop-ups, two
    // disable/enable pairs.
    EXPECT_EQ(server->Requests(), (std::vector<std::string> {kDisable, kEnable, kDisable, kEnable}));
    // Item 1 starts the capture, which restores the hot keys only when it ends.
    standin::toolkit::QueuePopUpChoice(1);
    ClickHotKey(row);
    EXPECT_TRUE(orbimenu::sEditField());
    // The capture adds a fifth request, a disable, with no enable yet.
    EXPECT_EQ(server->Requests().size(), 5u);
    // Choice 12 clears the hot key, and the row shows "None" again.
    standin::toolkit::QueuePopUpChoice(12);
    ClickHotKey(row);
    EXPECT_EQ(W(row->orbimenuMenu::HotKeyText()), L"");
    EXPECT_EQ(Cell(row, kHotKeyColumn), "None");
    // This last pop-up adds one disable and one enable, making seven requests in all.
    EXPECT_EQ(server->Requests(), (std::vector<std::string> {kDisable, kEnable, kDisable, kEnable, kDisable, kDisable, kEnable}));
}

TEST_F(MenuRow, OnAnOlderSystemAClickStartsTheCaptureAtOnce)
{
    // Below the version set here, a click skips the pop-up.
    standin::SetSystemVersion(0x1039);
    orbimenuMenuMac* row = Add("Tools", false);
    const std::size_t popUps = standin::toolkit::PopUpsShown().size();
    // The capture starts at once, so tracking stops without opening a pop-up and sends only the
    // capture's disable.
    EXPECT_EQ(ClickHotKey(row), kDataBrowserStopTracking);
    EXPECT_EQ(standin::toolkit::PopUpsShown().size(), popUps);
    EXPECT_TRUE(orbimenu::sEditField());
    EXPECT_EQ(server->Requests(), std::vector<std::string> {kDisable});
}

TEST_F(MenuRow, DestroyingARowEndsARunningCaptureAndOtherwiseSendsNothing)
{
    // The list's hold is the last one: taking the row out destroys it.
    auto drop = [&](orbimenuMenuMac* row) {
        DataBrowser::Item* item = row;
        // Rows are added in batches: the list takes its hold when the batch lands.
        ASSERT_GT(browser->NumItems(kDataBrowserItemAnyState, nullptr, false), 0u);
        rows.clear();
        browser->RemoveItems(1, &item, nullptr, kDataBrowserItemNoProperty);
        // Running the event loop to idle lets any request that the destruction sends go out before
        // the checks.
        standin::events::RunUntilIdle();
    };
    drop(Add("Tools", false));
    // A row destroyed without a running capture sends nothing.
    EXPECT_TRUE(server->Requests().empty());
    orbimenuMenuMac* row = Add("Other", false);
    // Started with `true`, this capture sent no disable of its own. The only request is the enable
    // sent as the destroyed row ends the capture.
    row->StartShortcutCapture(*browser, true);
    drop(row);
    EXPECT_FALSE(orbimenu::sEditField());
    EXPECT_EQ(server->Requests(), std::vector<std::string> {kEnable});
}

TEST_F(SeparatorRow, SelectsNothingEditsNothingAndOpensNoPopUp)
{
    auto* separator = new orbimenuMenuSeparatorMac();
    Put(separator);
    // The separator reports itself not selectable. Its cells are all empty.
    EXPECT_FALSE(separator->GetProperty(orbimenuSeparatorMac::SelectableTag(), *browser, nullptr));
    EXPECT_EQ(Cell(separator, kHotKeyColumn), "");
    EXPECT_EQ(Cell(separator, kDescriptionColumn), "");
    const std::size_t popUps = standin::toolkit::PopUpsShown().size();
    // A click on its hot-key cell hits nothing and opens no pop-up.
    EXPECT_EQ(ClickHotKey(separator), kDataBrowserNothingHit);
    EXPECT_EQ(standin::toolkit::PopUpsShown().size(), popUps);
    // A real click on the separator's row neither starts an edit nor selects it.
    WithClickAt(CGPointMake(40, 15), [&] { standin::toolkit::BrowserClickRow(control, 0, 0, true); });
    EXPECT_EQ(Editing().first, nullptr);
    ItemCount selected = 0;
    GetDataBrowserItemCount(control, kDataBrowserNoItem, false, kDataBrowserItemIsSelected, &selected);
    EXPECT_EQ(selected, 0u);
    // Nothing a separator does reaches the background program.
    EXPECT_TRUE(server->Requests().empty());
}

// The menu list as the window shows it, with the hot-key cells drawn by the rows as the nib's
// custom column has them: left while a shortcut is captured, right with the caution sheet of a
// combination another menu has.
using MenuRowPicture = MenuListTest;

TEST_F(MenuRowPicture, TheMenuListWithACaptureAndTheCautionSheetAsAPersonSeesThem)
{
    // The popup-menu hot-key column is replaced by a custom one, 110 wide, so the rows draw the
    // cells themselves.
    ASSERT_EQ(RemoveDataBrowserTableViewColumn(control, kHotKeyColumn), noErr);
    AddColumn(kHotKeyColumn, 110, kDataBrowserCustomType);
    SetDataBrowserTableViewNamedColumnWidth(control, kIconAndNameColumn, 140);
    SetDataBrowserTableViewNamedColumnWidth(control, kDescriptionColumn, 200);
    TitleColumn(kIconAndNameColumn, "Menu");
    TitleColumn(kDescriptionColumn, "Description");
    TitleColumn(kHotKeyColumn, "Hot key");
    SetDataBrowserListViewHeaderBtnHeight(control, 17);
    SizeWindow(window, 500, 190, false);
    // The list is inset 12 points on every side: 12 + 476 + 12 = 500 wide, and 12 + 166 + 12 = 190
    // high.
    const HIRect frame = CGRectMake(12, 12, 476, 166);
    HIViewSetFrame(control, &frame);
    SetWindowTitleWithCFString(window, CFSTR("Menus"));

    // The arrows of the pop-up cells, which the core's bundle installs beside its other pictures.
    for (const char* arrows : { "popupArrows_black.png", "popupArrows_white.png" })
        fs::copy_file(fs::path(CORE_RESOURCES) / ".." / "Hudlet" / arrows, resources / arrows);
    Add("Browse", true, "Back and forward", HotKey(L"keyboard", L"B", L"command+option"));
    orbimenuMenuMac* tabs = Add("Tabs", true, "Open and close tabs", HotKey(L"mouse", L"3"));
    Put(new orbimenuMenuSeparatorMac());
    orbimenuMenuMac* reading = Add("Reading", false, "Articles saved for later");
    Add("Mine", false, "", HotKey(L"zephrin", L"2"));
    // The list is sorted by name and "Reading" is selected before the window shows, so the picture
    // matches the sorted order.
    Order(kIconAndNameColumn);
    browser->Select(reading, kDataBrowserItemsAssign);
    ShowWindow(window);

    reading->StartShortcutCapture(*browser, false);
    ASSERT_TRUE(orbimenu::sEditField());
    // The first picture is taken while the capture's field is open; the capture is then stopped
    // before the second step.
    CGImageRef capturing = standin::toolkit::RenderWindow(window);
    ASSERT_NE(capturing, nullptr);
    orbimenu::StopEditingShortcut();

    // The middle mouse button is the "Tabs" menu's: choosing it for "Reading" asks first.
    const std::size_t sheets = standin::toolkit::SheetsShown().size();
    standin::toolkit::QueuePopUpChoice(5);
    // Tabs already has the key that choice 5 gives, so choosing it for Reading raises a caution
    // sheet instead of assigning at once.
    ClickHotKey(reading);
    ASSERT_EQ(standin::toolkit::SheetsShown().size(), sheets + 1);
    EXPECT_EQ(standin::toolkit::SheetsShown().back().type, kAlertCautionAlert);
    CGImageRef asking = standin::toolkit::RenderWindow(window);
    ASSERT_NE(asking, nullptr);
    // Cancel keeps the key with "Tabs", as the next check shows.
    ASSERT_TRUE(standin::toolkit::PressSheetButton(window, kHICommandCancel));
    EXPECT_EQ(W(tabs->orbimenuMenu::HotKeyText()), L" Middle");

    // The sheet hangs over the window's middle only while it asks.
    const std::size_t middle = CGImageGetWidth(asking) / 2;
    // The pixel six rows down in the middle column has the sheet's colour only in the picture
    // taken while the sheet asks.
    EXPECT_EQ(standin::graphics::PixelAt(asking, middle, 6), UInt32(standin::toolkit::kSheetBackgroundColour));
    EXPECT_NE(standin::graphics::PixelAt(capturing, middle, 6), UInt32(standin::toolkit::kSheetBackgroundColour));

    // Side by side on a window-grey ground, each under a line saying what it shows.
    const int margin = 10, caption = 20;
    // Both panels are laid out using the first picture's width: with panels 500 wide, the image is
    // 3 × 10 + 2 × 500 = 1030 wide.
    const double panelWidth = double(CGImageGetWidth(capturing));
    const int width = int(3 * margin + 2 * panelWidth);
    const int height = int(2 * margin + caption + std::max(CGImageGetHeight(capturing), CGImageGetHeight(asking)));
    cairo_surface_t* both = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(both);
    cairo_set_source_rgb(cr, 0.78, 0.78, 0.78);
    cairo_paint(cr);
    const std::pair<CGImageRef, const char*> panels[] = {
        { capturing, "Typing a shortcut for \"Reading\" (capture running)" },
        { asking, "Choosing the middle mouse button, which \"Tabs\" has" },
    };
    double x = margin;
    for (const auto& [image, text] : panels) {
        cairo_set_source_rgb(cr, 0.93, 0.93, 0.93);
        // A lighter ground is filled under each panel first, so any transparent parts of the
        // rendered window show it rather than the outer grey.
        cairo_rectangle(cr, x, margin + caption, double(CGImageGetWidth(image)), double(CGImageGetHeight(image)));
        cairo_fill(cr);
        cairo_set_source_surface(cr, standin::graphics::SurfaceOf(image), x, margin + caption);
        cairo_paint(cr);
        x += panelWidth + margin;
    }
    cairo_destroy(cr);
    // Captions through the toolkit's own fixed font: cairo's font selection would load fontconfig, whose caches
    // outlive the process's last free.
    CGContextRef captions = standin::graphics::CreateContextForSurface(both, true);
    x = margin;
    for (const auto& [image, text] : panels) {
        // Rect takes top, left, bottom, right: each caption fills the strip above its panel, from
        // the margin to margin + caption.
        const Rect box { SInt16(margin), SInt16(x), SInt16(margin + caption), SInt16(x + panelWidth) };
        CGContextSetRGBFillColor(captions, 0.1, 0.1, 0.1, 1);
        DrawThemeTextBox(PPx::CFString(text).Get(), kThemeSystemFont, kThemeStateActive, false, &box, 0, captions);
        x += panelWidth + margin;
    }
    CGContextRelease(captions);
    // Flush makes the toolkit's caption drawing visible in the surface's pixels before it is
    // wrapped as an image.
    cairo_surface_flush(both);
    CGImageRef picture = standin::graphics::CreateImageFromSurface(both); // takes the surface over
    fs::create_directories(CONFIG_SNAPSHOTS);
    EXPECT_TRUE(standin::graphics::WritePNGFile(picture, CONFIG_SNAPSHOTS "/menu-list.png"));
    // The picture owns the surface, so releasing it frees both; the two window renders are
    // released separately.
    CGImageRelease(picture);
    CGImageRelease(capturing);
    CGImageRelease(asking);
}

// The background program from an install tree with its device helper, and the list in this
// process: the capture's messages reach the program's own event server, and what a device button
// opens shows in the program's trace log.
class ShortcutCaptureEndToEnd : public MenuListTest {
protected:
    // Starts the installed background program against this process's list. It makes sure the
    // program has registered, that "Mail" is in front, and that the helper has been asked for
    // button 16 before any test runs.
    void SetUp() override
    {
        MenuListTest::SetUp();
        // The program's event server takes the stand-in's port.
        server.reset();
        const fs::path root = env.system_root();
        // Installs the build into the test's system root through the shell. Output is discarded
        // and the exit status must be 0.
        ASSERT_EQ(Run({"/bin/sh", "-c", "exec \"$0\" --install \"$1\" --prefix \"$2\" >/dev/null", CMAKE_PROGRAM,
                      BUILD_DIR, root.string()}).second,
            0);
        // The trace level makes the program write the log lines that the checks count.
        model_test::WriteFile(env.home() / "Library/Preferences/com.karvesta.trelvo.orbimenu.plist",
            "<plist version=\"1.0\"><dict><key>TraceLevel</key><integer>60</integer></dict></plist>");
        // Device button 16 opens "Main" in every application.
        model_test::WriteFile(env.home() / "Library/Preferences/Trelvo orbimenu Preferences/_System_/~hotkeys",
            "<HotKeys TargetApp=\"_System_\"><HotKey><Menu>Main</Menu><Key>3</Key><Device>zephrin</Device>"
            "<VirtualKey>16</VirtualKey></HotKey></HotKeys>");
        peers = root / PEERS_INSTALL_DIR;
        helperControl = root / DEVICE_HELPER_INSTALL_APP / "Contents/MacOS/TrelvoHelperControl";
        log = env.home() / "Library/Logs/Trelvoorbimenu.log";
        // The launcher's output goes to a file so a failed start can show it.
        launcher = std::make_unique<ChildProcess>(std::vector<std::string> {"/bin/sh", "-c", "exec \"$0\" >\"$1\" 2>&1",
            (root / LAUNCHER_INSTALL_EXE).string(), (env.root() / "launcher.out").string()});
        ASSERT_TRUE(trelvo::test::WaitUntil([this] { return LogCount("App::registerCallbacks") > 0; }))
            << model_test::ReadFile(env.root() / "launcher.out");
        // Another application in front; the program then asks the helper for button 16 alone.
        front = std::make_unique<ChildProcess>(std::vector<std::string> {(peers / "CommandServer").string(), "--name", "Mail"});
        ASSERT_TRUE(trelvo::test::WaitUntil([this] {
            const auto line = front->ReadLine(0.1);
            return line && *line == "ready";
        }));
        Run({(peers / "UserSwitch").string(), "front", "Mail"});
        // The program only asks the helper for the button once another application is in front, so
        // SetUp waits for that mask among the helper's clients.
        ASSERT_TRUE(trelvo::test::WaitUntil([this] {
            return Run({helperControl.string(), "clients"}).first.find("mask=0x00000010") != std::string::npos;
        }));
    }
    void TearDown() override
    {
        // The quit request's output is shown if the launcher does not end within the wait.
        if (launcher) {
            const auto quit = Run({(peers / "QuitApplication").string(), "Trelvo orbimenu Helper"});
            const pid_t pid = launcher->pid();
            EXPECT_TRUE(trelvo::test::WaitUntil([pid] { return Ended(pid); })) << quit.first;
            launcher.reset();
        }
        front.reset();
        Run({helperControl.string(), "quit"});
        // What the program started and left behind goes with the test.
        for (const auto& process : standin::ListProcesses())
            if (process.pid != getpid())
                kill(process.pid, SIGTERM);
        MenuListTest::TearDown();
    }

    using ChildProcess = trelvo_helper::testing::ChildProcess;
    static bool Ended(pid_t pid) { return trelvo_helper::testing::HasEnded(pid); }
    // Runs a program to its end, at most the wait limit for each line: its output and exit status.
    static std::pair<std::string, int> Run(const std::vector<std::string>& argv)
    {
        return trelvo_helper::testing::RunToEnd(argv, trelvo::test::kWaitLimit.count() / 1000.0);
    }
    // The whole log is read again on every call, and a missing log counts as zero. Each search
    // resumes past the last match, so matches are counted without overlap.
    std::size_t LogCount(const std::string& text) const
    {
        const std::string lines = fs::exists(log) ? model_test::ReadFile(log) : std::string();
        std::size_t count = 0;
        for (std::size_t at = lines.find(text); at != std::string::npos; at = lines.find(text, at + text.size()))
            ++count;
        return count;
    }
    bool LogReaches(const std::string& text, std::size_t count)
    {
        return trelvo::test::WaitUntil([&] { return LogCount(text) >= count; });
    }
    // Presses and releases device button 16 at the helper; what the helper answered.
    std::string PressDeviceButton()
    {
        // A press and a release, each answered by the helper on its own line; a working helper
        // gives "sent 1\nsent 1\n".
        return Run({helperControl.string(), "button", "down", "16"}).first + Run({helperControl.string(), "button", "up"}).first;
    }
    void PressEscape()
    {
        // The list's window in front, so the key reaches the field that has the focus.
        ShowWindow(window);
        SelectWindow(window);
        // The key is posted as user input and the loop runs to idle, so the field has handled it
        // before this returns.
        ASSERT_EQ(standin::events::PostUserInput(standin::events::KeyInput {kEventRawKeyDown, 53, 0, 0}), noErr);
        standin::events::RunUntilIdle();
    }

    static constexpr const char* kMenuShown = "App::showMenu rec'd";
    fs::path peers, helperControl, log;
    std::unique_ptr<ChildProcess> launcher, front;
};

TEST_F(ShortcutCaptureEndToEnd, ADeviceButtonOpensNoMenuWhileACaptureRunsAndOpensItAfterEscape)
{
    orbimenuMenuMac* row = Add("Tools", false);
    // The reinstall count is taken first; ending the capture must raise it by one.
    const std::size_t handlersInstalled = LogCount("HKE: reinstalling Quillon handler.");
    standin::toolkit::QueuePopUpChoice(1);
    ClickHotKey(row);
    ASSERT_TRUE(orbimenu::sEditField());
    // The capture was started from pop-up item 1, so the program must log the disable before the
    // button is pressed.
    ASSERT_TRUE(LogReaches("App::disableHK rec'd", 1));

    // The helper handed the press to the program, which opens nothing while the capture runs.
    ASSERT_EQ(PressDeviceButton(), "sent 1\nsent 1\n");
    // Waits the full two seconds and expects no menu at all, since the helper delivered the press
    // while hot keys were disabled.
    EXPECT_FALSE(trelvo::test::WaitUntil([this] { return LogCount(kMenuShown) > 0; }, std::chrono::seconds(2)));
    EXPECT_EQ(LogCount("Opening menu"), 0u);

    // Escape ends the capture, which sends the enable and makes the program reinstall its handler.
    PressEscape();
    ASSERT_FALSE(orbimenu::sEditField());
    ASSERT_TRUE(LogReaches("App::enableHK rec'd", 1));
    ASSERT_TRUE(LogReaches("HKE: reinstalling Quillon handler.", handlersInstalled + 1));
    ASSERT_EQ(PressDeviceButton(), "sent 1\nsent 1\n");
    ASSERT_TRUE(LogReaches(kMenuShown, 1)) << model_test::ReadFile(log);
    const fs::path main = env.home() / "Library/Preferences/Trelvo orbimenu Preferences/_System_/Main";
    // The log must name the "Main" menu file of the `_System_` preferences, which the hot key in
    // SetUp points to.
    EXPECT_GT(LogCount("<display_menu>" + main.string() + "</display_menu>"), 0u) << model_test::ReadFile(log);
    // Only the press after Escape opened a menu: the one during the capture left no showMenu line.
    EXPECT_EQ(LogCount(kMenuShown), 1u);
}

}
