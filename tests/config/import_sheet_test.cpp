/*
 * Tests the import sheet of the configuration window end to end. Each test writes offered menu
 * sets and working copies through the fixture, shows an ImportManager's sheet on a real document
 * window, then sends HI commands, chooser replies or mouse presses. It then checks the files, the
 * parent's modified flag and a log of what the parent heard. ParentWindow appends each 'rSet'
 * command and each close to that shared log, so a test checks both whether and in what order the
 * parent was told. TearDown cancels any sheet still up with 'not!' before the parent goes.
 */
#include "import_fixture.h"
#include "window_press.h"

#include "config/ImportManager.h"
#include "config/Importer.h"

#include <standin/ppxui.h>
#include <standin/process/registry.h>
#include <standin/process/socket.h>
#include <standin/toolkit/held_press.h>
#include <standin/toolkit/list_press.h>
#include <standin/toolkit/remote.h>
#include <standin/toolkit/sheets.h>

#include <optional>

namespace importtest {
namespace {

// Counts the commands the configuration window receives and notes the order of events on it.
class ParentWindow : private PPx::SpecificCommandDoer<'rSet'>, private PPx::WindowCloseDoer {
public:
    // Only the 'rSet' handler is installed here. The close handler waits for HandleClose, so a
    // test decides whether the parent sees closes at all.
    explicit ParentWindow(std::vector<std::string>* log) : mLog(log)
    {
        // Rect fields run top, left, bottom, right: a window at (40, 40) that is 760 wide and 460
        // tall.
        const Rect bounds { 40, 40, 500, 800 };
        CreateNewWindow(kDocumentWindowClass, kWindowCompositingAttribute, &bounds, &window);
        PPx::SpecificCommandDoer<'rSet'>::Install(GetWindowEventTarget(window));
        ShowWindow(window);
    }
    // Handlers come off before the window is disposed. The window is disposed only while
    // IsValidWindowPtr still holds for it.
    ~ParentWindow()
    {
        PPx::SpecificCommandDoer<'rSet'>::Remove();
        PPx::WindowCloseDoer::Remove();
        if (IsValidWindowPtr(window))
            DisposeWindow(window);
    }
    // The window's own close handling, installed before any sheet's.
    void HandleClose() { PPx::WindowCloseDoer::Install(GetWindowEventTarget(window)); }

    WindowRef window = nullptr;

private:
    // Each 'rSet' the window receives adds one entry, so the number of "rSet" entries is the
    // number of commands sent.
    OSStatus DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'rSet'>) override
    {
        mLog->push_back("rSet");
        return noErr;
    }
    // Logs the close as a separate entry, so a test can see it arrive after the sheet's own work
    // and after any 'rSet'.
    OSStatus DoWindowClose(PPx::SysCarbonEvent&, WindowRef) override
    {
        mLog->push_back("window closes");
        return noErr;
    }
    // Points at the fixture's log, which is declared before parent and so is destroyed after it.
    std::vector<std::string>* mLog;
};

// A button of the sheet pressed: its HI command, from its control.
OSStatus Press(WindowRef sheet, UInt32 command, ControlRef source = nullptr)
{
    // Builds a kEventCommandProcess event by hand and sends it straight to the sheet's target, so
    // the sheet's handlers run without any click. With a source control, the command carries
    // kHICommandFromControl, as a checkbox click would. Without one, only the command ID is set.
    // The handler's status is returned, and the event is released either way.
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, GetCurrentEventTime(), kEventAttributeNone, &event);
    // Zero-initialised, so attributes and source stay 0 when no control is given.
    HICommandExtended hiCommand {};
    hiCommand.commandID = command;
    if (source) {
        hiCommand.attributes = kHICommandFromControl;
        hiCommand.source.control = source;
    }
    SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof hiCommand, &hiCommand);
    const OSStatus status = SendEventToEventTarget(event, GetWindowEventTarget(sheet));
    ReleaseEvent(event);
    return status;
}

// Takes the list's top-level rows (those under kDataBrowserNoItem) and maps the first back to its
// row object. It returns that object only if it is an ImportSet, and an empty list gives null.
ImportSet* FirstSet(ImportManager* manager)
{
    const auto rows = standin::toolkit::BrowserItems(manager->List().GetControl(), kDataBrowserNoItem);
    return rows.empty() ? nullptr : dynamic_cast<ImportSet*>(DBx::DataBrowser::RowOf(rows.front()));
}

