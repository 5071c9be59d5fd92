// Saving the configuration window's menu sets: the commit on real folders, what the listening
// application (a TrelvoHelper at its installed place) and the event server (a stand-in command
// server) are told, and the window's modified mark.

#include "config_window_fixture.h"
#include "current_click.h"
#include "window_press.h"
#include "ModelFixture.h"

#include "EventServerPort.h"
#include "command_server/command_server_process.h"
#include "config/CommitMenuSets.h"
#include "config/UpdateCfgMessages.h"
#include "support/runtime_support.h"
#include "trelvo_helper/child_process.h"
#include "trelvo_helper/control.h"
#include "trelvo_helper/helper_process.h"

#include "config/CorvantConfigView.h"
#include "config/orbimenuCmdMac.h"
#include "config/orbimenuConfigPane.h"
#include "config/orbimenuMenuSetMac.h"
#include "config/orbimenuMenuCmdsMac.h"

#include <standin/ae.h>
#include <standin/events.h>
#include <standin/core/write_failure.h>
#include <standin/process.h>
#include <standin/nav.h>
#include <standin/toolkit/sheets.h>

#include <dirent.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

using model_test::ReadFile;
using model_test::WriteFile;

ino_t InodeOf(const fs::path& path)
{
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_ino;
}

// The sub-folders of a folder in the order the file system lists them, as `ls -U` shows them.
std::vector<std::string> Listing(const fs::path& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != ".." && fs::is_directory(fs::symlink_status(folder / name)))
                names.push_back(name);
        }
        closedir(dir);
    }
    return names;
}

std::string Joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ",") + name;
    return text;
}

// A stand-in event server on a port of its own, as the background program's.
class WithEventServer : public configtest::ConfigWindowTest {
protected:
    void SetUp() override
    {
        ConfigWindowTest::SetUp();
        const int port = runtime_test::FreePort();
        runtime_test::WritePortPreference(env, qvx::kDeviceEventServerAppId, qvx::kDeviceEventServerPort, port);
        server = std::make_unique<command_server::testing::CommandServerProcess>("Event server", port);
    }
    void TearDown() override
    {
        server.reset();
        ConfigWindowTest::TearDown();
    }

    std::unique_ptr<command_server::testing::CommandServerProcess> server;
};

// A configuration window the test opens into `view`, closed after it.
class WithConfigView : public WithEventServer {
protected:
    void TearDown() override
    {
        // What the commands queued runs while the window is there.
        standin::events::RunUntilIdle();
        if (view) {
            DeleteConfigView(view);
            DisposeWindow(window);
        }
        // The sets' palettes filled the process-wide command table.
        orbimenuMenuCmds::ReleaseGlobalCommands();
        orbimenuMenuCmds::Commands().clear();
        WithEventServer::TearDown();
    }

    CorvantConfigView* view = nullptr;
    WindowRef window = nullptr;
};

class SaveRevertCommit : public WithEventServer {
protected:
    void SetUp() override
    {
        WithEventServer::SetUp();
        const Rect bounds { 100, 100, 300, 400 };
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowCompositingAttribute, &bounds, &window), noErr);
    }
    void TearDown() override
    {
        standin::ClearWriteFailures();
        DisposeWindow(window);
        helper.reset();
        WithEventServer::TearDown();
    }
    // The device helper started from its installed place, where "ZephrinFBAPath" points.
    void StartListeningApplication()
    {
        const fs::path bundle
            = env.system_root() / "Library/PreferencePanes/Trelvo.prefPane/Contents/Resources/TrelvoHelper.app";
        fs::create_directories(bundle / "Contents/MacOS");
        fs::copy_file(TRELVO_HELPER_INFO, bundle / "Contents/Info.plist");
        fs::copy_file(trelvo_helper::testing::HelperPath(), bundle / "Contents/MacOS/TrelvoHelper");
        // Where the installed helper finds its libraries.
        fs::create_directory_symlink(BUILD_LIBRARIES, bundle.parent_path() / "lib");
        helper = std::make_unique<trelvo_helper::testing::ChildProcess>(
            std::vector<std::string> { (bundle / "Contents/MacOS/TrelvoHelper").string() });
        ASSERT_EQ(helper->ReadLine(), "ready");
    }
    // What the helper recorded.
    std::vector<std::string> Notices()
    {
        const auto outcome = trelvo_helper::SendControl({ "log" });
        return outcome.reply ? trelvo_helper::testing::SplitLines(outcome.reply->text) : std::vector<std::string> {};
    }
    // The "update_cfg" values the event server received.
    std::vector<std::string> UpdateCfgValues()
    {
        std::vector<std::string> values;
        for (const std::string& request : server->Requests()) {
            const std::string open = "<update_cfg>", close = "</update_cfg>";
            EXPECT_EQ(request.rfind(open, 0), 0u) << request;
            EXPECT_LE(request.size(), kMostEventMessageBytes);
            values.push_back(request.substr(open.size(), request.size() - open.size() - close.size()));
        }
        return values;
    }

    WindowRef window = nullptr;
    std::unique_ptr<trelvo_helper::testing::ChildProcess> helper;
};

}

