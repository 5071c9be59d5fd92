/*
 * Tests PPxUtils: the process-wide Registrar that maps signature and kind pairs to view classes,
 * and the wrapping of a window's or a control's HIView tree in PPx view objects. It also covers
 * tab views that show only the selected pane, frame bindings, a sheet alert that deletes itself
 * and its callbacks, and windows loaded from a nib in the current bundle. The Window fixture
 * creates a compositing document window for each test. Add places controls in that window with a
 * chosen ControlID so they can be found again. Because the registry outlives each test, a test
 * that removes a built-in registration puts it back at the end.
 */
#include "PPxUtils.h"
#include "PPxAuxDataBrowser.h"

#include "QvxMacUtils.h"

#include "testsupport/temp_environment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <string>

namespace {

class Window : public ::testing::Test {
protected:
    void SetUp() override
    {
        Rect bounds { 0, 0, 200, 300 };
        CreateNewWindow(kDocumentWindowClass, kWindowCompositingAttribute, &bounds, &window);
    }
    void TearDown() override { DisposeWindow(window); }

    // Creates a 50×20 view of the given signature and kind. A top-level view is created in the
    // window. A child is created without a window, added to its parent and then released, so the
    // parent's reference keeps it alive while the returned pointer is used.
    ControlRef Add(OSType kind, ControlID id, ControlRef parent = nullptr, OSType signature = 'appl')
    {
        ControlRef view = standin::toolkit::NewView(parent ? nullptr : window, { signature, kind }, CGRectMake(0, 0, 50, 20));
        if (parent) {
            HIViewAddSubview(parent, view);
            CFRelease(view);
        }
        // The ID lets HIViewFindByID and PPxUtils::FindViewByID find the control later.
        SetControlID(view, &id);
        return view;
    }