ControlRef Control(WindowRef window, OSType signature)
{
    // Starts null, so an ID the root does not hold comes back as null.
    ControlRef control = nullptr;
    HIViewFindByID(HIViewGetRoot(window), HIViewID { signature, 0 }, &control);
    return control;
}

class ImportSheet : public ImportFixture {
protected:
    void SetUp() override
    {
        // The fixture runs first, so its folders exist before the parent window and any sheet.
        ImportFixture::SetUp();
        parent = std::make_unique<ParentWindow>(&log);
    }
    void TearDown() override
    {
        // The sheet is cancelled while its parent is still alive. Only then is the parent reset,
        // and the fixture torn down last.
        if (IsValidWindowPtr(sheet))
            Press(sheet, 'not!');
        parent.reset();
        ImportFixture::TearDown();
    }
    // A sheet offering the sets, shown on the parent.
    ImportManager* ShowSheet(const std::vector<std::string>& offered)
    {
        // Each offered name becomes an FSRef to its offered folder before Show. The sheet's list
        // is therefore built from these folders, and the sheet's WindowRef is kept for SheetUp and
        // Press.
        auto* manager = new ImportManager;
        for (const std::string& set : offered) {
            FSRef ref {};
            standin::files::MakeRef(Offered(set).string(), ref);
            manager->AddToImportSet(&ref, nullptr);
        }
        manager->Show(parent->window);
        sheet = manager->SheetWindow();
        return manager;
    }
    // A valid sheet WindowRef is taken to mean the sheet is still shown.
    bool SheetUp() const { return IsValidWindowPtr(sheet); }

    std::vector<std::string> log;
    std::unique_ptr<ParentWindow> parent;
    WindowRef sheet = nullptr;
};

TEST_F(ImportSheet, ReplaceOffImportsAtOnceAndCloses)
{
    // "Nothing here" gets no files, so only one of the two offered folders becomes a row.
    WriteFile(Offered("Safari") / "Photo", Menu("p"));
    ImportManager* manager = ShowSheet({ "Safari", "Nothing here" });
    WindowRef shownOn = nullptr;
    EXPECT_EQ(GetSheetWindowParent(sheet, &shownOn), noErr);
    EXPECT_EQ(shownOn, parent->window);
    EXPECT_EQ(manager->List().NumItems(kDataBrowserItemAnyState, nullptr, false), 1u) << "a folder without menus is left out";
    // With replace off, as the nib starts it, OK imports without an alert, closes the sheet, marks
    // the parent modified and sends exactly one 'rSet'.
    EXPECT_EQ(Press(sheet, 'ok  '), noErr);
    EXPECT_FALSE(SheetUp());
    EXPECT_EQ(ReadFile(Working("Safari") / "Photo"), Menu("p"));
    EXPECT_TRUE(IsWindowModified(parent->window));
    EXPECT_EQ(log, std::vector<std::string> { "rSet" });
}