TEST_F(SaveRevertCommit, WithNothingChangedEverySetIsRewrittenAndBothAreTold)
{
    const fs::path s = Settings();
    for (const char* set : { "A", "B" }) {
        WriteFile(s / set / "Main", "menu");
        WriteFile(s / set / "~temp/Main", "menu");
    }
    WriteFile(s / "A/Behind its back", "x");
    WriteFile(s / "~skins/Skin/skin.xml", "skin");
    const ino_t before = InodeOf(s / "A/Main");
    StartListeningApplication();
    SetWindowModified(window, true);

    CommitMenuSets(window);

    EXPECT_FALSE(IsWindowModified(window));
    EXPECT_NE(InodeOf(s / "A/Main"), before) << "the file was written anew";
    EXPECT_EQ(ReadFile(s / "A/Main"), "menu");
    EXPECT_FALSE(fs::exists(s / "A/Behind its back"));
    EXPECT_EQ(ReadFile(s / "~skins/Skin/skin.xml"), "skin");
    ASSERT_TRUE(trelvo::test::WaitUntil([&] { return !server->Requests().empty() && !Notices().empty(); }));
    EXPECT_EQ(UpdateCfgValues(), (std::vector<std::string> { Joined(Listing(s)) }));
    EXPECT_EQ(Listing(s).size(), 3u);
    EXPECT_EQ(Notices(), (std::vector<std::string> { "3DCM 3dUP" }));
}

TEST_F(SaveRevertCommit, TheListeningApplicationHearsOfASaveOnlyWhileItRuns)
{
    WriteFile(Settings() / "A/~temp/Main", "menu");
    CommitMenuSets(window);
    ASSERT_TRUE(trelvo::test::WaitUntil([&] { return !server->Requests().empty(); }));
    EXPECT_EQ(UpdateCfgValues(), (std::vector<std::string> { "A" }));
    StartListeningApplication();
    EXPECT_TRUE(Notices().empty()) << "nothing was waiting for it";
}

// A file that cannot be copied keeps the set's old file and the window its mark; the other sets
// are committed and the background program is still told.
TEST_F(SaveRevertCommit, AFailedCopyKeepsTheMarkAndTheOldFile)
{
    const fs::path s = Settings();
    for (const char* set : { "A", "B" }) {
        WriteFile(s / set / "Main", "old");
        WriteFile(s / set / "~temp/Main", "new");
    }
    standin::FailNextWriteInto((s / "A").string());
    SetWindowModified(window, true);

    testing::internal::CaptureStderr();
    CommitMenuSets(window);
    const std::string diagnostics = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(IsWindowModified(window));
    EXPECT_EQ(ReadFile(s / "A/Main"), "old");
    EXPECT_EQ(ReadFile(s / "B/Main"), "new");
    EXPECT_NE(diagnostics.find("could not save \"" + (s / "A/Main").string() + "\""), std::string::npos) << diagnostics;
    ASSERT_TRUE(trelvo::test::WaitUntil([&] { return !server->Requests().empty(); }));
    EXPECT_EQ(UpdateCfgValues(), (std::vector<std::string> { Joined(Listing(s)) }));

    CommitMenuSets(window);
    EXPECT_FALSE(IsWindowModified(window));
    EXPECT_EQ(ReadFile(s / "A/Main"), "new");
}