    WindowRef window = nullptr;
};

// Overrides only ClassName, so a test can tell which registered class the Registrar built.
class CustomText : public PPx::StaticText {
public:
    const char* ClassName() const override { return "CustomText"; }
};

TEST_F(Window, RegistrationsBeforeTheFirstViewWinOverBuiltIns)
{
    ControlRef text = Add('stxt', { 'stxt', 0 });
    // Built-ins come once per process: after an earlier test's views, the built-in goes first.
    PPxUtils::Registrar::UnregisterView({ 'appl', 'stxt' });
    PPxUtils::Registrar::RegisterView<CustomText>('appl', 'stxt');
    EXPECT_EQ(std::string(PPxUtils::Registrar::CreatePPxView(text)->ClassName()), "CustomText");
    // A second registration for the same pair does not replace the first: the class stays
    // CustomText.
    PPxUtils::Registrar::RegisterView<PPx::PushButton>('appl', 'stxt');
    EXPECT_EQ(std::string(PPxUtils::Registrar::CreatePPxView(text)->ClassName()), "CustomText");
    PPxUtils::Registrar::UnregisterView({ 'appl', 'stxt' });
    EXPECT_FALSE(PPxUtils::Registrar::IsRegistered({ 'appl', 'stxt' }));
    // With no registration for the pair, the generic HIView class is used.
    EXPECT_EQ(std::string(PPxUtils::Registrar::CreatePPxView(text)->ClassName()), "HIView");
    EXPECT_TRUE(PPxUtils::Registrar::IsRegistered({ 'appl', 'datb' }));
    // The registry is the process's: later tests find static text as built in.
    PPxUtils::Registrar::RegisterView<PPx::StaticText>('appl', 'stxt');
}

TEST_F(Window, StaticTextIsAStaticTextWithoutAnyTreeWrappedBefore)
{
    ControlRef text = Add('stxt', { 'stxt', 0 });
    // Creating the wrapper attaches it to the control, so GetViewObject returns the same object.
    auto view = PPxUtils::Registrar::CreatePPxView(text);
    EXPECT_NE(dynamic_cast<PPx::StaticText*>(view.get()), nullptr);
    EXPECT_EQ(PPx::View::GetViewObject(text), view.get());
}

TEST_F(Window, WrappingAWindowTreeGivesEachKindItsClass)
{
    Add('push', { 'push', 0 });
    ControlRef tabs = Add('tabs', { 'tab ', 0 });
    SetControl32BitMaximum(tabs, 2);
    SetControl32BitValue(tabs, 1);
    ControlRef pane1 = Add('upan', { 'tab ', 1 }, tabs);
    Add('upan', { 'tab ', 2 }, tabs);
    Add('datb', { 'DB  ', 0 });
    Add('cust', { 'cust', 0 }, nullptr, 'Trel');

    // Wrapping starts from the window's content view and walks the whole tree, including the panes
    // nested in the tabs.
    auto top = PPxUtils::CreatePPxViewsFromWindow(window);
    ASSERT_TRUE(top);
    EXPECT_EQ(std::string(top->ClassName()), "PPx::WindowContentView");
    std::vector<std::string> classes;
    for (auto& sub : top->GetSubViews())
        classes.push_back(sub->ClassName());
    // Subviews keep the order in which the controls were added. The 'Trel' custom kind has no
    // registration, so it becomes a plain HIView.
    EXPECT_EQ(classes, (std::vector<std::string> { "PPx::PushButton", "PPxUtils::TabView", "PPxAux::DataBrowser", "HIView" }));
    EXPECT_EQ(top->GetSubViews()[1]->GetSubViews().size(), 2u);
    // FindViewByID returns the wrapper of the matching control, and null when no control has the
    // ID.
    EXPECT_EQ(PPxUtils::FindViewByID(window, ControlID { 'tab ', 1 }), PPx::View::GetViewObject(pane1));
    EXPECT_EQ(PPxUtils::FindViewByID(window, ControlID { 'none', 0 }), nullptr);

    // The data browser forwards its callbacks once wrapped.
    HIViewRef browser = nullptr;
    HIViewFindByID(HIViewGetRoot(window), ControlID { 'DB  ', 0 }, &browser);
    bool asked = false;
    const EventTypeSpec spec { PPxAux::kEventClassPPxAux, PPxAux::kEventPPxAuxItemData };
    // The window handler returns eventNotHandledErr, so it only observes that the wrapped
    // browser's item-data event reached the window.
    InstallEventHandler(GetWindowEventTarget(window),
        [](EventHandlerCallRef, EventRef, void* data) -> OSStatus {
            *static_cast<bool*>(data) = true;
            return eventNotHandledErr;
        },
        1, &spec, &asked, nullptr);
    standin::toolkit::BrowserAskItemData(browser, 1, 'name', nullptr, false);
    EXPECT_TRUE(asked);

    // A null window gives null instead of throwing.
    EXPECT_EQ(PPxUtils::CreatePPxViewsFromWindow(nullptr), nullptr);
}

TEST_F(Window, TheTopControlIsAlwaysAGenericView)
{
    ControlRef button = Add('push', { 'push', 0 });
    // The control passed in is wrapped as a generic HIView even though push buttons have a
    // registered class.
    auto top = PPxUtils::CreatePPxViewsFromView(button);
    EXPECT_EQ(std::string(top->ClassName()), "HIView");
    EXPECT_EQ(PPxUtils::CreatePPxViewsFromView(nullptr), nullptr);
}

TEST_F(Window, TabsShowTheSelectedPaneOnly)
{
    ControlRef tabs = Add('tabs', { 'tab ', 0 });
    SetControl32BitMaximum(tabs, 3);
    SetControl32BitValue(tabs, 2);
    ControlRef pane1 = Add('upan', { 'tab ', 1 }, tabs);
    ControlRef pane2 = Add('upan', { 'tab ', 2 }, tabs); // no pane 3: no error
    // Creating the TabView at once hides every pane except the one whose ID index equals the tab
    // value, here 2. The missing pane 3 is tolerated.
    auto view = PPxUtils::Registrar::CreatePPxView(tabs);
    EXPECT_FALSE(HIViewIsLatentlyVisible(pane1));
    EXPECT_TRUE(HIViewIsLatentlyVisible(pane2));

    // Choosing tab 1: the control's own handling runs first, then the panes follow.
    bool ownHandlingRan = false;
    const EventTypeSpec spec { kEventClassControl, kEventControlValueFieldChanged };
    EventHandlerRef older = nullptr;
    InstallEventHandler(GetControlEventTarget(tabs),
        [](EventHandlerCallRef, EventRef, void* data) -> OSStatus {
            *static_cast<bool*>(data) = true;
            return noErr;
        },
        1, &spec, &ownHandlingRan, &older);
    // The doer was installed first; re-install it so that it is the newest, as when the control's
    // own handler predates the view object.
    static_cast<PPxUtils::TabView*>(view.get())->PPx::ControlValueFieldChangedDoer::Install(GetControlEventTarget(tabs));
    // The doer is now the newest handler and gets the event first, so ownHandlingRan being true
    // shows it passes the event on instead of consuming it.
    SetControl32BitValue(tabs, 1);
    EXPECT_TRUE(ownHandlingRan);
    EXPECT_TRUE(HIViewIsLatentlyVisible(pane1));
    EXPECT_FALSE(HIViewIsLatentlyVisible(pane2));
}

// Wrapping keeps each control's own visibility: the controls of a pane that is hidden while the
// tree is wrapped show once their tab is chosen.
TEST_F(Window, ControlsOfAnUnselectedPaneShowWithTheirTab)
{
    ControlRef tabs = Add('tabs', { 'tab ', 0 });
    SetControl32BitMaximum(tabs, 2);
    SetControl32BitValue(tabs, 1);
    Add('upan', { 'tab ', 1 }, tabs);
    ControlRef pane2 = Add('upan', { 'tab ', 2 }, tabs);
    ControlRef button = Add('push', { 'push', 0 }, pane2);
    // The window is shown so that HIViewIsVisible reports real visibility.
    ShowWindow(window);
    auto top = PPxUtils::CreatePPxViewsFromWindow(window);
    ASSERT_NE(PPx::View::GetViewObject(button), nullptr);
    // The button sits in the unselected pane, so it is hidden until tab 2 is chosen. Then both the
    // system view and its wrapper report visible.
    EXPECT_FALSE(HIViewIsVisible(button));
    SetControl32BitValue(tabs, 2);
    EXPECT_TRUE(HIViewIsVisible(button));
    EXPECT_TRUE(PPx::View::GetViewObject(button)->IsVisible());
}

TEST_F(Window, FrameBindingsFollowTheWindow)
{
    ControlRef pane = Add('upan', { 'upan', 0 });
    auto top = PPxUtils::CreatePPxViewsFromWindow(window);
    PPx::View* view = PPxUtils::FindViewByID(window, ControlID { 'upan', 0 });
    ASSERT_NE(view, nullptr);
    // A null view is accepted without error.
    PPxUtils::SetFrameBindings(nullptr, true, true, true, true);
    PPxUtils::SetFrameBindings(view, true, true, true, true);
    // The window's Rect {0,0,200,300} is 300 wide and 200 high. Resizing to 400×250 adds 100 and
    // 50, so a 50×20 pane bound on all four sides becomes 150×70.
    SizeWindow(window, 400, 250, false);
    HIRect frame;
    HIViewGetFrame(pane, &frame);
    EXPECT_EQ(frame.size.width, 150);
    EXPECT_EQ(frame.size.height, 70);
}

}

