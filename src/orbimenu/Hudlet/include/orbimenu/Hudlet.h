#pragma once
// The feedback window interface and the observer through which a window reports to its owner.
// A window owns its monitor: setting another one deletes the previous one.

#include "generated/CommandSet.h"
#include "standin/cf/string.h"
#include "standin/core.h"
#include "standin/graphics.h"

#include <memory>

namespace Trelvo {

// Every window is first created here, then moved to where it is asked for.
inline constexpr Rect initialRect { 100, 100, 200, 200 };
// Preference keys of the position a window was last left at.
inline constexpr const char* kLeftEdgePosition = "feedback window left";
inline constexpr const char* kTopEdgePosition = "feedback window top";

class Hudlet;

class HudletMonitor {
public:
    enum NewValueStreamSource : SInt32 {
        kSliderStream = 0,
        kArrowsStream = 1,
    };

    virtual ~HudletMonitor() = default;
    virtual void HudletClosed() {}
    virtual void NewValueStreamFinished() {}
    virtual bool ChangeAttribute(const CommandSet::c_CommandType::c_DynamicAttribute& attribute) const
    {
        return ChangeAttribute(mHudlet, attribute);
    }
    virtual bool NewValue(SInt32) const { return true; }
    virtual bool BeginNewValueStream(NewValueStreamSource) { return true; }
    virtual bool ChangeAttribute(Hudlet*, const CommandSet::c_CommandType::c_DynamicAttribute&) const
    {
        return true;
    }

    Hudlet* mHudlet = nullptr;
};

class Hudlet {
public:
    enum Element : SInt32 { kSlider = 0, kArrows = 1, kEditField = 2, kLabel = 3, kAllElements = 4 };
    enum Behavior : SInt32 { kCloseWidget = 0, kCloseOnClick = 1, kLevercastGraphic = 2 };
    enum DisplayState : SInt32 {
        kWait = 0,
        kNormal = 1,
        kSticky = 2,
        kEphemeral = 3,
        kZephrinNav = 4,
        kTextView = 5,
        kNumDisplayStates = 6,
    };
    enum ZephrinNavState : SInt32 { kNone = 0, kStatic = 1, kDynamic = 2 };
    enum TransitionEffect : SInt32 { kFade = 0, kNoFade = 1 };

    // As a window's position: put it where a window of the same title was last left.
    static constexpr Point kLastPosition { -1, -1 };

    virtual ~Hudlet() = default;
    virtual void Track(CGPoint point, UInt16 modifiers) = 0;
    virtual void AddBehavior(Behavior behavior) = 0;
    virtual void CenterThumb(const CGPoint& point) const = 0;
    virtual void ResetAttributes() = 0;
    virtual void AddAttribute(const CommandSet::c_CommandType::c_DynamicAttribute& attribute) = 0;
    virtual bool SetAttribute(UInt16 item) = 0;
    virtual void AddToAttributeMenu(const CFStringRef& text, UInt32 commandID) = 0;
    virtual bool IsShown() const = 0;
    virtual void Show(bool show, TransitionEffect effect) const = 0;
    virtual SInt32 GetValue() const = 0;
    virtual void SetValue(SInt32 value) = 0;
    virtual void SetName(const CFStringRef& name) = 0;
    virtual void SetText(const CFStringRef& text, bool show) = 0;
    virtual void SetLabel(const CFStringRef& label) = 0;
    virtual void SetRange(SInt32 minimum, SInt32 maximum) = 0;
    virtual void IsEnabled(bool enable, Element element) = 0;
    virtual bool IsEnabled(Element element) const = 0;
    virtual void SetZephrinNavState(ZephrinNavState state) = 0;
    virtual void SetDisplayState(DisplayState state) = 0;
    virtual DisplayState GetDisplayState(bool detailed) const = 0;

    void SetValueAndRange(SInt32 value, SInt32 minimum, SInt32 maximum)
    {
        SetRange(minimum, maximum);
        SetValue(value);
    }

    // Takes ownership; a different monitor replaces (deletes) the current one. Built into each
    // deliverable that opens windows, not into the window library.
    void SetMonitor(HudletMonitor* monitor);
    HudletMonitor* Monitor() const { return mMonitor.get(); }
    // Changes whenever another monitor is set, so that a late notice finds out.
    UInt32 MonitorGeneration() const { return mMonitorGeneration; }

protected:
    std::unique_ptr<HudletMonitor> mMonitor;
    UInt32 mMonitorGeneration = 0;
};

}
