// The value through the slider, the little arrows, Track and SetValue; refused values and
// streams; the attribute menu, its pop-up and hot keys; the label.
#include "hudlet_fixture.h"

using namespace hudlet_test;
using Trelvo::Hudlet;
using Trelvo::HudletMac;
using Attribute = CommandSet::c_CommandType::c_DynamicAttribute;

namespace {

// The value-window tests share this fixture; its helpers build attributes and read back what the
// toolkit drew.
class HudletValue : public HudletTest {
protected:
    // The slider's left end and vertical middle, in the window; the window is at (300, 200).
    static constexpr double kSliderLeft = 10, kSliderMiddle = 42;

    // The name is always set and the description only when given; the menu shows the description
    // when there is one, as "Brush size" for size shows.
    static Attribute Make(const wchar_t* name, const wchar_t* description = nullptr)
    {
        Attribute attribute;
        attribute.set_Attribute(name);
        if (description)
            attribute.set_Description(description);
        return attribute;
    }
    // Collects every string the toolkit reports as drawn, which may include earlier drawings, so
    // tests search the list rather than index into it.
    static std::vector<std::u16string> Texts()
    {
        std::vector<std::u16string> texts;
        for (const auto& drawn : standin::toolkit::TextsDrawn())
            texts.push_back(drawn.text);
        return texts;
    }
};

TEST_F(HudletValue, ClickOnTheSliderJumpsButNotOnTheThumb)
{
    auto window = ValueWindow();
    auto* monitor = Watch(*window);
    (void)monitor;
    window->Show(true, Hudlet::kNoFade);
    // The thumb of 50 in 0..100 sits at 69..81 of the 150-wide slider.
    standin::toolkit::ClickInWindow(window->GetWindow(), CGPointMake(kSliderLeft + 75, kSliderMiddle));
    // 75 pixels into the slider lands inside the thumb's 69..81, so the value stays 50 and the
    // stream only begins and finishes.
    EXPECT_EQ(window->GetValue(), 50);
    EXPECT_EQ(*log, (Log { "begin 0", "finished" }));

    log->clear();
    // The press at the slider's left end first jumps to 0. The queued drag then moves 6 pixels
    // right (global 316 is window 16, slider 6). At the half rate that small values drag at, that
    // gives 3, not the 4 that a jump to 6/150 of the range would give.
    standin::toolkit::QueueMouseSteps({ { kMouseTrackingMouseDragged, Global(300 + kSliderLeft + 6, 242) },
        { kMouseTrackingMouseUp, Global(300 + kSliderLeft + 6, 242) } });
    standin::toolkit::ClickInWindow(window->GetWindow(), CGPointMake(kSliderLeft, kSliderMiddle));
    EXPECT_EQ(window->GetValue(), 3);
    EXPECT_EQ(*log, (Log { "begin 0", "value 0", "value 3", "finished" }));
    // The field text and the slider control are checked separately, since each must follow the
    // value.
    EXPECT_EQ(FieldText(*window), "3");
    EXPECT_EQ(GetControl32BitValue((*window)[Hudlet::kSlider]), 3);
}

// The jump multiplies before it divides: 49 of 150 pixels in 0..150 is 49, not 48.
TEST_F(HudletValue, ClickAwayFromTheEndsJumpsToItsShareOfTheRange)
{
    // The expected values follow minimum + pixels × (maximum − minimum) / 150: 0 + 75 × 100 / 150
    // = 50, and −50 + 30 × 300 / 150 = 10. Each start value differs from its result, so a click
    // that did nothing fails.
    const struct {
        SInt32 minimum, maximum, value;
        double pixels;
        SInt32 expected;
    } cases[] = {
        { 0, 150, 140, 49, 49 },
        { 0, 100, 100, 75, 50 },
        { -50, 250, 250, 30, 10 },
    };
    // A fresh window for each case, so one case's value or range cannot leak into the next.
    for (const auto& c : cases) {
        auto window = ValueWindow(c.value, c.minimum, c.maximum);
        window->Show(true, Hudlet::kNoFade);
        standin::toolkit::ClickInWindow(window->GetWindow(), CGPointMake(kSliderLeft + c.pixels, kSliderMiddle));
        EXPECT_EQ(window->GetValue(), c.expected) << c.pixels << " px into " << c.minimum << ".." << c.maximum;
    }
}

TEST_F(HudletValue, DragRateFollowsTheValueAtThePress)
{
    struct Case {
        SInt32 start;
        std::vector<int> moves;
        SInt32 expected;
    };
    // The change per pixel is fixed by the value at the press: ½ below 200, 1 at 300, 2.5 at 700
    // and 5 at 2000. So 100 + 10 × ½ = 105 and 700 + 10 × 2.5 = 725. Halves carry from one move to
    // the next (1 + 1 gives 1), a half left at the end is dropped (3 gives 1), and 199 + 20 × ½ =
    // 209 shows the rate does not change on crossing 200.
    const Case cases[] = {
        { 100, { 10 }, 105 },
        { 300, { 10 }, 310 },
        { 700, { 10 }, 725 },
        { 2000, { 10 }, 2050 },
        { 100, { 3 }, 101 },       // the odd pixel is lost
        { 100, { 1, 1 }, 101 },    // single pixels add up
        { 199, { 10, 10 }, 209 },  // crossing 200 keeps the factor
        { 100, { -10 }, 95 },
    };
    for (const Case& c : cases) {
        // The range 0..5000 is wide enough that no expected result is clamped.
        auto window = ValueWindow(c.start, 0, 5000);
        const CGPoint start = CGPointMake(400, 242);
        std::vector<standin::toolkit::MouseStep> steps;
        // h holds the running position, so each queued drag lies at the sum of the moves so far,
        // and the release repeats the last point and adds no movement.
        double h = start.x;
        for (int move : c.moves) {
            h += move;
            steps.push_back({ kMouseTrackingMouseDragged, Global(h, start.y) });
        }
        steps.push_back({ kMouseTrackingMouseUp, Global(h, start.y) });
        standin::toolkit::QueueMouseSteps(steps);
        window->Track(start, 0);
        EXPECT_EQ(window->GetValue(), c.expected) << "from " << c.start;
        // ValueWindow starts hidden, so this checks that Track shows the window.
        EXPECT_TRUE(window->IsShown());
    }
}

TEST_F(HudletValue, DeviceDragWorksWithTheSliderHidden)
{
    auto window = ValueWindow();
    Watch(*window);
    window->SetDisplayState(Hudlet::kEphemeral);
    ASSERT_FALSE(window->ElementIsVisible(Hudlet::kSlider));
    standin::toolkit::QueueMouseSteps(
        { { kMouseTrackingMouseDragged, Global(380, 50) }, { kMouseTrackingMouseUp, Global(380, 50) } });
    // From 50, a drag of −20 pixels at the half rate gives 40; the change comes from the mouse
    // movement, so it works with the slider hidden by kEphemeral.
    window->Track(CGPointMake(400, 50), 0);
    EXPECT_EQ(window->GetValue(), 40);
    EXPECT_EQ(*log, (Log { "begin 0", "value 40", "finished" }));
}

TEST_F(HudletValue, RefusedValuesAreTakenBack)
{
    auto window = ValueWindow();
    auto* monitor = Watch(*window);
    // The monitor is asked about each new value. The drags offer 60 (20 px × ½) and then 70 (40 px
    // × ½); the log records both offers, but the refused 70 is taken back and 60 stays in the
    // window, the slider and the field.
    monitor->acceptValue = [](SInt32 value) { return value <= 60; };
    standin::toolkit::QueueMouseSteps({ { kMouseTrackingMouseDragged, Global(420, 242) },
        { kMouseTrackingMouseDragged, Global(440, 242) }, { kMouseTrackingMouseUp, Global(440, 242) } });
    window->Track(CGPointMake(400, 242), 0);
    EXPECT_EQ(window->GetValue(), 60);
    EXPECT_EQ(GetControl32BitValue((*window)[Hudlet::kSlider]), 60);
    EXPECT_EQ(FieldText(*window), "60");
    EXPECT_EQ(*log, (Log { "begin 0", "value 60", "value 70", "finished" }));

    // With every value refused, SetValue also leaves 60 in place.
    monitor->acceptValue = [](SInt32) { return false; };
    window->SetValue(10);
    EXPECT_EQ(window->GetValue(), 60);
    EXPECT_EQ(FieldText(*window), "60");
}

TEST_F(HudletValue, SetValueClampsAndSetRangeLeavesTheField)
{
    auto window = ValueWindow();
    Watch(*window);
    // 500 is clamped to the maximum of 100 before the monitor is told, so the log reads "value
    // 100".
    window->SetValue(500);
    EXPECT_EQ(window->GetValue(), 100);
    EXPECT_EQ(*log, Log { "value 100" });
    // Narrowing the range clamps the value to 10 but leaves the field showing the old 100.
    window->SetRange(0, 10);
    EXPECT_EQ(window->GetValue(), 10);
    EXPECT_EQ(FieldText(*window), "100");
}

TEST_F(HudletValue, LittleArrowsStepWhilePressed)
{
    auto window = ValueWindow();
    Watch(*window);
    window->Show(true, Hudlet::kNoFade);
    const HIRect arrows = Frame((*window)[Hudlet::kArrows]);
    // One step at the press and one at the release.
    const CGPoint up = CGPointMake(arrows.origin.x + 5, arrows.origin.y + 4);
    standin::toolkit::ClickInWindow(window->GetWindow(), up);
    EXPECT_EQ(window->GetValue(), 52);
    EXPECT_EQ(*log, (Log { "begin 1", "value 51", "value 52", "finished" }));

    log->clear();
    // Four pixels above the arrows' bottom edge hits the down arrow, which takes the same two
    // steps back to 50.
    const CGPoint down = CGPointMake(arrows.origin.x + 5, arrows.origin.y + arrows.size.height - 4);
    standin::toolkit::ClickInWindow(window->GetWindow(), down);
    EXPECT_EQ(window->GetValue(), 50);
    EXPECT_EQ(FieldText(*window), "50");
}

TEST_F(HudletValue, DisabledWindowOrRefusedStreamChangesNothing)
{
    auto window = ValueWindow();
    auto* monitor = Watch(*window);
    window->Show(true, Hudlet::kNoFade);
    const HIRect arrows = Frame((*window)[Hudlet::kArrows]);

    // With the stream refused, the slider click and the arrow click each log only their begin,
    // with no value and no finished, and 50 stays.
    monitor->acceptStream = false;
    standin::toolkit::ClickInWindow(window->GetWindow(), CGPointMake(kSliderLeft, kSliderMiddle));
    standin::toolkit::ClickInWindow(window->GetWindow(), CGPointMake(arrows.origin.x + 5, arrows.origin.y + 4));
    EXPECT_EQ(window->GetValue(), 50);
    EXPECT_EQ(*log, (Log { "begin 0", "begin 1" }));

    log->clear();
    monitor->acceptStream = true;
    window->IsEnabled(false, Hudlet::kAllElements);
    EXPECT_FALSE(window->IsEnabled(Hudlet::kAllElements));
    EXPECT_FALSE(window->IsEnabled(Hudlet::kSlider));
    // The disabled window's controls do not take the click: the toolkit hands it to the window.
    window->Track(CGPointMake(310, 242), 0);
    EXPECT_EQ(window->GetValue(), 50);
    // The disabled window answers the click with one beep and starts no stream at all, not even a
    // begin.
    EXPECT_EQ(standin::BeepCount(), 1u);
    EXPECT_TRUE(log->empty());
    window->IsEnabled(true, Hudlet::kAllElements);
    EXPECT_TRUE(window->IsEnabled(Hudlet::kSlider));
}

TEST_F(HudletValue, AttributesThroughTheMonitor)
{
    auto window = ValueWindow();
    auto* monitor = Watch(*window);
    const Attribute size = Make(L"size", L"Brush size"), opacity = Make(L"opacity");
    // With no attributes yet, the command is not added and there is no menu. After two attributes
    // the same call gives four items: the two attributes, a separator at 3 and the command at 4.
    window->AddToAttributeMenu(CFSTR("Configure"), 'conf');
    EXPECT_EQ(window->AttributesMenu(), nullptr);
    window->AddAttribute(size);
    window->AddAttribute(opacity);
    window->AddToAttributeMenu(CFSTR("Configure"), 'conf');
    MenuRef menu = window->AttributesMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(CountMenuItems(menu), 4);
    CFStringRef first = nullptr;
    // Item 1 shows the description "Brush size", not the name size.
    CopyMenuItemTextAsCFString(menu, 1, &first);
    EXPECT_EQ(PPx::CFString(first, PPx::retain_No).GetUTF8(), "Brush size");
    MenuItemAttributes separator = 0;
    GetMenuItemAttributes(menu, 3, &separator);
    EXPECT_TRUE(separator & kMenuItemAttrSeparator);
    EXPECT_EQ(window->CurrentAttribute(), 0);

    // SetAttribute returns true only when it moves the current choice to another attribute item
    // the monitor accepts; the monitor is told the attribute's name.
    EXPECT_TRUE(window->SetAttribute(2));
    EXPECT_EQ(*log, Log { "attribute opacity" });
    EXPECT_FALSE(window->SetAttribute(2));  // already current
    EXPECT_FALSE(window->SetAttribute(0));
    EXPECT_FALSE(window->SetAttribute(3));  // the separator
    EXPECT_FALSE(window->SetAttribute(4));  // a command item
    EXPECT_FALSE(window->SetAttribute(5));
    monitor->acceptAttribute = false;
    // When the monitor refuses, the current attribute stays 2 and the value is untouched.
    EXPECT_FALSE(window->SetAttribute(1));
    EXPECT_EQ(window->CurrentAttribute(), 2);
    EXPECT_EQ(window->GetValue(), 50);

    window->ResetAttributes();
    EXPECT_EQ(window->AttributesMenu(), nullptr);
    EXPECT_EQ(window->CurrentAttribute(), 0);
}

// Attribute names outside ASCII reach the menu and the label as they are written.
TEST_F(HudletValue, NamesOutsideAsciiShowWhole)
{
    auto window = ValueWindow();
    Watch(*window);
    const std::vector<std::pair<std::wstring, std::u16string>> names {
        { L"Luminosit\u00E9", u"Luminosit\u00E9" },
        { L"Gr\u00F6\u00DFe", u"Gr\u00F6\u00DFe" },
        { L"\u660E\u308B\u3055", u"\u660E\u308B\u3055" },
        { L"Farbe \U0001F3A8", u"Farbe \U0001F3A8" },
        { L"\u0152uvre \u2026", u"\u0152uvre \u2026" },
    };
    std::vector<Attribute> attributes;
    // Every attribute has the same name and differs only by its description, which is what the
    // menu and the label show. The u16string column is the expected UTF-16 text; one name holds a
    // character beyond U+FFFF that needs a surrogate pair.
    for (const auto& [name, shown] : names)
        attributes.push_back(Make(L"attribute", name.c_str()));
    for (const Attribute& attribute : attributes)
        window->AddAttribute(attribute);
    MenuRef menu = window->AttributesMenu();
    ASSERT_NE(menu, nullptr);
    // One item per attribute, with no separator, because no command was added.
    ASSERT_EQ(CountMenuItems(menu), int(names.size()));
    for (std::size_t i = 0; i < names.size(); ++i) {
        CFStringRef text = nullptr;
        CopyMenuItemTextAsCFString(menu, MenuItemIndex(i + 1), &text);
        EXPECT_EQ(standin::cf::Characters(text), names[i].second) << i;
        if (text)
            CFRelease(text);
    }
    // Choosing item 1 and then drawing puts its description into the drawn texts, where the label
    // check finds it.
    ASSERT_TRUE(window->SetAttribute(1));
    window->Show(true, Hudlet::kNoFade);
    CGImageRef picture = standin::toolkit::RenderWindow(window->GetWindow());
    CGImageRelease(picture);
    const auto texts = Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), names[0].second), texts.end()) << "the label";
}

