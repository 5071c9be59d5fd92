// The run-time wheel's contextual menu: any choice closes the wheel first, then runs the item's
// command or opens the help book; the preview shows no menu.

#include "EditingFixture.h"

#include "QvxWindowUtils.h"

#include <standin/help.h>

namespace {

using namespace wheel_edit;

// Each test gets a runtime-mode wheel in a utility window of its own, a core bundle whose
// Info.plist names the help book, and a log of the commands that reach that window.
class WheelContextualMenu : public EditingFixture {
protected:
    void SetUp() override
    {
        // The base SetUp runs first so that env.root() exists before the core bundle is written
        // under it.
        EditingFixture::SetUp();
        // A core bundle of its own, whose Info.plist names the help book.
        const fs::path core = env.root() / "Core.bundle";
        WriteFile(core / "Contents" / "Info.plist",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
            "<key>CFBundleHelpBookName</key><string>Trelvo orbimenu Help</string></dict></plist>\n");
        // The contextual menu's nib and its localized folder are copied into the resources folder
        // that MakeCurrentBundle returns for the new bundle.
        const fs::path coreResources = menus_test::MakeCurrentBundle(core, false);
        fs::copy_file(fs::path(WHEEL_RESOURCES) / "ContextualMenu.nib", coreResources / "ContextualMenu.nib");
        fs::copy(fs::path(WHEEL_RESOURCES) / "English.lproj", coreResources / "English.lproj",
            fs::copy_options::recursive);
        // The standin logs carry over between tests, so they are emptied here; TearDown empties
        // the menu log again.
        standin::toolkit::ClearContextualMenus();
        standin::help::ClearPagesOpened();
        // Rect order is top, left, bottom, right, so the window's content starts at h 300 and v
        // 200 and is 250 by 250; the expected menu position after the loop adds exactly these
        // offsets.
        const Rect bounds { 200, 300, 450, 550 };
        // The utility window class is what control_test checks as giving a runtime-mode wheel.
        runtimeWindow = qvx::CreateOverlayWindow(kWindowCompositingAttribute, bounds, kUtilityWindowClass);
        ASSERT_NE(runtimeWindow, nullptr);
        HIImageViewCreate(nullptr, &runtimeView);
        HIViewAddSubview(HIViewGetRoot(runtimeWindow), runtimeView);
        // The root view now holds the image view, so runtimeView stays a borrowed reference that
        // is valid while the window lives.
        CFRelease(runtimeView);
        const HIRect frame = CGRectMake(0, 0, 250, 250);
        HIViewSetFrame(runtimeView, &frame);
        runtime = std::make_unique<orbimenuWheelMac>(runtimeView);
        // Records the commands that reach the wheel's window, in order.
        const EventTypeSpec any[] = { { 'Pcmd', 'clos' }, { 'Pcmd', 'ABOU' }, { 'Pcmd', 'pref' }, { 'Pcmd', 'FBCK' } };
        // The handler records each command kind and returns eventNotHandledErr, so every command
        // still goes on to the handlers behind it; it writes into the fixture's commands vector
        // through the data pointer.
        InstallEventHandler(GetWindowEventTarget(runtimeWindow),
            [](EventHandlerCallRef, EventRef event, void* data) -> OSStatus {
                static_cast<std::vector<UInt32>*>(data)->push_back(GetEventKind(event));
                return eventNotHandledErr;
            },
            4, any, &commands, nullptr);
    }
    void TearDown() override
    {
        // The runtime wheel disposes of runtimeWindow, and the command handler installed on it
        // goes with it, so the window is not disposed of here.
        runtime.reset(); // disposes of its window
        standin::toolkit::ClearContextualMenus();
        EditingFixture::TearDown();
    }
    // Sends a contextual-menu click for the control at a window point and returns the handler's
    // status: noErr once a menu was handled, eventNotHandledErr when nothing took the click.
    static OSStatus ContextualClick(HIViewRef control, const CGPoint& where)
    {
        PPx::SysCarbonEvent event(kEventClassControl, kEventControlContextualMenuClick);
        event.SetParameter(kEventParamDirectObject, typeControlRef, control);
        event.SetParameter(kEventParamWindowMouseLocation, typeHIPoint, HIPoint(where));
        return event.SendTo(GetControlEventTarget(control));
    }

    WindowRef runtimeWindow = nullptr;
    HIViewRef runtimeView = nullptr;
    std::unique_ptr<orbimenuWheelMac> runtime;
    std::vector<UInt32> commands;
};

TEST_F(WheelContextualMenu, AnyChoiceClosesTheWheelFirstThenRunsTheCommandOrOpensTheHelpBook)
{
    struct Case {
        const char* what;
        MenuItemIndex choice;
        std::vector<UInt32> commands;
        std::size_t pages;
    } cases[] = {
        { "About", 4, { 'clos', 'ABOU' }, 0 },
        { "Preferences", 1, { 'clos', 'pref' }, 0 },
        { "the help item", standin::toolkit::kContextualHelpChoice, { 'clos' }, 1 },
        { "dismissed", 0, {}, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Commands and opened pages are reset for each case, but the shown-menu log is not, so all
        // four menus are still there after the loop.
        commands.clear();
        standin::help::ClearPagesOpened();
        standin::toolkit::QueueContextualChoice(c.choice);
        EXPECT_EQ(ContextualClick(runtimeView, CGPointMake(40, 60)), noErr);
        EXPECT_EQ(commands, c.commands);
        const auto pages = standin::help::PagesOpened();
        ASSERT_EQ(pages.size(), c.pages);
        for (const auto& page : pages) {
            // The book must be the one the core bundle's Info.plist names.
            EXPECT_EQ(page.book, "Trelvo orbimenu Help");
            EXPECT_EQ(page.path, "");
        }
    }
    const auto& shown = standin::toolkit::ContextualMenusShown();
    // One menu per case, including the dismissed one.
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].helpType, UInt32(kCMHelpItemOtherHelp));
    EXPECT_EQ(shown[0].helpItem, "Trelvo orbimenu Help");
    // The point is global: window left 300 plus click x 40 gives 340, window top 200 plus click y
    // 60 gives 260.
    EXPECT_EQ(shown[0].where.h, 300 + 40);
    EXPECT_EQ(shown[0].where.v, 200 + 60);
    EXPECT_EQ(shown[0].texts.size(), 5u);
}

TEST_F(WheelContextualMenu, ThePreviewShowsNothing)
{
    standin::toolkit::QueueContextualChoice(4);
    // The fixture's preview view is clicked with a choice queued, yet the click stays unhandled
    // and no menu appears.
    EXPECT_EQ(ContextualClick(view, CGPointMake(40, 60)), eventNotHandledErr);
    EXPECT_TRUE(standin::toolkit::ContextualMenusShown().empty());
}

}