TEST_F(ImportSheet, ReplaceOnAsksFirstAndCancelKeepsTheSheet)
{
    WriteFile(Offered("Safari") / "Photo", Menu("p"));
    // A working menu that the import does not offer, to show what replacing removes.
    WriteFile(Working("Safari") / "Mine", Menu("m"));
    ShowSheet({ "Safari" });
    // The box is set to 1 first, then the command is sent from that control, so the handler reads
    // the box as on.
    SetControl32BitValue(Control(sheet, 'rAll'), 1);
    Press(sheet, 'rAll', Control(sheet, 'rAll'));
    ASSERT_TRUE(ImportMenu::replaceOrbimenus);
    const std::size_t alertsBefore = standin::toolkit::SheetsShown().size();

    Press(sheet, 'ok  ');
    // OK now puts up one more alert instead of importing.
    ASSERT_EQ(standin::toolkit::SheetsShown().size(), alertsBefore + 1);
    const auto& alert = standin::toolkit::SheetsShown().back();
    EXPECT_EQ(alert.type, kAlertCautionAlert);
    EXPECT_EQ(alert.parent, sheet) << "a sheet on the sheet";
    EXPECT_EQ(alert.error, u"Replace your menus with the imported ones?");
    EXPECT_FALSE(alert.otherButton.shown);
    // Cancel in the alert leaves the sheet up, the working menu in place and the parent
    // unmodified.
    ASSERT_TRUE(standin::toolkit::PressSheetButton(sheet, kHICommandCancel));
    EXPECT_TRUE(SheetUp());
    EXPECT_EQ(ReadFile(Working("Safari") / "Mine"), Menu("m"));
    EXPECT_FALSE(IsWindowModified(parent->window));

    Press(sheet, 'ok  ');
    // A second OK and a confirming alert replace the set: afterwards only the imported Photo is
    // left, and "Mine" is gone.
    ASSERT_TRUE(standin::toolkit::PressSheetButton(sheet, kHICommandOK));
    EXPECT_FALSE(SheetUp());
    EXPECT_EQ(Contents(Working("Safari")), (std::map<std::string, std::string> { { "Photo", Menu("p") } }));
    EXPECT_TRUE(IsWindowModified(parent->window));
}

TEST_F(ImportSheet, TogglingReplaceRedrawsNamesAndHotKeys)
{
    WriteFile(Offered("Safari") / "Photo", Menu("p"));
    // A working Photo of the same name, so the offered Photo clashes while replace is off.
    WriteFile(Working("Safari") / "Photo", Menu("m"));
    ImportManager* manager = ShowSheet({ "Safari" });
    const ControlRef list = manager->List().GetControl();
    ImportSet* set = FirstSet(manager);
    ASSERT_TRUE(set);
    auto name = [&] {
        // CopyText hands back a string the caller must release, which happens once it is
        // converted.
        CFStringRef text = set->Menus()[0]->CopyText(ImportItem::NameTag(), manager->List());
        const std::string shown = standin::cf::ToUtf8(text);
        CFRelease(text);
        return shown;
    };
    // With replace off, the clashing name is shown with a suffix; with replace on, nothing is kept
    // to clash with, so the plain name shows.
    EXPECT_EQ(name(), "Photo [1]");
    // Only updates made after this count are checked, so earlier drawing does not mix in.
    const std::size_t callsBefore = standin::toolkit::BrowserUpdateCalls(list).size();
    SetControl32BitValue(Control(sheet, 'rAll'), 1);
    Press(sheet, 'rAll', Control(sheet, 'rAll'));
    EXPECT_EQ(name(), "Photo");
    std::vector<DataBrowserPropertyID> redrawn;
    const auto calls = standin::toolkit::BrowserUpdateCalls(list);
    for (std::size_t i = callsBefore; i < calls.size(); ++i)
        redrawn.push_back(calls[i].property);
    // The toggle redraws the hot key column before the name column, and nothing else.
    EXPECT_EQ(redrawn, (std::vector<DataBrowserPropertyID> { kImportHotKeyColumn, kImportNameColumn }));
    // A new sheet starts from the box in the nib again.
    Press(sheet, 'not!');
    ShowSheet({ "Safari" });
    // replaceOrbimenus is a static flag, so this checks that showing a sheet resets it rather than
    // keeping the last sheet's choice.
    EXPECT_FALSE(ImportMenu::replaceOrbimenus);
}

TEST_F(ImportSheet, ClosingTheConfigurationWindowTakesTheSheetFirst)
{
    WriteFile(Offered("Safari") / "Photo", Menu("p"));
    // The parent's close handler goes in before ShowSheet, so the sheet's own close handling is
    // installed later and runs first.
    parent->HandleClose();
    ShowSheet({ "Safari" });
    EventRef close = nullptr;
    CreateEvent(nullptr, kEventClassWindow, kEventWindowClose, GetCurrentEventTime(), kEventAttributeNone, &close);
    SetEventParameter(close, kEventParamDirectObject, typeWindowRef, sizeof(WindowRef), &parent->window);
    SendEventToEventTarget(close, GetWindowEventTarget(parent->window));
    ReleaseEvent(close);
    EXPECT_FALSE(SheetUp());
    // The sheet is gone and "rSet" is logged before the parent's close, yet nothing was imported.
    EXPECT_EQ(log, (std::vector<std::string> { "rSet", "window closes" }));
    EXPECT_FALSE(fs::exists(Working("Safari") / "Photo"));
}