TEST_F(HudletValue, ControlTabCyclesOverAttributesOnly)
{
    auto window = ValueWindow();
    Watch(*window);
    const Attribute a = Make(L"a"), b = Make(L"b");
    window->AddAttribute(a);
    window->AddAttribute(b);
    window->AddToAttributeMenu(CFSTR("Configure"), 'conf');
    ASSERT_TRUE(window->SetAttribute(1));
    EXPECT_FALSE(standin::events::PressHotKey(48, controlKey));  // not shown: none registered
    window->Show(true, Hudlet::kNoFade);
    // Showing registers two hot keys, and hiding at the end removes them. From attribute 1, key 48
    // with control steps 1→2→1, and with shift added it steps back, again wrapping at both ends;
    // the separator and the command item are never chosen.
    EXPECT_EQ(standin::events::HotKeyCount(), 2u);

    const struct {
        UInt32 modifiers;
        UInt16 expected;
    } presses[] = { { controlKey, 2 }, { controlKey, 1 }, { controlKey | shiftKey, 2 }, { controlKey | shiftKey, 1 } };
    for (const auto& press : presses) {
        EXPECT_TRUE(standin::events::PressHotKey(48, press.modifiers));
        EXPECT_EQ(window->CurrentAttribute(), press.expected);
    }
    window->Show(false, Hudlet::kNoFade);
    EXPECT_EQ(standin::events::HotKeyCount(), 0u);
}