namespace {

// Logs its name when called and "~name" when destroyed, so the log shows both which callback ran
// and that every callback given was deleted.
struct Counting : PPxUtils::Function {
    Counting(const char* name, std::vector<std::string>* log) : name(name), log(log) { }
    ~Counting() override { log->push_back(std::string("~") + name); }
    void operator()() override { log->push_back(name); }
    const char* name;
    std::vector<std::string>* log;
};

TEST_F(Window, SheetAnswersOnceThenFreesItselfAndItsCallbacks)
{
    // OK and Other run their own callback before all of them are destroyed in the order other,
    // cancel, ok. Cancel without a cancel callback runs nothing and destroys only the two it was
    // given.
    const struct {
        UInt32 button;
        bool withCancel;
        std::vector<std::string> expected;
    } cases[] = {
        { kHICommandOK, true, { "ok", "~other", "~cancel", "~ok" } },
        { kHICommandCancel, false, { "~other", "~ok" } },
        { kHICommandOther, true, { "other", "~other", "~cancel", "~ok" } },
    };
    for (const auto& c : cases) {
        std::vector<std::string> log;
        // Allocated with new and never deleted by the test: answering the sheet frees it.
        auto* alert = new PPxUtils::SelfDisposingSheetAlert(kAlertCautionAlert, CFSTR("Save changes?"), nullptr);
        alert->Show(window, new Counting("ok", &log), c.withCancel ? new Counting("cancel", &log) : nullptr,
            new Counting("other", &log));
        // The sheet shown last is attached to the fixture window.
        ASSERT_EQ(standin::toolkit::SheetsShown().back().parent, window);
        EXPECT_TRUE(standin::toolkit::PressSheetButton(window, c.button));
        EXPECT_EQ(log, c.expected);
        // A second press fails because the first one closed the sheet.
        EXPECT_FALSE(standin::toolkit::PressSheetButton(window, c.button)) << "the sheet is closed";
    }
}

}

namespace {

TEST(Nibs, WindowsFromTheCurrentBundlesNibAreWrappedHidden)
{
    trelvo::test::TempEnvironment env;
    const auto bundle = env.root() / "Feedback.framework";
    std::filesystem::create_directories(bundle / "Contents" / "Resources");
    // Writes Test.nib into the bundle's Resources with one window holding one static text view.
    std::ofstream(bundle / "Contents" / "Resources" / "Test.nib") << R"(<nib>
  <window name="Window" bounds="0 0 100 50"><view kind="stxt" id="stxt" frame="0 0 80 20" title="Size"/></window>
</nib>)";
    qvx::SetBundle(PPx::CFString(bundle.string()).Get());
    // The nib is looked up in the bundle set on the line before.
    auto top = PPxUtils::CreatePPxViewsFromNib(CFSTR("Test"), CFSTR("Window"));
    ASSERT_TRUE(top);
    ASSERT_EQ(top->GetSubViews().size(), 1u);
    EXPECT_EQ(std::string(top->GetSubViews()[0]->ClassName()), "PPx::StaticText");
    WindowRef window = HIViewGetWindow(top->GetSysView());
    EXPECT_FALSE(IsWindowVisible(window));
    // An unknown window name and an absent nib both throw OSError.
    EXPECT_THROW(PPxUtils::CreatePPxViewsFromNib(CFSTR("Test"), CFSTR("Missing")), PPx::OSError);
    EXPECT_THROW(PPxUtils::CreatePPxViewsFromNib(CFSTR("Absent"), CFSTR("Window")), PPx::OSError);
    // The wrappers are released before DisposeWindow, the same order the fixtures use.
    top.reset();
    DisposeWindow(window);
}

}
