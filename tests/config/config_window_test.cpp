// The configuration window's entry points and its pane, in this process: a configuration
// application bundle holding the core's resources, with the launcher beside its executable.

#include "HelperApps.h"
#include "QvxMacUtils.h"
#include "config/CorvantConfigView.h"
#include "databrowser/DBxItemNotification.h"
#include "menus/MenuFolders.h"

#include <standin/cf.h>
#include <standin/events.h>
#include <standin/nav.h>
#include <standin/process/registry.h>
#include <standin/toolkit.h>
#include <standin/toolkit/buttons.h>
#include <standin/toolkit/collapse.h>
#include <standin/toolkit/databrowser_disclosure.h>
#include <standin/toolkit/theme_brushes.h>
#include <testsupport/temp_environment.h>
#include <testsupport/wait.h>

#include "config_window_fixture.h"

#include <gtest/gtest.h>

#include <fstream>

#include <unistd.h>

namespace fs = std::filesystem;
using configtest::ConfigWindowTest;
using configtest::Find;
using configtest::kIdentifier;

namespace {

// Copies the window's title, converts it to UTF-8 and releases the copy; if the copy fails, title
// stays null and no release is made.
std::string TitleOf(WindowRef window)
{
    CFStringRef title = nullptr;
    CopyWindowTitleAsCFString(window, &title);
    std::string text = standin::cf::ToUtf8(title);
    if (title)
        CFRelease(title);
    return text;
}

// Synchronizes before reading, so the value the pane stored is seen. The value is read as a 32-bit
// integer, and the answer is -1 when the key has no value.
SInt32 IntegerPreference(const char* key)
{
    CFPreferencesAppSynchronize(PPx::CFString(kIdentifier).Get());
    CFPropertyListRef value = CFPreferencesCopyAppValue(PPx::CFString(key).Get(), PPx::CFString(kIdentifier).Get());
    SInt32 number = -1;
    if (value) {
        CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &number);
        CFRelease(value);
    }
    return number;
}

// Stores the value and synchronizes at once, so a view created next can read it as its starting
// choice.
void SetIntegerPreference(const char* key, SInt32 number)
{
    CFNumberRef value = CFNumberCreate(nullptr, kCFNumberSInt32Type, &number);
    CFPreferencesSetAppValue(PPx::CFString(key).Get(), value, PPx::CFString(kIdentifier).Get());
    CFRelease(value);
    CFPreferencesAppSynchronize(PPx::CFString(kIdentifier).Get());
}

// Starts from 0, so if the call fails every feature check reads false.
HIViewFeatures Features(HIViewRef view)
{
    HIViewFeatures features = 0;
    HIViewGetFeatures(view, &features);
    return features;
}

// A handler for 'save' ahead of the pane's, which clears the window's mark or leaves it.
struct SaveHandler {
    // The handler counts each 'save' command it receives and, when clears is set, unmarks the
    // window. It returns noErr, which ends the command at this handler.
    SaveHandler(WindowRef window, bool clears) : clears(clears)
    {
        const EventTypeSpec spec { 'Pcmd', 'save' };
        InstallEventHandler(GetWindowEventTarget(window),
            [](EventHandlerCallRef, EventRef, void* data) -> OSStatus {
                auto* self = static_cast<SaveHandler*>(data);
                ++self->calls;
                if (self->clears)
                    SetWindowModified(self->window, false);
                return noErr;
            },
            1, &spec, this, &handler);
        // The handler reads window only when it is called, which happens after the constructor has
        // returned.
        this->window = window;
    }
    // Removes the handler only while its window still exists, because disposing the window already
    // took the handler with it.
    ~SaveHandler()
    {
        if (handler && IsValidWindowPtr(window))
            RemoveEventHandler(handler);
    }
    bool clears;
    // The number of 'save' commands that reached this handler.
    int calls = 0;
    WindowRef window = nullptr;
    EventHandlerRef handler = nullptr;
};

// Two fixtures with the same setup, which group the tests into those about the entry points and
// those about the pane.
class ConfigEntryPoints : public ConfigWindowTest { };
class ConfigPane : public ConfigWindowTest { };

}

// With a null view, GetWindowRef answers null and DeleteConfigView returns without failing.
TEST_F(ConfigEntryPoints, AnswerNothingForNoObject)
{
    EXPECT_EQ(GetWindowRef(nullptr), nullptr);
    DeleteConfigView(nullptr);
}