TEST_F(HudletValue, SingleAttributeHasNoHotKeysNoArrowsAndItsLabelDrags)
{
    auto window = ValueWindow();
    Watch(*window);
    const Attribute only = Make(L"size");
    window->AddAttribute(only);
    window->Show(true, Hudlet::kNoFade);
    // With a single attribute, showing the window registers no hot keys.
    EXPECT_EQ(standin::events::HotKeyCount(), 0u);

    // The first drawing picks item 1 through the monitor and shows it without pop-up arrows.
    CGImageRef picture = standin::toolkit::RenderWindow(window->GetWindow());
    CGImageRelease(picture);
    EXPECT_EQ(*log, Log { "attribute size" });
    EXPECT_EQ(window->CurrentAttribute(), 1);
    const auto texts = Texts();
    // Both the label title "Size " and the attribute's name size are drawn.
    EXPECT_NE(std::find(texts.begin(), texts.end(), u"Size "), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), u"size"), texts.end());

    const HIRect label = Frame((*window)[Hudlet::kLabel]);
    const CGPoint press = CGPointMake(label.origin.x + 40, label.origin.y + 5);
    // The drag point is the press point in global coordinates (window at 300, 200) moved by 25 and
    // 10. With one attribute the label moves the window to 325, 210 instead of opening a pop-up.
    const Point moved = Global(300 + press.x + 25, 200 + press.y + 10);
    standin::toolkit::QueueMouseSteps({ { kMouseTrackingMouseDragged, moved }, { kMouseTrackingMouseUp, moved } });
    standin::toolkit::ClickInWindow(window->GetWindow(), press);
    EXPECT_EQ(Bounds(window->GetWindow()).left, 325);
    EXPECT_EQ(Bounds(window->GetWindow()).top, 210);
    EXPECT_TRUE(standin::toolkit::PopUpsShown().empty());
}

