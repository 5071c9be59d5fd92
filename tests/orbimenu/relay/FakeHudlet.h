#pragma once
// A value window that records what it is told and, like the real one, offers attribute choices
// and new values to its monitor.

#include "orbimenu/Hudlet.h"

#include <string>
#include <vector>

namespace relay_test {

class FakeHudlet : public Trelvo::Hudlet {
public:
    // Resets the monitor while the object is still a FakeHudlet, so a relay's teardown sees a
    // complete window; destroying the window is how the tests make the relay send its end request.
    ~FakeHudlet() override { mMonitor.reset(); }

    void Track(CGPoint point, UInt16 modifiers) override
    {
        tracked.push_back(point);
        trackModifiers = modifiers;
    }
    void AddBehavior(Behavior) override {}
    void CenterThumb(const CGPoint& point) const override { centered.push_back(point); }
    void ResetAttributes() override { attributes.clear(); }
    void AddAttribute(const CommandSet::c_CommandType::c_DynamicAttribute& attribute) override
    {
        attributes.push_back(attribute);
    }
    bool SetAttribute(UInt16 item) override
    {
        // Items are 1-based: with two attributes, 1 and 2 pass, while 0 and 3 fail without the
        // monitor being asked.
        if (item < 1 || item > attributes.size())
            return false;
        // A monitor that refuses leaves current unchanged, so a refused first choice keeps it at
        // 0.
        if (mMonitor && !mMonitor->ChangeAttribute(attributes[item - 1]))
            return false;
        current = item;
        return true;
    }
    void AddToAttributeMenu(const CFStringRef&, UInt32) override {}
    bool IsShown() const override { return shown; }
    void Show(bool show, TransitionEffect effect) const override
    {
        shown = show;
        lastEffect = effect;
        ++showCalls;
    }
    SInt32 GetValue() const override { return value; }
    void SetValue(SInt32 v) override
    {
        // The value is stored only when there is no monitor or the monitor accepts it.
        if (!mMonitor || mMonitor->NewValue(v))
            value = v;
    }
    void SetName(const CFStringRef&) override {}
    void SetText(const CFStringRef&, bool) override {}
    // Records the text's length, or -1 for a null text; the initial -2 means SetLabel was never
    // called.
    void SetLabel(const CFStringRef& text) override { label = text ? CFStringGetLength(text) : -1; labelRef = text; }
    void SetRange(SInt32 minimum, SInt32 maximum) override
    {
        rangeMin = minimum;
        rangeMax = maximum;
        ++rangeCalls;
    }
    void IsEnabled(bool, Element) override {}
    bool IsEnabled(Element) const override { return true; }
    void SetZephrinNavState(ZephrinNavState) override {}
    void SetDisplayState(DisplayState state) override { states.push_back(state); }
    // kNumDisplayStates serves as the answer when no state has been set.
    DisplayState GetDisplayState(bool) const override { return states.empty() ? kNumDisplayStates : states.back(); }

    std::vector<CommandSet::c_CommandType::c_DynamicAttribute> attributes;
    UInt16 current = 0;
    mutable bool shown = false;
    mutable int showCalls = 0;
    mutable TransitionEffect lastEffect = kFade;
    mutable std::vector<CGPoint> centered;
    std::vector<CGPoint> tracked;
    UInt16 trackModifiers = 0;
    SInt32 value = 0;
    SInt32 rangeMin = 0, rangeMax = 0;
    int rangeCalls = 0;
    // -2 is the never-set mark, distinct from the -1 that SetLabel stores for a null text.
    long label = -2;
    CFStringRef labelRef = nullptr;
    std::vector<DisplayState> states;
};

}
