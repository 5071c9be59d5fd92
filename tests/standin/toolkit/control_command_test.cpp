/*
 * Tests how toolkit controls turn clicks into events. A window is built from the nib text
 * kTemplate and holds buttons, a check box, pop-up and bevel buttons with menus, an edit field and
 * a tab view. The fixture installs Record on the window for control hits and command processing,
 * so the clicks in each test leave an ordered list of Heard entries. Clicks are simulated with
 * ClickInWindow, optionally followed by queued mouse steps. The tests check the order of hit then
 * command, each command's source and attributes, and the cases that send nothing; others render
 * the window to check drawn text and pixels.
 */
#include "standin/graphics.h"
#include "standin/toolkit.h"
#include "standin/toolkit/tab_view.h"

#include "testsupport/temp_environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

// 'back' and 'edit' share one frame, so the edit field lies over the button. 'off ' is disabled,
// 'bare' has no command, and the two tab pages share the id 'page', told apart by idnum.
const char* kTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<nib>
  <window name="Window" class="6" bounds="100 100 500 200" title="Commands">
    <view kind="upan" id="pane" frame="0 100 300 100">
      <view kind="push" id="ok  " frame="200 60 80 28" title="OK" command="ok  "/>
    </view>
    <view kind="cbox" id="box " frame="10 10 150 20" title="Replace" max="1" command="rAll"/>
    <view kind="push" id="off " frame="10 40 80 28" title="Off" command="off " enabled="false"/>
    <view kind="push" id="bare" frame="120 40 80 28" title="Bare"/>
    <view kind="popb" id="popb" frame="10 80 120 22" min="1" max="3" value="1">
      <menu id="300"><item title="One"/><item title="Two"/><item title="Three"/></menu>
    </view>
    <view kind="bevl" id="gear" frame="140 80 30 22">
      <menu id="301"><item title="Add" command="add "/><item title="Off" command="off " disabled="true"/></menu>
    </view>
    <view kind="push" id="back" frame="10 110 80 28" title="None"/>
    <view kind="eutx" id="edit" frame="10 110 80 28"/>
    <view kind="tabs" id="tabs" frame="310 0 180 120" min="1" max="2" value="1" command="iTab">
      <view kind="upan" id="page" idnum="1" frame="0 24 180 96" title="Finder"/>
      <view kind="upan" id="page" idnum="2" frame="0 24 180 96" title="Commands"/>
    </view>
  </window>
</nib>)";

// What reached the window, in order: hits as ('hit ', part), commands as (ID, attributes), with
// the source control and the check box's value at the time.
struct Heard {
    OSType what;
    UInt32 detail;
    ControlRef source;
    // Read inside the handler, so it holds the box's value at the moment each event arrived.
    SInt32 boxValue;
};

class ControlCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto path = (env.root() / "Commands.nib").string();
        std::ofstream(path) << kTemplate;
        IBNibRef nib = nullptr;
        ASSERT_EQ(standin::toolkit::CreateNibReferenceFromPath(path.c_str(), &nib), noErr);
        ASSERT_EQ(CreateWindowFromNib(nib, CFSTR("Window"), &window), noErr);
        DisposeNibReference(nib);
        ShowWindow(window);
        // box is looked up once here, so Record can read its value on every event.
        HIViewFindByID(HIViewGetRoot(window), ControlID { 'box ', 0 }, &box);
        const EventTypeSpec specs[] = { { kEventClassControl, kEventControlHit },
            { kEventClassCommand, kEventCommandProcess } };
        InstallEventHandler(GetWindowEventTarget(window), Record, 2, specs, this, nullptr);
    }
    void TearDown() override
    {
        // Drops any queued mouse steps a test left unused, so they cannot carry over into the next
        // test.
        standin::toolkit::ClearMouseSteps();
        DisposeWindow(window);
    }

    static OSStatus Record(EventHandlerCallRef, EventRef event, void* data)
    {
        auto* self = static_cast<ControlCommands*>(data);
        if (GetEventClass(event) == kEventClassControl) {
            ControlRef control = nullptr;
            ControlPartCode part = 0;
            GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control, nullptr, &control);
            GetEventParameter(event, kEventParamControlPart, typeControlPartCode, nullptr, sizeof part, nullptr, &part);
            self->heard.push_back({ 'hit ', UInt32(part), control, GetControl32BitValue(self->box) });
            // Returning eventNotHandledErr lets the hit go on to other handlers instead of
            // stopping at the recorder.
            return eventNotHandledErr;
        }
        HICommandExtended command {};
        GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command);
        self->heard.push_back({ command.commandID, command.attributes, command.source.control,
            GetControl32BitValue(self->box) });
        // The command is claimed with noErr once recorded.
        return noErr;
    }

    ControlRef Find(OSType signature)
    {
        ControlRef control = nullptr;
        HIViewFindByID(HIViewGetRoot(window), ControlID { signature, 0 }, &control);
        return control;
    }
    // A press at the control's centre, released there.
    void Click(ControlRef control)
    {
        // The press point is (10,10) in the control's own coordinates, converted to the root
        // view's before ClickInWindow.
        HIPoint centre = CGPointMake(10, 10);
        HIViewConvertPoint(&centre, control, HIViewGetRoot(window));
        standin::toolkit::ClickInWindow(window, centre);
    }

    trelvo::test::TempEnvironment env;
    WindowRef window = nullptr;
    ControlRef box = nullptr;
    std::vector<Heard> heard;
};

