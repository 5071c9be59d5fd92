// Display states: which parts show, how the others move, and reading the state back.
#include "hudlet_fixture.h"

#include "HudletSupport.h"

using namespace hudlet_test;
using Trelvo::Hudlet;
using Trelvo::HudletMac;
using Attribute = CommandSet::c_CommandType::c_DynamicAttribute;

namespace {

class HudletDisplay : public HudletTest {
protected:
    // Returns the signatures of latently visible views, joined by spaces in a fixed order, so the
    // result can be compared as one exact string.
    static std::string Visible(HudletMac& window)
    {
        std::string parts;
        for (const char* sig : { "upan", "carr", "text", "mnav", "imag" }) {
            // Packs the four characters with the first in the high byte, the same value as the
            // multi-character literal 'mnav' used below.
            const OSType code = OSType(sig[0]) << 24 | OSType(sig[1]) << 16 | OSType(sig[2]) << 8 | OSType(sig[3]);
            if (Trelvo::IsLatentlyVisible(Trelvo::FindViewBySignature(window.GetWindow(), code)))
                parts += std::string(parts.empty() ? "" : " ") + sig;
        }
        return parts;
    }
};

TEST_F(HudletDisplay, EachStateShowsItsParts)
{
    // Each row gives a state, the parts expected to show, whether slider and arrows show, whether
    // hot keys are registered, and the state read back briefly and in detail.
    const struct {
        int state;
        const char* parts;
        bool sliderShown;
        bool hotKeys;
        Hudlet::DisplayState brief;
        Hudlet::DisplayState detailed;
    } cases[] = {
        { Hudlet::kWait, "carr imag", false, false, Hudlet::kWait, Hudlet::kWait },
        { Hudlet::kNormal, "upan imag", true, false, Hudlet::kNormal, Hudlet::kSticky },
        { Hudlet::kSticky, "upan imag", true, true, Hudlet::kNormal, Hudlet::kSticky },
        { Hudlet::kEphemeral, "upan imag", false, true, Hudlet::kNormal, Hudlet::kEphemeral },
        { Hudlet::kZephrinNav, "upan mnav imag", true, true, Hudlet::kNormal, Hudlet::kZephrinNav },
        { Hudlet::kTextView, "text imag", false, false, Hudlet::kTextView, Hudlet::kTextView },
        { 7, "imag", false, false, Hudlet::kNumDisplayStates, Hudlet::kNumDisplayStates },
    };
    for (const auto& c : cases) {
        // A fresh window per row keeps one state's layout from carrying into the next.
        auto window = ValueWindow();
        // Two attributes are added; rows with hot keys on expect exactly two registrations.
        const Attribute a, b;
        window->AddAttribute(a);
        window->AddAttribute(b);
        window->Show(true, Hudlet::kNoFade);
        window->SetDisplayState(Hudlet::DisplayState(c.state));
        EXPECT_EQ(Visible(*window), c.parts) << c.state;
        EXPECT_EQ(window->ElementIsVisible(Hudlet::kSlider), c.sliderShown) << c.state;
        // The arrows follow the slider's visibility in every row.
        EXPECT_EQ(window->ElementIsVisible(Hudlet::kArrows), c.sliderShown) << c.state;
        EXPECT_EQ(standin::events::HotKeyCount(), c.hotKeys ? 2u : 0u) << c.state;
        // The brief reading folds kSticky, kEphemeral and kZephrinNav into kNormal. The detailed
        // reading keeps them, and it reports kNormal as kSticky.
        EXPECT_EQ(window->GetDisplayState(false), c.brief) << c.state;
        EXPECT_EQ(window->GetDisplayState(true), c.detailed) << c.state;
    }
}

TEST_F(HudletDisplay, StickyOnAHiddenWindowRegistersAtShow)
{
    auto window = ValueWindow();
    const Attribute a, b;
    window->AddAttribute(a);
    window->AddAttribute(b);
    // Setting the state on a hidden window registers nothing; registration waits for Show.
    window->SetDisplayState(Hudlet::kSticky);
    EXPECT_EQ(standin::events::HotKeyCount(), 0u);
    window->Show(true, Hudlet::kNoFade);
    EXPECT_EQ(standin::events::HotKeyCount(), 2u);
}

TEST_F(HudletDisplay, NavigationPictureMovesTheLabel)
{
    auto window = ValueWindow();
    HIViewRef label = (*window)[Hudlet::kLabel];
    const HIRect start = Frame(label);
    window->SetDisplayState(Hudlet::kZephrinNav);
    HIRect now = Frame(label);
    EXPECT_EQ(now.origin.x, start.origin.x + 20);  // the 16-wide picture plus 4
    EXPECT_EQ(now.size.width, start.size.width - 20);
    // Repeating the state does not shift the label again: it stays at +20, not +40.
    window->SetDisplayState(Hudlet::kZephrinNav);
    EXPECT_EQ(Frame(label).origin.x, start.origin.x + 20);
    window->SetDisplayState(Hudlet::kNormal);
    now = Frame(label);
    EXPECT_EQ(now.origin.x, start.origin.x);
    EXPECT_EQ(now.size.width, start.size.width);
}

TEST_F(HudletDisplay, EphemeralHidesTheSliderAndArrowsAndStickyPutsEverythingBack)
{
    auto window = ValueWindow();
    HIRect before[4];
    // Integer indices 0 to 3 cover kEditField, kLabel, kSlider and kArrows, which are used below
    // as indices into these four-element arrays.
    for (int e = 0; e < 4; ++e)
        before[e] = Frame((*window)[e]);
    window->SetDisplayState(Hudlet::kEphemeral);
    const HIRect field = Frame((*window)[Hudlet::kEditField]);
    const HIRect label = Frame((*window)[Hudlet::kLabel]);
    // When collapsed, the field drops by half the slider's height and moves right by one arrows
    // width. The label grows taller and gains that same width.
    EXPECT_EQ(field.origin.y, before[Hudlet::kEditField].origin.y + before[Hudlet::kSlider].size.height / 2);
    EXPECT_EQ(field.origin.x, before[Hudlet::kEditField].origin.x + before[Hudlet::kArrows].size.width);
    EXPECT_GT(label.size.height, before[Hudlet::kLabel].size.height);
    EXPECT_EQ(label.size.width, before[Hudlet::kLabel].size.width + before[Hudlet::kArrows].size.width);

    const HIRect arrows = Frame((*window)[Hudlet::kArrows]);
    // The arrows move right by twice their own width.
    EXPECT_EQ(arrows.origin.x, before[Hudlet::kArrows].origin.x + 2 * before[Hudlet::kArrows].size.width);

    // kSticky brings every frame back exactly as it was.
    window->SetDisplayState(Hudlet::kSticky);
    for (int e = 0; e < 4; ++e) {
        const HIRect after = Frame((*window)[e]);
        EXPECT_TRUE(CGRectEqualToRect(after, before[e])) << e;
    }
}

// The wait and the message text hide the panel around the slider: the layout then follows the
// slider's own state, so no sequence of states moves a frame away for good.
TEST_F(HudletDisplay, StatesThroughAHiddenPanelKeepTheLayout)
{
    // Each case is a sequence of states and whether the slider should end hidden, with its frames
    // matching the collapsed layout.
    const struct {
        std::vector<Hudlet::DisplayState> states;
        bool collapsed;
    } cases[] = {
        { { Hudlet::kWait, Hudlet::kZephrinNav, Hudlet::kWait, Hudlet::kZephrinNav, Hudlet::kNormal }, false },
        { { Hudlet::kWait, Hudlet::kSticky, Hudlet::kTextView, Hudlet::kSticky }, false },
        { { Hudlet::kWait, Hudlet::kEphemeral }, true },
        { { Hudlet::kWait, Hudlet::kEphemeral, Hudlet::kWait, Hudlet::kSticky }, false },
        { { Hudlet::kEphemeral, Hudlet::kWait, Hudlet::kNormal }, true },
    };
    // A reference window supplies both target layouts: the starting frames, and the frames after
    // kEphemeral.
    auto reference = ValueWindow();
    HIRect home[4], collapsed[4];
    for (int e = 0; e < 4; ++e)
        home[e] = Frame((*reference)[e]);
    reference->SetDisplayState(Hudlet::kEphemeral);
    for (int e = 0; e < 4; ++e)
        collapsed[e] = Frame((*reference)[e]);

    // For example, { kWait, kEphemeral } ends collapsed, while adding kWait and kSticky after it
    // ends at home. The last case stays collapsed even though kNormal comes last.
    for (const auto& c : cases) {
        auto window = ValueWindow();
        for (Hudlet::DisplayState state : c.states)
            window->SetDisplayState(state);
        EXPECT_EQ(window->ElementIsVisible(Hudlet::kSlider), !c.collapsed);
        for (int e = 0; e < 4; ++e)
            EXPECT_TRUE(CGRectEqualToRect(Frame((*window)[e]), c.collapsed ? collapsed[e] : home[e]))
                << "element " << e << " after " << c.states.size() << " states";
    }
}

TEST_F(HudletDisplay, NavigationStateAndMessageText)
{
    auto window = ValueWindow();
    HIViewRef nav = Trelvo::FindViewBySignature(window->GetWindow(), 'mnav');
    window->SetZephrinNavState(Hudlet::kStatic);
    // Each copy is retained and released once. The assert stops the later comparisons from passing
    // with two null images.
    CGImageRef statics = HIImageViewCopyImage(nav);
    ASSERT_NE(statics, nullptr);
    // kNone keeps the static image in place; only kDynamic swaps it.
    window->SetZephrinNavState(Hudlet::kNone);
    CGImageRef still = HIImageViewCopyImage(nav);
    EXPECT_EQ(still, statics);
    CGImageRelease(still);
    window->SetZephrinNavState(Hudlet::kDynamic);
    CGImageRef dynamics = HIImageViewCopyImage(nav);
    EXPECT_NE(dynamics, statics);
    CGImageRelease(dynamics);
    CGImageRelease(statics);

    HIViewRef text = Trelvo::FindViewBySignature(window->GetWindow(), 'text');
    // Passing false shows the text while the state stays kNormal; passing true switches the state
    // to kTextView.
    window->SetText(CFSTR("Saved"), false);
    EXPECT_EQ(window->GetDisplayState(false), Hudlet::kNormal);
    CFStringRef shown = nullptr;
    GetControlData(text, 0, kControlStaticTextCFStringTag, sizeof shown, &shown, nullptr);
    // retain_No gives the wrapper the reference that GetControlData handed back.
    EXPECT_EQ(PPx::CFString(shown, PPx::retain_No).GetUTF8(), "Saved");
    window->SetText(CFSTR("Done"), true);
    EXPECT_EQ(window->GetDisplayState(false), Hudlet::kTextView);
}

}