// A value of which no URL can be made ends the save after the folders were written.
TEST_F(SaveRevertCommit, AListeningApplicationWithoutAURLEndsTheSaveWithNilReference)
{
    const fs::path strings = app / "Contents/Resources/English.lproj/Localizable.strings";
    const std::string original = ReadFile(strings);
    for (const char* value : { "", "not a URL" }) {
        SCOPED_TRACE(value);
        std::ofstream(strings) << original << "\n\"ZephrinFBAPath\" = \"" << value << "\";\n";
        qvx::SetBundle(PPx::CFString(app.string()).UseRef());
        WriteFile(Settings() / "A/~temp/Main", value);
        SetWindowModified(window, true);
        try {
            CommitMenuSets(window);
            ADD_FAILURE() << "no error";
        } catch (const PPx::RuntimeError& error) {
            EXPECT_EQ(error.What(), 'cfnr');
        }
        EXPECT_EQ(ReadFile(Settings() / "A/Main"), value);
        EXPECT_TRUE(IsWindowModified(window));
        EXPECT_TRUE(server->Requests().empty());
    }
}

// Names past what the event server keeps of one message go in several messages of whole names.
TEST_F(SaveRevertCommit, ManySetsReachTheEventServerAsSeveralMessages)
{
    for (int i = 0; i < 12; ++i)
        fs::create_directories(Settings() / (std::to_string(i) + std::string(200, 'x')));
    CommitMenuSets(window);
    ASSERT_TRUE(trelvo::test::WaitUntil([&] { return server->Requests().size() >= 3; }));
    const std::vector<std::string> values = UpdateCfgValues();
    EXPECT_EQ(values.size(), 3u); // four names of 201 or 202 bytes fit 998
    std::string joined;
    for (const std::string& value : values)
        joined += (joined.empty() ? "" : ",") + value;
    EXPECT_EQ(joined, Joined(Listing(Settings())));
}

namespace {

// The configuration window itself: its 'save' and 'rvrt' commands and its answer to the
// menu-sets-changed Apple event.
class SaveRevertPane : public WithConfigView {
protected:
    void SetUp() override
    {
        WithConfigView::SetUp();
        WriteFile(Settings() / "A/Main", "saved");
        view = CreateConfigView(nullptr, false);
        ASSERT_NE(view, nullptr);
        window = GetWindowRef(view);
        // An edit the window wrote into the set's working copy, which opening it made.
        WriteFile(Settings() / "A/~temp/Main", "edited");
    }
    OSStatus Command(UInt32 command) { return PPx::EventUtils::SendCommandID(command, GetWindowEventTarget(window)); }
    // Runs the registered answer to a '3DCM' event with that ID, as the event layer would.
    OSErr MenuSetsEvent(AEEventID id)
    {
        AEEventHandlerUPP handler = nullptr;
        URefCon refCon = nullptr;
        if (AEGetEventHandler('3DCM', '3dUP', &handler, &refCon, false) != noErr)
            return errAEHandlerNotFound;
        ProcessSerialNumber self { 0, kCurrentProcess };
        AEAddressDesc target {};
        AECreateDesc(typeProcessSerialNumber, &self, sizeof self, &target);
        AppleEvent event {}, reply {};
        AECreateAppleEvent('3DCM', id, &target, kAutoGenerateReturnID, kAnyTransactionID, &event);
        AECreateAppleEvent('aevt', 'ansr', &target, kAutoGenerateReturnID, kAnyTransactionID, &reply);
        const OSErr result = handler(&event, &reply, refCon);
        AEDisposeDesc(&reply);
        AEDisposeDesc(&event);
        AEDisposeDesc(&target);
        return result;
    }
};

// Records the reload command the pane sends to show the selected set again.
struct ReloadCount {
    ReloadCount()
    {
        const EventTypeSpec spec { 'Pcmd', 'rSet' };
        InstallEventHandler(GetApplicationEventTarget(),
            [](EventHandlerCallRef next, EventRef event, void* data) -> OSStatus {
                ++static_cast<ReloadCount*>(data)->count;
                return CallNextEventHandler(next, event);
            },
            1, &spec, this, &handler);
    }
    ~ReloadCount() { RemoveEventHandler(handler); }
    int count = 0;
    EventHandlerRef handler = nullptr;
};

}