TEST_F(ImportSheet, TheHotKeyColumnOpensOnlyForHotKeys)
{
    WriteFile(Offered("Plain") / "Photo", Menu("p"));
    WriteFile(Offered("Keyed") / "Photo", Menu("p"));
    // Only Keyed offers hot keys.
    WriteFile(Offered("Keyed") / "~hotkeys", HotKeys({ HotKey("Photo", "P") }));
    struct Case {
        const char* set;
        bool open;
    };
    for (const Case& c : { Case { "Plain", false }, Case { "Keyed", true } }) {
        ImportManager* manager = ShowSheet({ c.set });
        // Photo alone gives a hot key column of width 0. With a ~hotkeys file, it opens to at
        // least 60. The name column is at least 120 either way.
        const UInt16 width = manager->List().ColumnWidth(kImportHotKeyColumn);
        if (c.open)
            EXPECT_GE(width, 60) << c.set;
        else
            EXPECT_EQ(width, 0) << c.set;
        EXPECT_GE(manager->List().ColumnWidth(kImportNameColumn), 120) << c.set;
        Press(sheet, 'not!');
    }
    EXPECT_TRUE(Contents(Working("Keyed")).empty()) << "cancel imports nothing";
}

TEST_F(ImportSheet, NothingCheckedLeavesTheWindowUnmodified)
{
    WriteFile(Offered("Safari") / "Photo", Menu("p"));
    ImportManager* manager = ShowSheet({ "Safari" });
    ImportSet* set = FirstSet(manager);
    ASSERT_TRUE(set);
    // Unchecks the whole set, so OK has nothing to import.
    set->SetProperty(ImportItem::CheckTag(), manager->List(), 0);
    Press(sheet, 'ok  ');
    EXPECT_FALSE(SheetUp());
    // The sheet still closes and still sends one 'rSet', but the parent is not marked modified.
    EXPECT_FALSE(IsWindowModified(parent->window));
    EXPECT_EQ(log, std::vector<std::string> { "rSet" });
}

TEST_F(ImportSheet, AnErrorAfterAChangeSaysSoAndLeavesTheWindowModifiedAndTheSheetUp)
{
    WriteFile(Offered("A") / "Photo", Menu("p"));
    WriteFile(Offered("B") / "Photo", Menu("p"));
    ShowSheet({ "A", "B" });
    // B's working copy can no longer be made.
    const fs::path setFolder = Working("B").parent_path();
    fs::remove_all(setFolder);
    WriteFile(setFolder, "in the way");
    testing::internal::CaptureStderr();
    Press(sheet, 'ok  ');
    const std::string errors = testing::internal::GetCapturedStderr();
    // The failure is reported on stderr with this prefix, the sheet stays up for another try, A's
    // menu is already written and the parent is marked modified, yet no 'rSet' is sent.
    EXPECT_NE(errors.find("import: stopped: "), std::string::npos) << errors;
    EXPECT_TRUE(SheetUp());
    EXPECT_EQ(ReadFile(Working("A") / "Photo"), Menu("p"));
    EXPECT_TRUE(IsWindowModified(parent->window));
    EXPECT_TRUE(log.empty());
}

// Listing the offered sets makes nothing: a set folder made then would show as a new set next time.
TEST_F(ImportSheet, CancelLeavesNoFolderBehind)
{
    WriteFile(Offered("Safari") / "Photo", Menu("p"));
    WriteFile(Offered("Safari") / "~hotkeys", HotKeys({ HotKey("Photo", "P") }));
    // Two levels above a working menu is the folder holding every working set. It is made empty
    // first, so anything created by showing or cancelling would show up in Contents.
    const fs::path preferences = Working("Safari").parent_path().parent_path();
    fs::create_directories(preferences);
    ShowSheet({ "Safari" });
    Press(sheet, 'not!');
    EXPECT_FALSE(SheetUp());
    EXPECT_TRUE(Contents(preferences).empty());
}