TEST_F(ControlCommands, ANibButtonsCommandFollowsItsHitToTheWindow)
{
    ControlRef ok = Find('ok  ');
    UInt32 id = 0;
    ASSERT_EQ(GetControlCommandID(ok, &id), noErr);
    EXPECT_EQ(id, UInt32('ok  '));
    Click(ok);
    // One click gives exactly two entries, both naming the button: the hit with
    // kControlButtonPart, then the command with kHICommandFromControl.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].what, OSType('hit '));
    EXPECT_EQ(heard[0].detail, UInt32(kControlButtonPart));
    EXPECT_EQ(heard[0].source, ok);
    EXPECT_EQ(heard[1].what, OSType('ok  '));
    EXPECT_EQ(heard[1].detail, UInt32(kHICommandFromControl));
    EXPECT_EQ(heard[1].source, ok);

    // A button without a command is hit and sends nothing; given one, it sends it.
    heard.clear();
    ControlRef bare = Find('bare');
    Click(bare);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].what, OSType('hit '));
    // Setting a command ID at run time makes the same button send it on its next click.
    SetControlCommandID(bare, 'bare');
    heard.clear();
    Click(bare);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].what, OSType('bare'));
}

TEST_F(ControlCommands, ACheckBoxTogglesBeforeItsCommand)
{
    ASSERT_EQ(GetControl32BitValue(box), 0);
    Click(box);
    Click(box);
    // Two clicks give a hit and a command each. Entries 1 and 3 are the commands, and they see the
    // values 1 and 0 because the box toggles before its command goes out.
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_EQ(heard[1].what, OSType('rAll'));
    EXPECT_EQ(heard[1].boxValue, 1) << "the command sees the new value";
    EXPECT_EQ(heard[1].source, box);
    EXPECT_EQ(heard[3].what, OSType('rAll'));
    EXPECT_EQ(heard[3].boxValue, 0);
}

TEST_F(ControlCommands, NothingIsSentForADisabledControlOrAPressReleasedOutside)
{
    // 'off ' was loaded with enabled="false".
    Click(Find('off '));
    EXPECT_TRUE(heard.empty());

    // Pressed on the check box, released away from it: no toggle, no hit, no command.
    standin::toolkit::QueueMouseSteps({ { kMouseTrackingMouseDragged, Point { 300, 400 } },
        { kMouseTrackingMouseUp, Point { 300, 400 } } });
    // The queued steps drag to (300,400) and release there, so this press ends with a release
    // outside the box.
    Click(box);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(GetControl32BitValue(box), 0);
}