TEST_F(SaveRevertPane, SaveCommitsAndPassesTheCommandOn)
{
    SetWindowModified(window, true);
    EXPECT_EQ(Command('save'), eventNotHandledErr);
    EXPECT_EQ(ReadFile(Settings() / "A/Main"), "edited");
    EXPECT_FALSE(IsWindowModified(window));
    ASSERT_TRUE(trelvo::test::WaitUntil([&] { return !server->Requests().empty(); }));
    EXPECT_EQ(server->Requests()[0].rfind("<update_cfg>", 0), 0u);
}

TEST_F(SaveRevertPane, TheRevertSheetCancelsOrRevertsAndClearsTheMark)
{
    ReloadCount reloads;
    SetWindowModified(window, true);
    EXPECT_EQ(Command('rvrt'), noErr);
    const auto& sheets = standin::toolkit::SheetsShown();
    ASSERT_FALSE(sheets.empty());
    const standin::toolkit::SheetRecord sheet = sheets.back();
    EXPECT_EQ(sheet.type, kAlertCautionAlert);
    EXPECT_EQ(sheet.parent, window);
    EXPECT_EQ(sheet.error, u"Do you want to revert your menu sets to their saved state?");
    EXPECT_EQ(sheet.explanation, u"The changes you made since the last save are lost.");
    EXPECT_EQ(sheet.defaultButton.text, u"Revert");
    EXPECT_TRUE(sheet.cancelButton.shown);
    EXPECT_FALSE(sheet.otherButton.shown);

    ASSERT_TRUE(standin::toolkit::PressSheetButton(window, kHICommandCancel));
    EXPECT_TRUE(IsWindowModified(window));
    EXPECT_EQ(reloads.count, 0);
    EXPECT_FALSE(standin::toolkit::PressSheetButton(window, kHICommandOK)) << "the sheet went";

    EXPECT_EQ(Command('rvrt'), noErr);
    ASSERT_TRUE(standin::toolkit::PressSheetButton(window, kHICommandOK));
    EXPECT_FALSE(IsWindowModified(window));
    EXPECT_EQ(reloads.count, 1);
    EXPECT_EQ(ReadFile(Settings() / "A/Main"), "saved") << "a revert writes no set folder";
    EXPECT_EQ(ReadFile(Settings() / "A/~temp/Main"), "saved") << "the working copy was made again";
}

// Another window saved: every set takes its hot keys from its folder again.
TEST_F(SaveRevertPane, AnswersOnlyTheMenuSetsChangedEventByReloadingEverySetsHotKeys)
{
    ReloadCount reloads;
    const fs::path s = Settings();
    WriteFile(s / "A/~hotkeys", "<HotKeys></HotKeys>\n");
    WriteFile(s / "A/~temp/~hotkeys", "edited here");
    EXPECT_EQ(MenuSetsEvent('3dXX'), errAEEventNotHandled);
    EXPECT_EQ(reloads.count, 0);
    EXPECT_EQ(ReadFile(s / "A/~temp/~hotkeys"), "edited here");
    EXPECT_EQ(MenuSetsEvent('3dUP'), noErr);
    EXPECT_EQ(reloads.count, 1);
    EXPECT_EQ(ReadFile(s / "A/~temp/~hotkeys"), "<HotKeys></HotKeys>\n");
}