// What the sheet cannot take as a menu set or a menu is not offered, and a line says why: a
// name that text cannot carry would name another file; a file too large to be a menu is no menu.
TEST_F(ImportSheet, WhatCannotBeTakenIsNotOfferedAndSaysSo)
{
    // A name the sheet reports as not UTF-8, used both as a set folder and as a menu.
    const std::string bad = "bad\xCBname";
    WriteFile(Offered(bad) / "Photo", Menu("p"));
    WriteFile(Offered("Safari") / "Photo", Menu("p"));
    WriteFile(Offered("Safari") / bad, Menu("b"));
    WriteFile(Offered("Safari") / "Big", "");
    // 8 << 20 is 8388608; one byte more gives 8388609, just past the limit named in the message.
    fs::resize_file(Offered("Safari") / "Big", (std::uintmax_t(8) << 20) + 1);
    testing::internal::CaptureStderr();
    ImportManager* manager = ShowSheet({ bad, "Safari" });
    const std::string errors = testing::internal::GetCapturedStderr();
    // The bad set is dropped, leaving one row, and that set keeps only Photo of its three files.
    EXPECT_EQ(manager->List().NumItems(kDataBrowserItemAnyState, nullptr, false), 1u);
    ImportSet* set = FirstSet(manager);
    ASSERT_TRUE(set);
    ASSERT_EQ(set->Menus().size(), 1u);
    EXPECT_EQ(standin::cf::ToUtf8(set->Menus()[0]->Name().Get()), "Photo");
    for (const std::string& line : { "the menu set " + Offered(bad).string() + " is not offered: its name is not UTF-8",
             "the menu " + (Offered("Safari") / bad).string() + " is not offered: its name is not UTF-8",
             "the menu " + (Offered("Safari") / "Big").string() + " is not offered: it is larger than 8388608 bytes" })
        EXPECT_NE(errors.find(line), std::string::npos) << line << "\n" << errors;

    Press(sheet, 'ok  ');
    const fs::path preferences = Working("Safari").parent_path().parent_path();
    // Contents lists folders with a trailing slash and empty text, so only the one set folder was
    // created.
    EXPECT_EQ(Contents(preferences), (std::map<std::string, std::string> { { "Safari/", "" } }));
    EXPECT_EQ(Contents(Working("Safari")), (std::map<std::string, std::string> { { "Photo", Menu("p") } }));
}

// The import chooser and what it hands to the sheet.
class NavDialogsImport : public ImportSheet {
protected:
    // The sheet some window shows on the parent, or null.
    WindowRef SheetOnParent() const
    {
        // Walks every window and skips the parent itself. It returns the first window whose sheet
        // parent is the parent.
        for (WindowRef window = GetWindowList(); window; window = GetNextWindow(window)) {
            WindowRef shownOn = nullptr;
            if (window != parent->window && GetSheetWindowParent(window, &shownOn) == noErr && shownOn == parent->window)
                return window;
        }
        return nullptr;
    }
    void SetFinderFlags(const fs::path& path, UInt16 flags)
    {
        FSRef ref {};
        standin::files::MakeRef(path.string(), ref);
        FSCatalogInfo info {};
        FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr);
        // The 16-bit Finder flags follow the type and creator in FileInfo, at bytes 8 and 9, high
        // byte first.
        info.finderInfo[8] = UInt8(flags >> 8);
        info.finderInfo[9] = UInt8(flags);
        ASSERT_EQ(FSSetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info), noErr);
    }
};