// The tab view draws its tabs with their labels; a click on a tab chooses it and sends the view's
// command, also when an owner's click handler passes the click on.
TEST_F(ControlCommands, AClickOnATabChoosesItAndSendsTheCommand)
{
    ControlRef tabs = Find('tabs');
    // TabStrip gives each tab's label and frame in the tab view's coordinates; the second tab's
    // frame is used below to aim the click.
    const auto strip = standin::toolkit::TabStrip(tabs);
    ASSERT_EQ(strip.size(), 2u);
    EXPECT_EQ(strip[1].label, u"Commands");
    standin::toolkit::ClearTextsDrawn();
    // The window is rendered only to fill TextsDrawn, and the image is released at once.
    CGImageRelease(standin::toolkit::RenderWindow(window));
    std::vector<std::u16string> texts;
    for (const auto& drawn : standin::toolkit::TextsDrawn())
        texts.push_back(drawn.text);
    for (const char16_t* label : { u"Finder", u"Commands" })
        EXPECT_NE(std::find(texts.begin(), texts.end(), label), texts.end());

    // An owner's click handler that passes the click on through CallNextEventHandler and then
    // claims it; the tab must still be chosen.
    auto passOn = [](EventHandlerCallRef next, EventRef event, void*) -> OSStatus {
        CallNextEventHandler(next, event);
        return noErr;
    };
    const EventTypeSpec click { kEventClassControl, kEventControlClick };
    InstallEventHandler(GetControlEventTarget(tabs), passOn, 1, &click, nullptr, nullptr);
    // Aims 5 points right of the second tab's left edge and 10 down, then converts the point to
    // root coordinates.
    HIPoint second = CGPointMake(strip[1].frame.origin.x + 5, 10);
    HIViewConvertPoint(&second, tabs, HIViewGetRoot(window));
    standin::toolkit::ClickInWindow(window, second);
    EXPECT_EQ(GetControl32BitValue(tabs), 2);
    ASSERT_EQ(heard.size(), 2u);
    // The hit's part is the index of the chosen tab, here 2.
    EXPECT_EQ(heard[0].detail, 2u) << "the part is the tab";
    EXPECT_EQ(heard[1].what, OSType('iTab'));
    EXPECT_EQ(heard[1].source, tabs);

    // Beside the tabs nothing is chosen.
    heard.clear();
    // (2,10) in the tab view lies beside the tabs, so the value stays 2 and nothing is heard.
    HIPoint beside = CGPointMake(2, 10);
    HIViewConvertPoint(&beside, tabs, HIViewGetRoot(window));
    standin::toolkit::ClickInWindow(window, beside);
    EXPECT_EQ(GetControl32BitValue(tabs), 2);
    EXPECT_TRUE(heard.empty());
}

// A button with a menu shows it on a press: the chosen item becomes a pop-up button's value, and an
// item's command goes out from the menu; a dismissed menu or a disabled item changes nothing.
TEST_F(ControlCommands, AButtonsMenuPopsUpOnAPressAndSendsTheChosenItem)
{
    ControlRef popup = Find('popb');
    // QueuePopUpChoice answers the next menu in advance: 2 picks "Two", and 0 dismisses the menu.
    standin::toolkit::QueuePopUpChoice(2);
    Click(popup);
    EXPECT_EQ(GetControl32BitValue(popup), 2);
    ASSERT_FALSE(standin::toolkit::PopUpsShown().empty());
    // The menu was placed with item 1, the value before this click, over the button.
    EXPECT_EQ(standin::toolkit::PopUpsShown().back().popUpItem, 1) << "the chosen item over the button";
    standin::toolkit::QueuePopUpChoice(0);
    Click(popup);
    // The dismissed menu leaves the value at 2.
    EXPECT_EQ(GetControl32BitValue(popup), 2);

    heard.clear();
    ControlRef gear = Find('gear');
    // The disabled "Off" item is chosen first, then "Add"; only the second entry heard is a
    // command, sent from the menu.
    for (MenuItemIndex choice : { 2, 1 }) {
        standin::toolkit::QueuePopUpChoice(choice);
        Click(gear);
    }
    ASSERT_EQ(heard.size(), 2u) << "the disabled item sends nothing";
    EXPECT_EQ(heard[1].what, OSType('add '));
    EXPECT_EQ(heard[1].detail, UInt32(kHICommandFromMenu));
}

// An edit field is opaque: a button under it does not show through.
TEST_F(ControlCommands, AnEditFieldHidesWhatLiesUnderIt)
{
    CGImageRef picture = standin::toolkit::RenderWindow(window);
    ASSERT_TRUE(picture);
    // Samples a point inside the area that 'back' and 'edit' share. The low 24 bits (the colour
    // without alpha) must be all ones, so the field covers the button.
    EXPECT_EQ(standin::graphics::PixelAt(picture, 50, 124) & 0xFFFFFF, 0xFFFFFFu);
    CGImageRelease(picture);
}

}