// Closing with Save while a file cannot be committed keeps the window open and modified.
TEST_F(SaveRevertPane, ClosingWithSaveKeepsTheWindowWhenACopyFails)
{
    standin::FailNextWriteInto((Settings() / "A").string());
    SetWindowModified(window, true);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReadyToClose(view), 0);
    ASSERT_TRUE(standin::nav::AnswerSheet(window, kNavUserActionSaveChanges));
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(IsValidWindowPtr(window));
    EXPECT_TRUE(IsWindowModified(window));
    EXPECT_EQ(ReadFile(Settings() / "A/Main"), "saved");
    standin::ClearWriteFailures();
}

namespace {

// Edits made in the window's menu list as a person makes them: a double-click on a description
// cell, typing, a Command-click on another menu (so the edited one leaves the preview without
// being deselected), then the Save or Revert button.
class SaveRevertListEdits : public WithConfigView {
protected:
    void SetUp() override
    {
        WithConfigView::SetUp();
        for (const char* name : { "Alpha", "Beta" })
            WriteFile(Settings() / "_System_" / name,
                std::string("<Menu><Name>") + name + "</Name><Description>saved</Description></Menu>\n");
        WriteFile(Settings() / "Mail" / "Inbox", "<Menu><Name>Inbox</Name></Menu>\n");
        WriteFile(app / "Contents/Resources/menus/_System_/~commands",
            "<CommandSet SetName=\"_System_\">" + model_test::Command("undo", "Undo") + "</CommandSet>\n");
        view = CreateConfigView(nullptr, false);
        ASSERT_NE(view, nullptr);
        window = GetWindowRef(view);
        list = view->GetPane()->List(orbimenuConfigPane::kMenuList);
        commands = view->GetPane()->List(orbimenuConfigPane::kCommandList);
        standin::events::RunUntilIdle();
        Choose("_System_");
        ASSERT_EQ(SetName(), "_System_");
    }
    DataBrowserTableViewRowIndex RowOf(const char* name)
    {
        for (DataBrowserTableViewRowIndex index = 0; (*list)[index]; ++index)
            if (standin::cf::ToUtf8(dynamic_cast<orbimenuItemMac*>((*list)[index])->Name().Get()) == name)
                return index;
        ADD_FAILURE() << "no row " << name;
        return 0;
    }
    // Double-clicks the row's cell in the column after the name and types the text, ending with Return.
    void TypeIntoSecondColumn(DBx::DataBrowser& browser, DataBrowserTableViewRowIndex row, const std::string& text)
    {
        HIRect frame {};
        HIViewGetBounds(browser.GetControl(), &frame);
        HIViewConvertRect(&frame, browser.GetControl(), nullptr);
        const HIPoint where = CGPointMake(frame.origin.x + browser.ColumnWidth('ticn') + 10, frame.origin.y + 25);
        configtest::WithClickAt(window, where, [&] { standin::toolkit::BrowserClickRow(browser.GetControl(), row, 0, true); });
        ASSERT_TRUE(standin::toolkit::BrowserTypeIntoEditor(browser.GetControl(), text + "\r"));
    }
    void TypeDescription(const char* name, const std::string& text) { TypeIntoSecondColumn(*list, RowOf(name), text); }
    // The command row's index in the command list and its short-name cell.
    std::pair<DataBrowserTableViewRowIndex, std::string> ShortNameOf(const char* name)
    {
        for (DataBrowserTableViewRowIndex index = 0; (*commands)[index]; ++index) {
            auto* command = dynamic_cast<orbimenuCmdMac*>((*commands)[index]);
            if (command && standin::cf::ToUtf8(command->Name().Get()) == name) {
                const PPx::CFString text(command->CopyText(orbimenuCmdMac::ShortTag(), *commands), PPx::retain_No);
                return { index, standin::cf::ToUtf8(text.Get()) };
            }
        }
        ADD_FAILURE() << "no command " << name;
        return { 0, "" };
    }
    // The pop-up set to the named set, as the menu-set pop-up's choice.
    void Choose(const char* set)
    {
        HIViewRef popup = configtest::Find(window, 'menu', -1);
        MenuRef menu = nullptr;
        GetControlData(popup, 0, 'mhan', sizeof menu, &menu, nullptr);
        for (MenuItemIndex item = 1; item <= CountMenuItems(menu); ++item) {
            CFStringRef text = nullptr;
            CopyMenuItemTextAsCFString(menu, item, &text);
            const PPx::CFString held(text, PPx::retain_No);
            if (standin::cf::ToUtf8(text) == set) {
                SetControl32BitValue(popup, item);
                standin::events::RunUntilIdle();
                return;
            }
        }
        ADD_FAILURE() << "no set " << set;
    }
    std::string SetName()
    {
        auto* set = dynamic_cast<orbimenuMenuSetMac*>(DBx::DataBrowser::RowOf(list->Target()));
        return set ? standin::cf::ToUtf8(set->SetName().Get()) : std::string();
    }
    void CommandClick(const char* name)
    {
        ASSERT_TRUE(standin::toolkit::BrowserClickRow(list->GetControl(), RowOf(name), cmdKey, false));
    }
    // A press at the centre of the button, where it is drawn.
    void Press(OSType signature)
    {
        HIViewRef button = configtest::Find(window, signature, 0);
        ASSERT_TRUE(button);
        HIRect frame {};
        HIViewGetBounds(button, &frame);
        HIViewConvertRect(&frame, button, nullptr);
        Rect bounds {};
        GetWindowBounds(window, kWindowGlobalPortRgn, &bounds);
        const Point global { SInt16(bounds.top + CGRectGetMidY(frame)), SInt16(bounds.left + CGRectGetMidX(frame)) };
        ASSERT_EQ(standin::toolkit::PressAtPoint(global), button);
        standin::events::RunUntilIdle();
    }
    std::string Description(const fs::path& file)
    {
        const std::string text = ReadFile(file);
        const auto start = text.find("<Description>"), end = text.find("</Description>");
        return start == std::string::npos || end == std::string::npos ? text : text.substr(start + 13, end - start - 13);
    }