TEST_F(HudletValue, LabelPopUpChoosesAnAttribute)
{
    auto window = ValueWindow();
    Watch(*window);
    const Attribute a = Make(L"a"), b = Make(L"b");
    window->AddAttribute(a);
    window->AddAttribute(b);
    window->SetAttribute(1);
    window->Show(true, Hudlet::kNoFade);
    standin::toolkit::ClearPopUpsShown();
    // The next pop-up is answered with item 2; nothing is queued for the second click below, so
    // that pop-up is dismissed.
    standin::toolkit::QueuePopUpChoice(2);
    const HIRect label = Frame((*window)[Hudlet::kLabel]);
    standin::toolkit::ClickInWindow(window->GetWindow(), CGPointMake(label.origin.x + 40, label.origin.y + 5));
    EXPECT_EQ(window->CurrentAttribute(), 2);
    ASSERT_EQ(standin::toolkit::PopUpsShown().size(), 1u);
    EXPECT_EQ(standin::toolkit::PopUpsShown()[0].popUpItem, 1);
    EXPECT_EQ(standin::toolkit::PopUpsShown()[0].marks[0], checkMark);
    CharParameter mark = 0;
    // The check on item 1 appears only in the shown pop-up; the menu itself keeps noMark there
    // afterwards.
    GetItemMark(window->AttributesMenu(), 1, &mark);
    EXPECT_EQ(mark, noMark);

    // Dismissing it changes nothing.
    standin::toolkit::ClickInWindow(window->GetWindow(), CGPointMake(label.origin.x + 40, label.origin.y + 5));
    EXPECT_EQ(window->CurrentAttribute(), 2);
}

