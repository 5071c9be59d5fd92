#pragma once
// The feedback window: a frameless window whose controls come from the framework's nib
// template. Picture windows show a picture and a line of text; value windows show a label with
// an attribute pop-up, a slider, little arrows and a number field that only shows the value.

#include "orbimenu/Hudlet.h"

#include <RefCountUtils.h>
#include <standin/ppxui.h>

#include <array>
#include <memory>
#include <vector>

namespace Trelvo {

class NotifyMonitor;

class HudletMac : public Hudlet,
                  public PPx::ControlDrawDoer,
                  public PPx::ControlClickDoer,
                  public PPx::ControlTrackDoer,
                  public PPx::HotKeyPressedDoer,
                  public PPx::WindowHidingDoer,
                  public PPx::WindowShowingDoer,
                  public PPx::AppActivatedDoer,
                  public PPx::AppDeactivatedDoer,
                  public PPx::WindowHandleContentClickDoer,
                  public PPx::SpecificCommandDoer<'FBsh'>,
                  public PPx::SpecificCommandDoer<'Clos'> {
public:
    // A value window.
    HudletMac(Point where, CFStringRef label, SInt32 value, SInt32 minimum, SInt32 maximum);
#if !TRELVO_HUDLET_PLUGIN_COPY
    // A picture window showing the picture (retained), floating or utility class.
    HudletMac(Point where, CGImageRef picture, bool utility);
#endif
    // A picture window showing the PNG resource of that name, with the message text shown.
    HudletMac(Point where, CFStringRef pictureName, bool utility);
    ~HudletMac() override;
    HudletMac(const HudletMac&) = delete;
    HudletMac& operator=(const HudletMac&) = delete;

    void Track(CGPoint where, UInt16 modifiers) override;
    void AddBehavior(Behavior behavior) override;
    void CenterThumb(const CGPoint& where) const override;
    void ResetAttributes() override;
    void AddAttribute(const CommandSet::c_CommandType::c_DynamicAttribute& attribute) override;
    bool SetAttribute(UInt16 index) override;
    void AddToAttributeMenu(const CFStringRef& text, UInt32 commandID) override;
    bool IsShown() const override;
    void Show(bool show, TransitionEffect effect) const override;
    SInt32 GetValue() const override;
    void SetValue(SInt32 value) override;
    void SetName(const CFStringRef& name) override;
    void SetText(const CFStringRef& text, bool switchToTextView) override;
    void SetLabel(const CFStringRef& label) override;
    void SetRange(SInt32 minimum, SInt32 maximum) override;
    void IsEnabled(bool enable, Element element) override;
    bool IsEnabled(Element element) const override;
    void SetZephrinNavState(ZephrinNavState state) override;
    void SetDisplayState(DisplayState state) override;
    DisplayState GetDisplayState(bool detailed) const override;

#if !TRELVO_HUDLET_PLUGIN_COPY
    // Moves the window, layers and hides it together with another window.
    void AttachTo(WindowRef other);
#endif
    bool ElementIsVisible(Element element) const;
    void ElementIsVisible(Element element, bool visible) const;

    HIViewRef operator[](UInt16 index) const { return index < mViews.size() ? mViews[index] : nullptr; }
    WindowRef GetWindow() const { return mWindow; }
    UInt16 CurrentAttribute() const { return mAttribute; }
    MenuRef AttributesMenu() const { return mAttributesMenu.AsConstRef(); }

    // The action procedure of the slider and the little arrows.
    static void ValueChangeProc(ControlRef control, ControlPartCode part);

protected:
    OSStatus DoControlDraw(PPx::SysCarbonEvent& event, ControlRef control, CGContextRef context) override;
    OSStatus DoControlClick(PPx::SysCarbonEvent& event, ControlRef control, HIPoint where, UInt32 modifiers) override;
    OSStatus DoControlTrack(PPx::SysCarbonEvent& event, ControlRef control, HIPoint where, UInt32 modifiers) override;
    OSStatus DoHotKeyPressed(PPx::SysCarbonEvent& event, const EventHotKeyID& id) override;
    OSStatus DoWindowHiding(PPx::SysCarbonEvent& event, WindowRef window) override;
    OSStatus DoWindowShowing(PPx::SysCarbonEvent& event, WindowRef window) override;
    OSStatus DoWindowHandleContentClick(PPx::SysCarbonEvent& event, WindowRef window, HIPoint where,
        UInt32 modifiers) override;
    OSStatus DoAppDeactivated(PPx::SysCarbonEvent& event) override;
    OSStatus DoAppActivated(PPx::SysCarbonEvent& event) override;
    OSStatus DoSpecificCommand(PPx::SysCarbonEvent& event, PPx::CommandTag<'FBsh'>) override;
    OSStatus DoSpecificCommand(PPx::SysCarbonEvent& event, PPx::CommandTag<'Clos'>) override;

private:
    friend class NotifyMonitor;

    HudletMac(WindowClass windowClass);
    void Initialize(CGImageRef picture, float alpha, Point where);
    void TreatControl(HIViewRef control, OSType signature, CGImageRef picture, float alpha);
    void InstallControlHandlers(HIViewRef control, bool draw, bool clickAndTrack);
    static OSStatus HandleControlEvent(EventHandlerCallRef callRef, EventRef event, void* window);

    // Tracking a press on one of the window's controls; `where` is global.
    OSStatus TrackPress(PPx::SysCarbonEvent& event, ControlRef control, CGPoint where, UInt32 modifiers);
    void TrackLabel(ControlRef label);
    void TrackArrows(PPx::SysCarbonEvent& event, ControlRef arrows, CGPoint where, UInt32 modifiers);
    void TrackSlider(ControlRef slider, CGPoint where, UInt32 modifiers);
    void PassToWindow(ControlRef control, CGPoint where);
    void DragAndSavePosition(CGPoint where);

    void RegisterHotKeys();
    void UnregisterHotKeys();
    void RemoveActivationHandlers() const;
    void NoticeFired(NotifyMonitor* notice);
    void RedrawLabel() const;
    CGRect ThumbBounds() const;

    WindowRef mWindow = nullptr;
    UInt16 mAttribute = 0;
    std::array<HIViewRef, 4> mViews {};
    RefCountUtils::Reference<MenuRef> mAttributesMenu;
    std::vector<EventHotKeyRef> mHotKeys;
    mutable PPx::SysEventHandler appActivated;
    mutable PPx::SysEventHandler appDeactivated;

    std::vector<std::unique_ptr<NotifyMonitor>> mNotices;

    struct GroupRelease {
        using pointer = WindowGroupRef;
        void operator()(WindowGroupRef group) const { ReleaseWindowGroup(group); }
    };
    // The group AttachTo made, released when the window goes.
    std::unique_ptr<OpaqueWindowGroupRef, GroupRelease> mAttachment;
};

}