    DBx::DataBrowser* list = nullptr;
    DBx::DataBrowser* commands = nullptr;
};

}

TEST_F(SaveRevertListEdits, SaveWritesAMenuEditedOffThePreview)
{
    TypeDescription("Alpha", "-edited");
    CommandClick("Beta");
    ASSERT_EQ(list->NumItems(kDataBrowserItemIsSelected, nullptr, false), 2u);
    ASSERT_TRUE(IsWindowModified(window));
    Press('save');
    EXPECT_FALSE(IsWindowModified(window));
    EXPECT_EQ(Description(Settings() / "_System_" / "Alpha"), "-edited") << "typed over the text the cell held";
    EXPECT_EQ(Description(Settings() / "_System_" / "Beta"), "saved");
}

TEST_F(SaveRevertListEdits, RevertThrowsAMenuEditedOffThePreviewAway)
{
    TypeDescription("Alpha", "-edited");
    CommandClick("Beta");
    Press('rvrt');
    ASSERT_TRUE(standin::toolkit::PressSheetButton(window, kHICommandOK));
    standin::events::RunUntilIdle();
    EXPECT_FALSE(IsWindowModified(window));
    EXPECT_EQ(Description(Settings() / "_System_" / "~temp" / "Alpha"), "saved");
    // What a later save commits is the set as it was saved.
    SetWindowModified(window, true);
    Press('save');
    EXPECT_EQ(Description(Settings() / "_System_" / "Alpha"), "saved");
    EXPECT_EQ(Description(Settings() / "_System_" / "~temp" / "Alpha"), "saved");
}

TEST_F(SaveRevertListEdits, ATypedShortNameOutlastsChoosingAnotherSetAndBackAndIsSaved)
{
    TypeIntoSecondColumn(*commands, ShortNameOf("Undo").first, "Un");
    ASSERT_EQ(ShortNameOf("Undo").second, "Un");
    Choose("Mail");
    ASSERT_EQ(SetName(), "Mail");
    Choose("_System_");
    ASSERT_EQ(SetName(), "_System_");
    EXPECT_EQ(ShortNameOf("Undo").second, "Un");
    EXPECT_TRUE(IsWindowModified(window));
    Press('save');
    EXPECT_NE(ReadFile(Settings() / "_System_" / "~shortnames").find("<string>Un</string>"), std::string::npos);
}

