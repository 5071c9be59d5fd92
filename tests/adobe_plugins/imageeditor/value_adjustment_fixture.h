#pragma once
// The image editor's model in this process with the plug-in's value adjustment started from its
// bundle as the build lays it out; device events are posted as the device bridge posts them.

#include "ValueAdjustment.h"

#include "HudletMac.h"
#include "Navigation.h"
#include "PSSuiteHolders.h"
#include "PSUIBoss.h"
#include "PluginEdition.h"
#include "ToolbarActivation.h"
#include "ZephrinInterface.h"
#include "device_events.h"

#include "standin/events.h"
#include "standin/pasteboard.h"
#include "standin/suitehost/host_windows.h"
#include "standin/toolkit.h"
#include "standin/toolkit/switches.h"
#include "suitehost/testing.h"
#include "testsupport/temp_environment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <unistd.h>
#include <vector>

// The bundles the plug-in's resource set-up was given.
extern std::vector<std::string> gBundlesSet;

namespace value_adjustment_test {

namespace host = standin::suitehost;
using Trelvo::Hudlet;

class ValueAdjustment : public ::testing::Test {
protected:
    void SetUp() override
    {
        sSPBasic = editor.Message().basic;
        gPlugInRef = editor.Message().self;
        ASSERT_TRUE(host::UserSelectsTool("paintbrushTool"));
        selectedToolClass = 'PbTl';
        boss.SetToolbarID();
        standin::pasteboard::FillClipboardWithText("user text");
        trl::gNavigationState = {};
        ASSERT_EQ(trl::installZephrinHandler(), noErr);
        gBundlesSet.clear();
        Start();
    }
    void TearDown() override
    {
        trl::TerminateValueAdjustment();
        trl::TerminateNavigation();
        boss.CancelTimedExec();
        boss.SetWaitForRefresh(false);
        boss.SetToolbarWasEdited(false);
        trl::vc.setToolbarID(29);
        trl::ReleaseHeldSuites();
    }
    static void Start()
    {
        std::string path = IMAGEEDITOR_BUNDLE;
        trl::InitValueAdjustment(path.data());
        ASSERT_TRUE(trl::ui);
    }
    static void RunFor(double seconds)
    {
        for (int step = 0; step < int(std::lround(seconds * 100)); ++step) {
            standin::events::RunUntilIdle();
            standin::Clock::Advance(0.01);
        }
        standin::events::RunUntilIdle();
    }
    static void Post(EventKind kind, std::initializer_list<std::pair<EventParamName, SInt16>> shorts, SInt32 scale = 0)
    {
        PostDeviceEvent(kind, shorts, scale);
        standin::events::RunUntilIdle();
    }
    static void Button(SInt16 button) { Post(kEventZephrinButtonDown, {{kEventParamZephrinButton, button}}); }
    // A ring step as the bridge posts it: code 10 or 11 with its value.
    static void Step(SInt16 increment, SInt32 amount)
    {
        Post(kEventZephrinScroll, {{kEventParamZephrinIncrement, increment}}, increment * amount);
    }
    static void HandLeaves() { Post(kEventZephrinProximity, {{kEventParamZephrinHandOn, 0}}); }
    // This process leaves the front or becomes it again.
    static void Front(bool front)
    {
        if (front)
            standin::toolkit::FrontApplicationSwitched(1, getpid());
        else
            standin::toolkit::FrontApplicationSwitched(getpid(), 1);
        standin::events::RunUntilIdle();
    }
    // Button 1 and the reads of the active option run out: the window's first drawing chooses
    // its first option, which is read once more. The consumer edition's button 1 only explains,
    // so there the adjustment is switched on directly.
    static void SwitchOn()
    {
        if (trl::edition::kStaticValueControl)
            Button(1);
        else
            trl::gNavigationState.staticAdjustment = trl::AdjustStaticValue();
        RunFor(2.0);
        ASSERT_TRUE(trl::vc.InValueAdjustment());
        ASSERT_FALSE(trl::gRefreshing);
    }
    static void Choose(UInt16 item)
    {
        if (Window().CurrentAttribute() == item)
            return;
        ASSERT_TRUE(Window().SetAttribute(item));
        RunFor(1.0);
    }
    static Trelvo::HudletMac& Window() { return *trl::ui; }
    // A click released inside the window's close box, the overlay centred on its top-left corner.
    static void ClickCloseBox()
    {
        Rect structure {};
        GetWindowBounds(Window().GetWindow(), kWindowStructureRgn, &structure);
        for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w)) {
            Rect bounds {};
            GetWindowBounds(w, kWindowStructureRgn, &bounds);
            if (w == Window().GetWindow() || bounds.left != structure.left - 8 || bounds.top != structure.top - 8)
                continue;
            standin::toolkit::QueueMouseSteps({{kMouseTrackingMouseUp, Point {SInt16(bounds.top + 8), SInt16(bounds.left + 8)}}});
            standin::toolkit::ClickInWindow(w, CGPointMake(8, 8));
            return;
        }
        ADD_FAILURE() << "no close box";
    }
    static SInt32 Slider(SInt32 (*part)(ControlRef)) { return part(Window()[Hudlet::kSlider]); }
    static std::vector<std::string> MenuTitles()
    {
        std::vector<std::string> titles;
        MenuRef menu = Window().AttributesMenu();
        for (MenuItemIndex i = 1; menu && i <= CountMenuItems(menu); ++i) {
            CFStringRef text = nullptr;
            CopyMenuItemTextAsCFString(menu, i, &text);
            titles.push_back(standin::cf::ToUtf8(text));
            CFRelease(text);
        }
        return titles;
    }
    static std::vector<std::string> Commits(const std::string& option)
    {
        std::vector<std::string> found;
        for (const std::string& line : host::WindowLog())
            if (line.rfind("commit paintbrushTool." + option, 0) == 0)
                found.push_back(line);
        return found;
    }
    static int Opacity() { return host::Options().at("paintbrushTool.opacity"); }
    static double Diameter() { return host::Brush().at("masterDiameter").value; }

    trelvo::test::TempEnvironment env;
    suitehost::testing::InProcessImageEditor editor;
    trl::PSUIBoss& boss = trl::PSUIBoss::Instance();
};

}