TEST_F(ConfigEntryPoints, CloseAWindowWithoutChangesAtOnce)
{
    // No parent is given, so the view makes its own window, which the test then expects to be
    // visible and unmodified.
    CorvantConfigView* view = CreateConfigView(nullptr, true);
    ASSERT_NE(view, nullptr);
    WindowRef window = GetWindowRef(view);
    ASSERT_TRUE(IsValidWindowPtr(window));
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(TitleOf(window), "Trelvo orbimenu");
    EXPECT_FALSE(IsWindowModified(window));
    // The no-menu-set panel came over from the template window.
    HIViewRef panel = Find(window, 'pane', 0);
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(Find(window, 'url ', 0), nullptr);

    // An unmodified window closes at once: ReadyToClose answers 0, the window is disposed and no
    // sheet is opened.
    EXPECT_EQ(ReadyToClose(view), 0);
    EXPECT_FALSE(IsValidWindowPtr(window));
    EXPECT_TRUE(standin::nav::OpenSheets().empty());
    // The pane's destructor ran: both choices are stored.
    EXPECT_EQ(IntegerPreference("MenuSet"), 1);
    EXPECT_EQ(IntegerPreference("iTabValue"), 2);
}

TEST_F(ConfigEntryPoints, AskOnceForAModifiedWindowAndFollowTheAnswer)
{
    // Each case gives the sheet's answer, the save handler to install, whether the window should
    // close, and how many saves should reach the handler.
    struct Case {
        const char* name;
        NavUserAction answer;
        int saveHandler; // -1 none, 0 leaves the mark, 1 clears it
        bool closes;
        int saves;
    };
    const Case cases[] = {
        { "cancel", kNavUserActionCancel, -1, false, 0 },
        { "don't save", kNavUserActionDontSaveChanges, -1, true, 0 },
        { "save that clears the mark", kNavUserActionSaveChanges, 1, true, 1 },
        { "save that leaves changes", kNavUserActionSaveChanges, 0, false, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CorvantConfigView* view = CreateConfigView(nullptr, false);
        ASSERT_NE(view, nullptr);
        WindowRef window = GetWindowRef(view);
        std::unique_ptr<SaveHandler> save;
        if (c.saveHandler >= 0)
            save = std::make_unique<SaveHandler>(window, c.saveHandler == 1);
        SetWindowModified(window, true);
        // Collapsed first, so the test can see that ReadyToClose brings the window back before
        // asking.
        CollapseWindow(window, true);

        EXPECT_EQ(ReadyToClose(view), 0);
        // Back from the Dock to show its sheet.
        EXPECT_FALSE(IsWindowCollapsed(window));
        // A second call while the question is pending still answers 0, and the count of one below
        // shows that no second sheet opened.
        EXPECT_EQ(ReadyToClose(view), 0);
        auto sheets = standin::nav::OpenSheets();
        ASSERT_EQ(sheets.size(), 1u);
        EXPECT_EQ(sheets[0].parent, window);
        EXPECT_EQ(sheets[0].modality, kWindowModalityWindowModal);
        EXPECT_EQ(sheets[0].action, kNavSaveChangesOther);
        EXPECT_EQ(sheets[0].clientName, "Trelvo orbimenu");
        EXPECT_EQ(sheets[0].message, "Do you want to save the changes you made to your menu sets?");

        // Answering the sheet finishes the close. After a cancel, or a save that leaves the mark,
        // the window survives and stays modified.
        ASSERT_TRUE(standin::nav::AnswerSheet(window, c.answer));
        EXPECT_TRUE(standin::nav::OpenSheets().empty());
        if (save) {
            EXPECT_EQ(save->calls, c.saves);
        }
        EXPECT_EQ(IsValidWindowPtr(window), !c.closes);
        if (c.closes) {
            // release() gives up ownership, so ~SaveHandler does not run for a window that is
            // gone.
            save.release(); // its handler went with the window
            continue;
        }
        EXPECT_TRUE(IsWindowModified(window));
        // Able to ask again.
        EXPECT_EQ(ReadyToClose(view), 0);
        EXPECT_EQ(standin::nav::OpenSheets().size(), 1u);
        ASSERT_TRUE(standin::nav::AnswerSheet(window, kNavUserActionCancel));
        // The handler is removed while its window still exists, and only then are the view deleted
        // and the window disposed.
        save.reset();
        DeleteConfigView(view);
        DisposeWindow(window);
    }
}

// One live window per settings folder: a second one is refused before it makes or removes any
// working copy, and the first keeps its own; once the first is gone a window opens again.
TEST_F(ConfigEntryPoints, ASecondWindowOnTheSameSettingsIsRefused)
{
    const fs::path settings = orbimenu::UserPrefsFolder().GetPOSIXPath();
    // One set folder holding a menu file gives the first window exactly one set to make a working
    // copy of.
    fs::create_directories(settings / "Mine");
    std::ofstream(settings / "Mine" / "Main") << "<Menu/>\n";
    CorvantConfigView* first = CreateConfigView(nullptr, false);
    ASSERT_NE(first, nullptr);
    // Counts the set folders that contain a ~temp directory, which are the working copies.
    const auto workingCopies = [&] {
        std::size_t count = 0;
        for (const auto& set : fs::directory_iterator(settings))
            count += fs::is_directory(set.path() / "~temp");
        return count;
    };
    const std::size_t made = workingCopies();
    ASSERT_EQ(made, 1u);
    try {
        CreateConfigView(nullptr, false);
        FAIL() << "a second window opened";
    } catch (const PPx::RuntimeError& error) {
        // The error code is 'busy'. The message names this process's id and the ~lock file inside
        // the settings folder.
        EXPECT_EQ(error.What(), 'busy');
        EXPECT_EQ(std::string(error.what()), "the menu sets are open in another configuration window: its process "
                + std::to_string(getpid()) + " holds the lock file " + (settings / "~lock").string()
                + "; close that window to open this one");
    }
    EXPECT_EQ(workingCopies(), made);
    EXPECT_EQ(GetWindowList(), GetWindowRef(first)) << "the refused window is gone";

    WindowRef window = GetWindowRef(first);
    DeleteConfigView(first);
    DisposeWindow(window);
    // Once the first view is deleted and its window disposed, a new view opens, so the lock left
    // with the first window.
    CorvantConfigView* again = CreateConfigView(nullptr, false);
    ASSERT_NE(again, nullptr);
    window = GetWindowRef(again);
    DeleteConfigView(again);
    DisposeWindow(window);
}

TEST_F(ConfigEntryPoints, EmbedThePaneInAValidParentAndKeepItsTitle)
{
    // The host window comes from the pane's own nib, so the pane can be embedded into its content
    // view instead of making a window.
    PPx::SysNib nib(CFSTR("CorvantConfig"), qvx::GetBundle().Get());
    WindowRef window = nib.CreateWindow(CFSTR("Window"));
    SetWindowTitleWithCFString(window, CFSTR("Host window"));
    HIViewRef content = nullptr;
    HIViewFindByID(HIViewGetRoot(window), kHIViewWindowContentID, &content);
    // If no content view is found, the root view is the parent.
    HIViewRef parent = content ? content : HIViewGetRoot(window);

    // When a parent is given, the view uses the parent's window and leaves that window's title as
    // it was.
    CorvantConfigView* view = CreateConfigView(parent, false);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(GetWindowRef(view), window);
    EXPECT_EQ(TitleOf(window), "Host window");
    HIViewRef panel = Find(window, 'pane', 0);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(HIViewGetSuperview(panel), parent);
    DeleteConfigView(view);
    DisposeWindow(window);
}

TEST_F(ConfigEntryPoints, MissingButtonIconGivesNilReferenceAndNoWindow)
{
    // With this icon file removed, creating the view throws with code 'cfnr'.
    fs::remove(app / "Contents/Resources/Plus.icns");
    try {
        CreateConfigView(nullptr, false);
        FAIL() << "no error";
    } catch (const PPx::RuntimeError& error) {
        EXPECT_EQ(error.What(), 'cfnr');
    }
    // No window is left in the list, so the failed creation did not leave a half-built window
    // behind.
    EXPECT_EQ(GetWindowList(), nullptr);
}

TEST_F(ConfigPane, SetsUpTheViewTable)
{
    CorvantConfigView* view = CreateConfigView(nullptr, false);
    ASSERT_NE(view, nullptr);
    WindowRef window = GetWindowRef(view);

    // The logo view's frame takes the exact width and height of its image.
    HIViewRef logo = Find(window, 'logo', 0);
    CGImageRef image = HIImageViewCopyImage(logo);
    ASSERT_NE(image, nullptr);
    HIRect frame {};
    HIViewGetFrame(logo, &frame);
    EXPECT_EQ(frame.size.width, CGImageGetWidth(image));
    EXPECT_EQ(frame.size.height, CGImageGetHeight(image));
    CGImageRelease(image);

    HIViewRef arrow = Find(window, 'arow', 0);
    image = HIImageViewCopyImage(arrow);
    EXPECT_NE(image, nullptr);
    CGImageRelease(image);
    HIViewGetFrame(arrow, &frame);
    EXPECT_EQ(frame.size.width, 64); // the nib's size, not the picture's
    // The arrow lets clicks pass through, while the 'url ' view beside it takes them.
    EXPECT_TRUE(Features(arrow) & kHIViewFeatureIgnoresClicks);
    EXPECT_FALSE(Features(Find(window, 'url ', 0)) & kHIViewFeatureIgnoresClicks);
    // The 'cmds' and 'inst' backdrops ignore clicks, draw nothing and are not opaque.
    for (OSType backdrop : { 'cmds', 'inst' }) {
        const HIViewFeatures features = Features(Find(window, backdrop, 0));
        EXPECT_TRUE(features & kHIViewFeatureIgnoresClicks);
        EXPECT_TRUE(features & kHIViewFeatureDoesNotDraw);
        EXPECT_FALSE(features & kHIViewFeatureIsOpaque);
    }

    // Both bevel buttons show their bundle icon, held by the button alone; the gear's menu and the
    // pop-up's come from the nib.
    for (OSType button : { 'Mod+', 'actn' }) {
        ControlButtonContentInfo content {};
        ASSERT_EQ(GetBevelButtonContentInfo(Find(window, button, 0), &content), noErr);
        EXPECT_EQ(content.contentType, kControlContentIconRef);
        ASSERT_TRUE(IsValidIconRef(content.u.iconRef));
        // The icon's image is 32 wide, and the icon has a single owner.
        EXPECT_EQ(CGImageGetWidth(standin::icons::ImageOf(content.u.iconRef)), 32u);
        UInt16 owners = 0;
        GetIconRefOwners(content.u.iconRef, &owners);
        EXPECT_EQ(owners, 1);
    }
    MenuRef gear = nullptr;
    // The gear button's menu is read from the control, and its first item carries the 'Mod+'
    // command.
    ASSERT_EQ(GetControlData(Find(window, 'actn', 0), 0, kControlBevelButtonMenuRefTag, sizeof gear, &gear, nullptr), noErr);
    MenuCommand first = 0;
    GetMenuItemCommandID(gear, 1, &first);
    EXPECT_EQ(first, MenuCommand('Mod+'));
    MenuRef sets = nullptr;
    EXPECT_EQ(GetControlData(Find(window, 'menu', -1), 0, kControlPopupButtonMenuRefTag, sizeof sets, &sets, nullptr), noErr);
    EXPECT_NE(sets, nullptr);

    // Two data browsers share the signature 'DB  ': number 0 is the menus list and number 1 is the
    // commands list.
    HIViewRef menus = Find(window, 'DB  ', 0);
    HIViewRef commands = Find(window, 'DB  ', 1);
    // The menus list has exactly three columns, in this order.
    EXPECT_EQ(standin::toolkit::BrowserColumns(menus), (std::vector<DataBrowserPropertyID> { 'ticn', 'text', 'hotk' }));
    DataBrowserSelectionFlags flags = 0;
    GetDataBrowserSelectionFlags(menus, &flags);
    EXPECT_EQ(flags, 0x49u);
    GetDataBrowserSelectionFlags(commands, &flags);
    EXPECT_EQ(flags, 9u);
    // The command-set rows draw their own triangles: the list draws none.
    DataBrowserTableViewColumnID disclosure = 0;
    GetDataBrowserListViewDisclosureColumn(commands, &disclosure, nullptr);
    EXPECT_EQ(disclosure, DataBrowserTableViewColumnID('none'));
    DataBrowserListViewHeaderDesc header {};
    ASSERT_EQ(GetDataBrowserListViewHeaderDesc(commands, 'edit', &header), noErr);
    // The title of the commands list's 'edit' column is offset by -12.
    EXPECT_EQ(header.titleOffset, -12);
    if (header.titleString)
        CFRelease(header.titleString);
    // The menus list's range spans every 32-bit value.
    EXPECT_EQ(GetControl32BitMinimum(menus), INT32_MIN);
    EXPECT_EQ(GetControl32BitMaximum(menus), INT32_MAX);

    // The header strip 'hdr ' 1 is as tall as the theme's list header, and its icon column is as
    // wide as the commands list's.
    HIViewRef strip = Find(window, 'hdr ', 1);
    HIViewGetFrame(strip, &frame);
    SInt32 headerHeight = 0;
    GetThemeMetric(kThemeMetricListHeaderHeight, &headerHeight);
    EXPECT_EQ(frame.size.height, headerHeight);
    UInt16 stripWidth = 0, listWidth = 0;
    GetDataBrowserTableViewNamedColumnWidth(strip, 'ticn', &stripWidth);
    GetDataBrowserTableViewNamedColumnWidth(commands, 'ticn', &listWidth);
    EXPECT_EQ(stripWidth, listWidth);

    Boolean tracking = false;
    IsAutomaticControlDragTrackingEnabledForWindow(window, &tracking);
    // Automatic drag tracking is switched on for the window.
    EXPECT_TRUE(tracking);
    DeleteConfigView(view);
    DisposeWindow(window);
}

TEST_F(ConfigPane, TakesTheEditHeaderInsetWithoutTheMetricLookUp)
{
    // Lookups made at run time report themselves missing only while the view is being built, so
    // the -12 offset must be found without the theme metric.
    standin::toolkit::ReportRunTimeLookupsMissing(true);
    CorvantConfigView* view = CreateConfigView(nullptr, false);
    standin::toolkit::ReportRunTimeLookupsMissing(false);
    ASSERT_NE(view, nullptr);
    WindowRef window = GetWindowRef(view);
    DataBrowserListViewHeaderDesc header {};
    ASSERT_EQ(GetDataBrowserListViewHeaderDesc(Find(window, 'DB  ', 1), 'edit', &header), noErr);
    EXPECT_EQ(header.titleOffset, -12);
    if (header.titleString)
        CFRelease(header.titleString);
    DeleteConfigView(view);
    DisposeWindow(window);
}

TEST_F(ConfigPane, InstallsCommandsOnTheWindowAndReloadAndHotKeysOnTheApplication)
{
    // Before any view exists, nothing on the application target handles 'rSet'.
    EXPECT_EQ(PPx::EventUtils::SendCommandID('rSet', GetApplicationEventTarget()), eventNotHandledErr);
    CorvantConfigView* view = CreateConfigView(nullptr, false);
    ASSERT_NE(view, nullptr);
    WindowRef window = GetWindowRef(view);
    // The view installs 'rSet' and 'hotk' on the application target.
    for (UInt32 command : { 'rSet', 'hotk' })
        EXPECT_EQ(PPx::EventUtils::SendCommandID(command, GetApplicationEventTarget()), noErr);
    // 'save' saves and then passes the command on: the save tests show it.
    for (UInt32 command : { 'help', 'ok  ', 'iTab', 'rvrt', 'open', 'svas', 'App+', 'App-', 'APP-', 'Mod+',
             'copy', 'Edit', 'Mod-', 'MOD-', 'Cmd+', 'Cmd-', 'CMD-', 'SumT' }) {
        // Each of these commands is handled on the window's target and is not handled on the
        // application's.
        EXPECT_EQ(PPx::EventUtils::SendCommandID(command, GetWindowEventTarget(window)), noErr);
        EXPECT_EQ(PPx::EventUtils::SendCommandID(command, GetApplicationEventTarget()), eventNotHandledErr);
        // A file dialog or sheet the command opened is cancelled, which ends its responder.
        while (standin::nav::AnswerDialog(window, standin::nav::Reply {})
            || standin::toolkit::PressSheetButton(window, kHICommandCancel))
            standin::events::RunUntilIdle();
    }
    DeleteConfigView(view);
    DisposeWindow(window);
    // Once the view is deleted, the application's 'rSet' handler is gone as well.
    EXPECT_EQ(PPx::EventUtils::SendCommandID('rSet', GetApplicationEventTarget()), eventNotHandledErr);
}

TEST_F(ConfigPane, StartsTheBackgroundProgram)
{
    ASSERT_FALSE(orbimenu::IsBackendRunning(nullptr, nullptr));
    CorvantConfigView* view = CreateConfigView(nullptr, false);
    ASSERT_NE(view, nullptr);
    // Polled, because the background program may come up only after the view has been created.
    EXPECT_TRUE(trelvo::test::WaitUntil([] { return orbimenu::IsBackendRunning(nullptr, nullptr); }));
    WindowRef window = GetWindowRef(view);
    DeleteConfigView(view);
    DisposeWindow(window);
}

TEST_F(ConfigPane, RestoresTheTabAndStoresBothChoices)
{
    SetIntegerPreference("iTabValue", 1);
    SetIntegerPreference("MenuSet", 0);
    CorvantConfigView* view = CreateConfigView(nullptr, false);
    ASSERT_NE(view, nullptr);
    WindowRef window = GetWindowRef(view);
    // The tab is restored from its stored value. With MenuSet at 0 the pop-up still shows 1, and 1
    // is the value stored again below.
    EXPECT_EQ(GetControl32BitValue(Find(window, 'tab ', 0)), 1);
    EXPECT_EQ(GetControl32BitValue(Find(window, 'menu', -1)), 1);
    DeleteConfigView(view);
    DisposeWindow(window);
    EXPECT_EQ(IntegerPreference("iTabValue"), 1);
    EXPECT_EQ(IntegerPreference("MenuSet"), 1);
}

TEST_F(ConfigPane, RemovesEveryWorkingCopyAndKeepsTheSetsAndLinkTargets)
{
    const fs::path settings = Settings();
    const fs::path outside = env.root() / "outside";
    fs::create_directories(outside / "keep");
    // Working copies placed at the settings root, in set folders with ordinary, underscore and
    // non-ASCII names, and in a hidden folder, next to a set's own Main and Main.d.
    for (const char* folder : { "~temp/sub", "_System_/~temp/deep", "Photoshop/~temp", "José/~temp", ".hidden/~temp",
             "_System_/Main.d" })
        fs::create_directories(settings / folder);
    std::ofstream(settings / "_System_/Main") << "menu";
    std::ofstream(settings / "_System_/~temp/Main") << "copy";
    // One set folder is a link to a folder outside the settings that holds its own ~temp, and
    // another set's ~temp is itself a link to an outside folder.
    fs::create_directory_symlink(outside, settings / "Linked");
    fs::create_directories(outside / "~temp");
    fs::create_directories(settings / "Other");
    fs::create_directory_symlink(outside / "keep", settings / "Other/~temp");

    CorvantConfigView* view = CreateConfigView(nullptr, false);
    ASSERT_NE(view, nullptr);
    WindowRef window = GetWindowRef(view);
    DeleteConfigView(view);
    DisposeWindow(window);

    // symlink_status is used, so a ~temp that is a link counts as gone only when the link itself
    // was removed.
    for (const char* gone : { "~temp", "_System_/~temp", "Photoshop/~temp", "José/~temp", "Other/~temp" })
        EXPECT_FALSE(fs::exists(fs::symlink_status(settings / gone))) << gone;
    // The sets' own files and folders stay, and so does the hidden folder's ~temp.
    for (const char* kept : { "_System_/Main", "_System_/Main.d", "Photoshop", "José", ".hidden/~temp", "Other" })
        EXPECT_TRUE(fs::exists(settings / kept)) << kept;
    // Targets outside the settings survive: the linked folder's ~temp and the folder that
    // Other/~temp pointed to.
    EXPECT_TRUE(fs::exists(outside / "~temp"));
    EXPECT_TRUE(fs::exists(outside / "keep"));
}

namespace {

// Each destructor increments the caller's counter, so the test can see when, and how many times,
// deletion happens.
struct Counted : PPx::Retained {
    explicit Counted(int& deleted) : deleted(deleted) { }
    ~Counted() override { ++deleted; }
    int& deleted;
};

struct CountedRow : DBx::RetainedObject {
    explicit CountedRow(int& deleted) : deleted(deleted) { }
    ~CountedRow() override { ++deleted; }
    int& deleted;
};

}

// AutoRetained holds both kinds: a Retained object by its retain count, and a DBx row by its use
// count.
TEST(ConfigPaneAutoRetained, DeletesOnceWhenTheLastHolderGoes)
{
    int handlers = 0, rows = 0;
    {
        PPx::AutoRetained<Counted> first(new Counted(handlers));
        PPx::AutoRetained<CountedRow> row(new CountedRow(rows));
        {
            // Copying first adds a retain, for a count of 2. Moving row hands over its single
            // reference, and the vector adds two more, so the use count is 3.
            PPx::AutoRetained<Counted> second = first;
            PPx::AutoRetained<CountedRow> moved = std::move(row);
            std::vector<PPx::AutoRetained<CountedRow>> list { moved, moved };
            EXPECT_EQ(first->GetRetainCount(), 2u);
            EXPECT_EQ(moved->use_count(), 3u);
        }
        EXPECT_EQ(handlers, 0);
        // The row was deleted once, at the inner scope's end, because the moved-from holder was
        // already empty, while first still keeps the handler alive.
        EXPECT_EQ(rows, 1);
    }
    // Releasing first at the outer scope's end deletes the handler once.
    EXPECT_EQ(handlers, 1);
}