namespace {

// The import chooser answered with an export and the import sheet's Import pressed where the nib
// draws it, as a person imports.
class SaveRevertImport : public SaveRevertListEdits {
protected:
    void Import(const fs::path& exported)
    {
        ASSERT_EQ(PPx::EventUtils::SendCommandID('open', GetWindowEventTarget(window)), noErr);
        standin::nav::Reply reply;
        reply.action = kNavUserActionOpen;
        reply.selection = { exported.string() };
        ASSERT_TRUE(standin::nav::AnswerDialog(window, reply));
        standin::events::RunUntilIdle();
        WindowRef sheet = nullptr;
        for (WindowRef shown = GetWindowList(); shown && !sheet; shown = GetNextWindow(shown)) {
            WindowRef parent = nullptr;
            if (shown != window && GetSheetWindowParent(shown, &parent) == noErr && parent == window)
                sheet = shown;
        }
        ASSERT_TRUE(sheet) << "no import sheet";
        HIViewRef import = configtest::Find(sheet, 'ok  ', 0);
        ASSERT_TRUE(import);
        HIRect frame {};
        HIViewGetBounds(import, &frame);
        HIViewConvertRect(&frame, import, nullptr);
        configtest::PressAtWindowPoint(sheet, CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame)));
        standin::events::RunUntilIdle();
        ASSERT_FALSE(IsValidWindowPtr(sheet)) << "the sheet stayed";
    }
};

}

// A set the window adds is in no item of the pop-up until the window opens again: one an import
// brought as this HOME lacked it, or one made for an application and imported into. Revert throws
// what was imported there away with the rest, so the next edit's Save does not bring it back.
TEST_F(SaveRevertImport, RevertThrowsAwayWhatWasImportedIntoASetOutsideThePopUp)
{
    const fs::path applications = env.system_root() / "Applications";
    WriteFile(applications / "Mail.app" / "Contents" / "Info.plist", "<plist><dict/></plist>");
    const struct {
        const char* set;
        bool madeForTheApplication;
    } cases[] = { { "Brandnew", false }, { "Mail.app", true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        if (c.madeForTheApplication) {
            ASSERT_EQ(PPx::EventUtils::SendCommandID('App+', GetWindowEventTarget(window)), noErr);
            standin::nav::Reply reply;
            reply.action = kNavUserActionChoose;
            reply.selection = { (applications / c.set).string() };
            ASSERT_TRUE(standin::nav::AnswerDialog(window, reply));
            standin::events::RunUntilIdle();
            ASSERT_TRUE(fs::is_directory(Settings() / c.set / "~temp"));
        }
        const fs::path exported = env.root() / (std::string(c.set) + ".omexport");
        WriteFile(exported / c.set / "Photo", "<Menu><Name>Photo</Name><Description>imported</Description></Menu>\n");
        Import(exported);
        ASSERT_TRUE(fs::exists(Settings() / c.set / "~temp" / "Photo"));
        ASSERT_TRUE(IsWindowModified(window));

        Press('rvrt');
        ASSERT_TRUE(standin::toolkit::PressSheetButton(window, kHICommandOK));
        standin::events::RunUntilIdle();
        EXPECT_FALSE(IsWindowModified(window));
        EXPECT_FALSE(fs::exists(Settings() / c.set / "~temp" / "Photo")) << "the working copy kept the import";

        const std::string edit = c.madeForTheApplication ? "-for an application" : "-new";
        TypeDescription("Alpha", edit);
        Press('save');
        EXPECT_FALSE(IsWindowModified(window));
        EXPECT_EQ(Description(Settings() / "_System_" / "Alpha"), edit);
        EXPECT_FALSE(fs::exists(Settings() / c.set / "Photo")) << "the save committed the reverted import";
    }
}