TEST_F(HudletValue, LabelTextsAndTheDisabledDashes)
{
    auto window = ValueWindow();
    CFStringRef title = nullptr;
    CopyControlTitleAsCFString((*window)[Hudlet::kLabel], &title);
    EXPECT_EQ(PPx::CFString(title, PPx::retain_No).GetUTF8(), "Size ");
    // nullptr sets the title to an empty string rather than keeping the old one.
    window->SetLabel(nullptr);
    CopyControlTitleAsCFString((*window)[Hudlet::kLabel], &title);
    EXPECT_EQ(PPx::CFString(title, PPx::retain_No).GetUTF8(), "");

    // When disabled, the window draws the text "----", as the drawn texts show.
    window->IsEnabled(false, Hudlet::kAllElements);
    CGImageRelease(standin::toolkit::RenderWindow(window->GetWindow()));
    const auto texts = Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), u"----"), texts.end());
}

TEST_F(HudletValue, CenterThumbPutsTheThumbUnderThePoint)
{
    auto window = ValueWindow();
    // The window is placed so that the thumb's centre, at (85, 42) in the window, falls on the
    // given point, which gives a left of 615 and a top of 358.
    window->CenterThumb(CGPointMake(700, 400));
    const Rect r = Bounds(window->GetWindow());
    // The thumb of 50 is 12 wide at 69 in the slider at (10, 32), 20 high: its centre is (85, 42).
    EXPECT_EQ(r.left, 700 - 85);
    EXPECT_EQ(r.top, 400 - 42);
}

}