TEST_F(NavDialogsImport, TheChooserShowsExportedFoldersAndPackagesOnlyAndCancelReloads)
{
    standin::nav::ForgetDialogs();
    const fs::path chooser = env.root() / "chooser";
    for (const char* folder : { "Mine.omexport", "Plain", "App.app", "Other.pkg", "Bundled.omexport" })
        fs::create_directories(chooser / folder);
    WriteFile(chooser / "file.omexport", "x");
    // The bundle bit goes on one .pkg folder and one .omexport folder, to show which one the
    // chooser needs.
    SetFinderFlags(chooser / "Other.pkg", kHasBundle);
    SetFinderFlags(chooser / "Bundled.omexport", kHasBundle);

    Importer::AskForMenuSets(parent->window);
    standin::nav::Reply reply;
    reply.action = kNavUserActionCancel;
    reply.shownFolder = chooser.string();
    ASSERT_TRUE(standin::nav::AnswerDialog(parent->window, reply));

    const auto dialogs = standin::nav::Dialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    const auto& record = dialogs[0];
    EXPECT_EQ(record.kind, standin::nav::DialogKind::GetFile);
    EXPECT_EQ(record.flags, 0x1441u);
    EXPECT_EQ(record.modality, kWindowModalityWindowModal);
    EXPECT_EQ(record.parent, parent->window);
    EXPECT_EQ(record.message, "Choose the exported menu sets to import.");
    // Each .omexport folder is shown, with or without the bundle bit, as is the bundled .pkg. An
    // .app folder, a plain folder and a file named .omexport are not.
    EXPECT_EQ(record.filtered, (std::vector<std::pair<std::string, bool>> { { "App.app", false },
                                   { "Bundled.omexport", true }, { "Mine.omexport", true }, { "Other.pkg", true },
                                   { "Plain", false }, { "file.omexport", false } }));
    // Even a cancelled chooser is disposed and sends one 'rSet', and no sheet follows.
    EXPECT_TRUE(record.disposed);
    EXPECT_EQ(log, std::vector<std::string> { "rSet" });
    EXPECT_EQ(SheetOnParent(), nullptr);
}

TEST_F(NavDialogsImport, AChosenExportOffersItsVisibleSetsOnly)
{
    const fs::path exported = env.root() / "Export.omexport";
    for (const char* set : { "Safari", "Finder", "~temp", ".dot", "Hidden" })
        WriteFile(exported / set / "Photo", Menu(set));
    // Of the five sets, one starts with "~", one with ".", and this one is marked invisible.
    SetFinderFlags(exported / "Hidden", kIsInvisible);
    WriteFile(env.root() / "elsewhere" / "Photo", Menu("elsewhere"));
    // A set that is a symlink to a folder outside the export.
    fs::create_directory_symlink(env.root() / "elsewhere", exported / "Linked");

    Importer::AskForMenuSets(parent->window);
    standin::nav::Reply reply;
    reply.action = kNavUserActionOpen;
    reply.selection = { exported.string() };
    ASSERT_TRUE(standin::nav::AnswerDialog(parent->window, reply));
    sheet = SheetOnParent();
    ASSERT_TRUE(sheet);
    Press(sheet, 'ok  ');
    EXPECT_FALSE(SheetUp());
    const fs::path preferences = Working("Safari").parent_path().parent_path();
    std::vector<std::string> imported;
    for (const auto& [name, text] : Contents(preferences))
        imported.push_back(name);
    // Only the two plain, visible sets were imported; the map gives them in sorted order.
    EXPECT_EQ(imported, (std::vector<std::string> { "Finder/", "Safari/" }));
    EXPECT_EQ(ReadFile(Working("Finder") / "Photo"), Menu("Finder"));
}

HIPoint CellPoint(ControlRef list, DBx::DataBrowser::Item* row, DataBrowserPropertyID column, CGFloat dx)
{
    // Turns the row object into its item ID; dx is the offset into the cell where the press lands.
    return configtest::CellPointInWindow(list, DBx::DataBrowser::IDOf(row), column, dx);
}

