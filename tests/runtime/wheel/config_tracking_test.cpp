// Presses on the preview: a click selects a slot and opens its submenu below, a sweep opens each
// submenu in turn, and a press that moves at once drags the slot's command.

#include "EditingFixture.h"

namespace {

using namespace wheel_edit;

class WheelConfigTracking : public EditingFixture {
protected:
    void SetUp() override
    {
        EditingFixture::SetUp();
        standin::Clock::UseVirtual(true);
        WriteWorking("Top", MenuXml({ "reload", "|Sub", "quiet", "back", "size", "|Other" }));
        WriteWorking("Other", MenuXml({ "quiet" }));
        Show(UserMenu("Top"));
    }
    // A press at the point, then the moves, released at the last point (view coordinates).
    void Press(const CGPoint& at, const std::vector<CGPoint>& moves = {})
    {
        std::vector<MouseStep> steps;
        for (const CGPoint& point : moves)
            steps.push_back({ kMouseTrackingMouseDragged, Global(point) });
        steps.push_back({ kMouseTrackingMouseUp, Global(moves.empty() ? at : moves.back()) });
        standin::toolkit::QueueMouseSteps(steps);
        wheel->Track(at);
    }
    std::string OpenBelow() const
    {
        orbimenuMenu* menu = wheel->MenuAt(wheel->OpenLevel());
        return wheel->OpenLevel() == 0 || !menu ? std::string() : fs::path(menu->File().GetPOSIXPath()).filename().string();
    }
};

TEST_F(WheelConfigTracking, ClicksSelectAndOpenAndASecondClickClosesAndDeselects)
{
    Press(kSlot1);
    EXPECT_EQ(wheel->Selection()[0], Spot(0, 1));
    EXPECT_EQ(OpenBelow(), "Sub");
    Press(kSlot1);
    EXPECT_EQ(wheel->Selection()[0], -2);
    EXPECT_EQ(wheel->OpenLevel(), 0);

    // Down to the outermost ring, whose slots keep no selection.
    Press(kSlot1);
    Press(CGPointMake(160, 54)); // ring 1, slot 1: "Deep"
    EXPECT_EQ(OpenBelow(), "Deep");
    Press(kRing2Slot0);
    EXPECT_EQ(wheel->Selection()[2], -2);
    EXPECT_EQ(OpenBelow(), "Deep");

    // A value command's slot opens nothing and keeps no selection.
    Press(kSlot4);
    EXPECT_EQ(wheel->Selection()[0], -2);
    EXPECT_EQ(wheel->OpenLevel(), 0);
    EXPECT_EQ(wheel->FeedbackWindow() != nullptr, true) << "the warning shows instead";
}

TEST_F(WheelConfigTracking, ASweepOpensEachSubmenuInTurnAndReleasingOffTheSlotsLeavesNoneOpen)
{
    Press(kSlot1, { kSlot5(), kSlot5(), kOffImage });
    EXPECT_EQ(wheel->OpenLevel(), 0);
    EXPECT_EQ(wheel->Selection()[0], -2) << "the ring the pointer left keeps no selection";

    Press(kSlot1, { kSlot2, kSlot5() });
    EXPECT_EQ(OpenBelow(), "Other") << "the last slot swept holds its submenu open";
    EXPECT_EQ(wheel->Selection()[0], Spot(0, 5));
}

TEST_F(WheelConfigTracking, APressOnTheNameThatMovesAtOnceDragsAndOpensNothing)
{
    struct Case {
        const char* what;
        std::string top;
        std::string target; // slot 2 afterwards
        short selection;
    } cases[] = {
        { "a command: dragged, no selection left", "reload", "Reload", -2 },
        { "a command with a submenu: dragged, stays selected", "back|Sub", "Back", Spot(0, 0) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteWorking("Top", MenuXml({ c.top, "|Other", "quiet" }));
        Show(UserMenu("Top"));
        Press(kSlot0, { kSlot1, kSlot2, kSlot2 });
        EXPECT_EQ(Shown(Spot(0, 2)), c.target);
        EXPECT_EQ(Shown(Spot(0, 0)), "");
        EXPECT_EQ(wheel->OpenLevel(), 0) << "no submenu opened";
        EXPECT_EQ(wheel->Selection()[0], c.selection);
    }
}


// A click on an empty slot opens a new submenu there, whose file is named after its menu: of a long
// name, as much as a file name can hold and still be saved, cut at a character's end. A command
// dropped into the submenu is saved there, and the menu names that file.
TEST_F(WheelConfigTracking, ANewSubmenuOfAMenuWithALongNameIsSaved)
{
    // 238 bytes: 198 letters, "é", 38 letters.
    const std::string name = std::string(198, 'x') + "\xC3\xA9" + std::string(38, 'x');
    WriteWorking(name, MenuXml({ "reload", "" }));
    Show(UserMenu(name));
    Press(kSlot1);
    ASSERT_EQ(wheel->OpenLevel(), 1);
    DragRef drag = RowDrag(Row("back"));
    EXPECT_EQ(DragAlong(drag, { kRing1Slot0 }), noErr);
    DisposeDrag(drag);
    EXPECT_TRUE(wheel->SaveChanges());

    ASSERT_NE(wheel->MenuAt(1), nullptr);
    const std::string file = fs::path(wheel->MenuAt(1)->File().GetPOSIXPath()).filename();
    // "~", the letters before "é", which would make the name one byte too long, the slot and a UUID:
    // 238 bytes.
    EXPECT_EQ(file.rfind("~" + std::string(198, 'x') + "-1-", 0), 0u) << file;
    EXPECT_EQ(file.size(), 238u);
    EXPECT_NE(Contents(Working() / file).find("back"), std::string::npos) << "the submenu was not saved";
    EXPECT_NE(Contents(Working() / name).find(file), std::string::npos) << "the menu does not name its submenu";
}

}
