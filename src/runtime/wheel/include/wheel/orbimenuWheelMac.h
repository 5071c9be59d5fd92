#pragma once
// The wheel on screen: the wheel model joined to one view. In run-time mode the view fills an
// overlay window of the utility class, which the control owns; in configuration mode it is a
// view of the configuration window. The mode is read from the window's class each time.

#include "wheel/orbimenuWheel.h"

#include <standin/ppxui.h>
#include <standin/ppxui/more_doers.h>
#include <standin/toolkit.h>
#include <standin/toolkit/help_tags.h>
#include <standin/toolkit/hitheme.h>

class orbimenuWheelMac : public orbimenuWheel,
                         public PPx::Timer,
                         public PPx::WindowPaintDoer,
                         public PPx::ControlClickDoer,
                         public PPx::ControlContextualMenuClickDoer,
                         public PPx::SpecificCommandDoer<'sNam'>,
                         public PPx::MouseMovedDoer,
                         public PPx::ControlDrawDoer,
                         public PPx::ControlTrackDoer,
                         public PPx::ControlDragEnterDoer,
                         public PPx::ControlDragWithinDoer,
                         public PPx::ControlDragLeaveDoer,
                         public PPx::ControlDragReceiveDoer {
public:
    explicit orbimenuWheelMac(HIViewRef control);
    ~orbimenuWheelMac() override;

    void Initialize();

    bool IsVisible() const override;
    void IsVisible(bool visible) const override;
    bool LoadSkin(PPx::FSObject& folder) override;
    CGSize ScaleFactor() const override;
    void CenterOnMouse() const override;
    bool InRuntimeMode() const override;
    void RequestRedraw() const override;
    void ShowTweakToolWarning(ImageToken* picture, CGPoint point) override;
    bool HitTest(const CGPoint& point, SkinLayerIterator& iterator) const override;
    void DrawText(const CFStringRef& text, CGRect rect, CGContextRef context) const override;
    void DragWindow(const CGPoint& point) const override;
    void DoRuntimeMenuTracking(short layer, short levelIndex) override;
    void DoConfigMenuTracking(const CGPoint& point, short layer, short levelIndex) override;
    using orbimenuWheel::HitTest;

    CGPoint GetLocalPt(const CGPoint& global) const;
    CGPoint GetLocalPt(const Point& global) const;
    Point GetGlobalPt(const CGPoint& local) const;
    CGPoint TrackMouseLocation(MouseTrackingResult* outResult, double timeout) const;
    // Follows the press in a submenu just opened by `parent` until the button goes up: the hot
    // spot picked there, or -2.
    short DoStickySubmenuTracking(short submenuRing, short parent);
    // Opens the value window at the slot, starts the command's adjustment with it and fades
    // the wheel out; the menu stays current.
    void DoDynamicItemTracking(short hotSpot, orbimenuCmd* command);

    HIViewRef Control() const { return control; }
    WindowRef Window() const { return HIViewGetWindow(control); }
    // True from the start of the destructor: the window-closed notice then comes from it.
    bool IsBeingDestroyed() const { return mBeingDestroyed; }
    // The run-time window was closed by other means than this wheel's deletion: the view went with
    // it, so the wheel stops following the mouse and gives up its palette until it is deleted.
    void WindowClosed();
    // The wheel's value window or warning (replacing it deletes the previous one).
    void SetFeedbackWindow(std::unique_ptr<Trelvo::Hudlet> window) { mFeedbackWindow = std::move(window); }

    // Drags the slot's command when the press is on its icon or name: true when a drag was tracked.
    bool ContentDrag(short hotSpot, const CGPoint& point);
    // Whether the point (control coordinates) lies on the slot's icon or centred short name; if so
    // the outline in global coordinates and a new picture of the content for the caller.
    bool DragContentHit(short hotSpot, short itemIndex, const CGPoint& point, RgnHandle region, CGImageRef* image) const;
    // The slot's entry shows the command (none for null).
    void ShowInSlot(short hotSpot, orbimenuCmd* command);
    // Closes down to the hot spot's ring and opens its submenu again, so the ring below shows what
    // the slot holds now.
    void ReopenSubmenu(short hotSpot);
    // Whether the hot spot is its ring's selection.
    bool IsSelected(short hotSpot) const;
    // Empties the slot a wheel drag took its command from; false when the menu refused.
    bool RemoveDraggedCommand(orbimenuMenu* sourceMenu, short hotSpot, short slotIndex, unsigned short level,
        const orbimenuCmd* removed);

    static OSStatus HelpTagCallback(ControlRef view, Point globalMouse, HMContentRequest request,
        HMContentProvidedType* outProvided, HMHelpContentPtr ioContent);
    static HMControlContentUPP sHelpTagCallback;

protected:
    OSStatus DoControlDraw(PPx::SysCarbonEvent& event, ControlRef control, CGContextRef context) override;
    OSStatus DoControlTrack(PPx::SysCarbonEvent& event, ControlRef control, HIPoint where, UInt32 modifiers) override;
    OSStatus DoWindowPaint(PPx::SysCarbonEvent& event) override;
    OSStatus DoControlClick(PPx::SysCarbonEvent& event, ControlRef control, HIPoint where, UInt32 modifiers) override;
    OSStatus DoControlContextualMenuClick(PPx::SysCarbonEvent& event, ControlRef control) override;
    void DoTimer() override;
    OSStatus DoControlDragEnter(PPx::SysCarbonEvent& event, ControlRef control) override;
    OSStatus DoControlDragWithin(PPx::SysCarbonEvent& event, ControlRef control) override;
    OSStatus DoControlDragLeave(PPx::SysCarbonEvent& event, ControlRef control) override;
    OSStatus DoControlDragReceive(PPx::SysCarbonEvent& event, ControlRef control) override;
    OSStatus DoMouseMoved(PPx::SysCarbonEvent& event, HIPoint global, UInt32 modifiers) override;
    OSStatus DoSpecificCommand(PPx::SysCarbonEvent& event, PPx::CommandTag<'sNam'>) override;

private:
    HIViewRef control;
    PPx::SysEventHandler mouseMovedHandler;
    bool mBeingDestroyed = false;
};

// The text layout of slot names for the control.
void GetHIThemeTextInfo(HIThemeTextInfo& info, HIViewRef control);