// The sheet as its nib makes it: rows of the nib's height, the columns at its widths, and a press on
// a box or a triangle where it is drawn (the list stands at 20, 40) works it.
TEST_F(ImportSheet, ThePressesOfAPersonWorkTheSheetAsItsNibLaysItOut)
{
    WriteFile(Offered("Safari") / "Photo", Menu("Edit pictures"));
    WriteFile(Offered("Safari") / "Mail", Menu("Write letters"));
    ImportManager* manager = ShowSheet({ "Safari" });
    ControlRef list = manager->List().GetControl();
    HIRect frame {};
    HIViewGetFrame(list, &frame);
    // The press points rely on the list standing where the nib puts it.
    ASSERT_EQ(frame.origin.x, 20);
    ASSERT_EQ(frame.origin.y, 40);
    UInt16 height = 0, description = 0;
    GetDataBrowserTableViewRowHeight(list, &height);
    GetDataBrowserTableViewNamedColumnWidth(list, kImportDescriptionColumn, &description);
    EXPECT_GT(height, 0) << "rows are drawn and pressed";
    EXPECT_EQ(description, 180);
    ImportSet* set = FirstSet(manager);
    ASSERT_TRUE(set);
    ImportMenu* mail = MenuNamed(set, "Mail");
    ASSERT_TRUE(mail);

    // A press 5 into Mail's box unchecks it, and the set shows mixed because Photo stays checked.
    configtest::PressAtWindowPoint(sheet, CellPoint(list, mail, kImportCheckColumn, 5));
    EXPECT_FALSE(mail->IsChecked()) << "the box was pressed";
    EXPECT_EQ(set->CheckedValue(), kThemeButtonMixed);
    configtest::PressAtWindowPoint(sheet, CellPoint(list, mail, kImportCheckColumn, 5));
    EXPECT_TRUE(mail->IsChecked());

    // A press 4 into the set's name cell hits its triangle: one row is visible while closed, and
    // three (set and two menus) once it is reopened.
    configtest::PressAtWindowPoint(sheet, CellPoint(list, set, kImportNameColumn, 4));
    EXPECT_EQ(manager->List().NumItems(kDataBrowserItemAnyState, nullptr, true), 1u) << "the triangle closes the set";
    configtest::PressAtWindowPoint(sheet, CellPoint(list, set, kImportNameColumn, 4));
    EXPECT_EQ(manager->List().NumItems(kDataBrowserItemAnyState, nullptr, true), 3u);
}

// A person's press from another program, as WindowControl gives it: the press held through its
// release at the same point, then the press at a point of the screen.
void PressFromOutside(standin::ProcessChannel& channel, Point global)
{
    // The steps frame puts vertical before horizontal, followed by three zero words; the click
    // frame puts horizontal first, followed by one zero word.
    standin::Bytes steps;
    standin::PutU32(steps, 1);
    standin::PutU16(steps, kMouseTrackingMouseUp);
    standin::PutU16(steps, UInt16(global.v));
    standin::PutU16(steps, UInt16(global.h));
    for (int field = 0; field < 3; ++field)
        standin::PutU32(steps, 0);
    standin::Bytes press;
    standin::PutU16(press, UInt16(global.h));
    standin::PutU16(press, UInt16(global.v));
    standin::PutU32(press, 0);
    for (standin::Frame frame : { standin::Frame { standin::toolkit::kHeldPressFrame, steps },
             standin::Frame { standin::toolkit::kClickFrame, press } }) {
        ASSERT_TRUE(channel.Send(frame));
        std::optional<standin::Frame> reply;
        // Runs the event loop in passes of 0.05 s, up to 200 of them (about 10 seconds), until the
        // reply arrives. The reply's first word must be 1.
        for (int i = 0; i < 200 && !reply; ++i) {
            standin::events::RunOnePass(0.05);
            reply = channel.TryReceive();
        }
        ASSERT_TRUE(reply);
        EXPECT_EQ(standin::GetU32(reply->payload.data()), 1u);
    }
}

// A press where the sheet's list draws no cell (right of its columns) ends with its release: the
// next press, on Import where the nib draws it, imports.
TEST_F(ImportSheet, APressRightOfTheColumnsLeavesTheNextPressItsOwn)
{
    // Registers this process and serves the toolkit on a socket. The channel to its own pid then
    // delivers presses as another program would.
    const auto registration = standin::RegisterProcess("Import sheet", 'Impt', "");
    standin::toolkit::ServeOverProcessSocket();
    const auto channel = standin::ProcessChannel::Open(getpid());
    ASSERT_TRUE(channel);
    WriteFile(Offered("Safari") / "Photo", Menu("Edit pictures"));
    ImportManager* manager = ShowSheet({ "Safari" });
    Rect bounds {};
    GetWindowBounds(sheet, kWindowGlobalPortRgn, &bounds);
    // Converts a view-local point to window coordinates, then adds the window's global top-left.
    // Point takes v before h.
    const auto global = [&](ControlRef view, CGPoint local) {
        HIViewConvertPoint(&local, view, nullptr);
        return Point { SInt16(bounds.top + local.y), SInt16(bounds.left + local.x) };
    };
    ControlRef list = manager->List().GetControl();
    HIRect frame {};
    HIViewGetFrame(list, &frame);
    // 4 inside the list's right edge, 30 down, where the check that follows confirms there is no
    // cell.
    const CGPoint pastTheColumns = CGPointMake(frame.size.width - 4, 30);
    ASSERT_EQ(standin::toolkit::BrowserPlaceAt(list, pastTheColumns).part, standin::toolkit::BrowserPlace::kEmpty);
    PressFromOutside(*channel, global(list, pastTheColumns));

    ControlRef import = Control(sheet, 'ok  ');
    ASSERT_TRUE(import);
    HIViewGetFrame(import, &frame);
    PressFromOutside(*channel, global(import, CGPointMake(frame.size.width / 2, frame.size.height / 2)));
    EXPECT_FALSE(SheetUp()) << "the press on Import was taken for the one before";
    EXPECT_EQ(ReadFile(Working("Safari") / "Photo"), Menu("Edit pictures"));
    // No mouse steps from the first press are left waiting to be applied to the second.
    EXPECT_EQ(standin::toolkit::PendingMouseSteps(), 0u);
}

TEST_F(ImportSheet, APictureOfTheSheet)
{
    // Working menus and hot keys give the sheet a clash to draw. "Set 10" and "Set 2" show how set
    // names are ordered.
    WriteFile(Working("Safari") / "Photo", Menu("mine"));
    WriteFile(Working("Safari") / "~hotkeys", HotKeys({ HotKey("Photo", "P") }));
    WriteFile(Offered("Safari") / "Photo", Menu("Edit pictures"));
    WriteFile(Offered("Safari") / "Mail", Menu("Write letters"));
    WriteFile(Offered("Safari") / "~hotkeys", HotKeys({ HotKey("Photo", "P"), HotKey("Mail", "M") }));
    WriteFile(Offered("Set 2") / "Tabs", Menu("Open tabs"));
    WriteFile(Offered("Set 10") / "Links", Menu("Follow links"));
    ImportManager* manager = ShowSheet({ "Safari", "Set 10", "Set 2" });
    DBx::DataBrowser& list = manager->List();
    ImportSet* safari = nullptr;
    // The set is found by name rather than as the first row, since three sets are offered.
    for (DataBrowserItemID id : standin::toolkit::BrowserItems(list.GetControl(), kDataBrowserNoItem))
        if (auto* set = dynamic_cast<ImportSet*>(DBx::DataBrowser::RowOf(id)); set && standin::cf::ToUtf8(set->Name().Get()) == "Safari")
            safari = set;
    ASSERT_TRUE(safari);
    MenuNamed(safari, "Mail")->SetProperty(ImportItem::CheckTag(), list, 0);
    // Lets pending drawing finish before the window is rendered.
    standin::events::RunUntilIdle();

    CGImageRef picture = standin::toolkit::RenderWindow(sheet);
    ASSERT_NE(picture, nullptr);
    fs::create_directories(CONFIG_SNAPSHOTS);
    EXPECT_TRUE(standin::graphics::WritePNGFile(picture, CONFIG_SNAPSHOTS "/import-sheet.png"));
    Rect cell {};
    ASSERT_EQ(GetDataBrowserItemPartBounds(list.GetControl(), DBx::DataBrowser::IDOf(safari), kImportDescriptionColumn, 0,
                  &cell), noErr);
    HIRect frame {};
    HIViewGetFrame(list.GetControl(), &frame);
    // Cell bounds are taken relative to the list, so the list's frame origin is added. The sample
    // lies 20 into Safari's description cell, at its vertical middle.
    const UInt32 band = standin::graphics::PixelAt(picture, std::size_t(frame.origin.x + cell.left + 20),
        std::size_t(frame.origin.y + (cell.top + cell.bottom) / 2));
    // The set's gray band, give or take rounding.
    for (int shift : { 16, 8, 0 })
        EXPECT_NEAR(int((band >> shift) & 0xFF), int((0xA3ADC2u >> shift) & 0xFF), 3) << std::hex << band;
    // The three colour channels are checked within 3 of each other before the rendered image is
    // released.
    CGImageRelease(picture);
}

}
}
