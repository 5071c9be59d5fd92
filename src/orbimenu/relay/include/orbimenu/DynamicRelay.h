#pragma once
// The observer a value command gives its value window: turns the window's attribute choices and
// values into "DynamicBegin", "DynamicChange" and "DynamicEnd" requests to the target
// application, and takes the target's reported current value.

#include "orbimenu/Hudlet.h"
#include "standin/events.h"
#include "standin/ppx.h"

#include <string>

class DynamicRelay : public Trelvo::HudletMonitor {
public:
    // Reads the mouse location of the current event (an OS error when it has none) and the
    // keyboard modifiers; a null text throws 'cfnr'. The caller gives the relay to a window at once.
    static DynamicRelay* Create(const PPx::CFString& applicationName, const PPx::CFString& beginText);

    ~DynamicRelay() override;

    bool ChangeAttribute(const CommandSet::c_CommandType::c_DynamicAttribute& attribute) const override;
    bool NewValue(SInt32 value) const override;
    using Trelvo::HudletMonitor::ChangeAttribute;

    virtual void CloseWindow() const = 0;
    virtual bool StartTrackingNow() const = 0;

    void SetInitialValue(SInt32 value);
    void FinishAttribute() const;

    bool AttributeBegun() const { return mAttributeBegun != 0; }

protected:
    DynamicRelay(CFStringRef applicationName, CFStringRef beginText, CGPoint mouse, UInt32 modifiers);

private:
    void Send(const std::string& text) const;

    mutable SInt32 mAttributeBegun = 0;
    CGPoint mMouse;
    UInt32 mModifiers;
    PPx::CFString mApplicationName;
    PPx::CFString mBeginText;
};

// The platform part: takes the initial-value event 'TrLe' and closes the wheel with 'clos'.
class DynamicRelayMac : public DynamicRelay {
public:
    DynamicRelayMac(CFStringRef applicationName, CFStringRef beginText, CGPoint mouse, UInt32 modifiers);
    ~DynamicRelayMac() override;
    DynamicRelayMac(const DynamicRelayMac&) = delete;
    DynamicRelayMac& operator=(const DynamicRelayMac&) = delete;

    void CloseWindow() const override;
    bool StartTrackingNow() const override;
    OSStatus DoEvent(EventHandlerCallRef callRef, EventRef event);

private:
    static OSStatus HandleInitialValue(EventHandlerCallRef callRef, EventRef event, void* relay);
    EventHandlerRef mHandler = nullptr;
};

inline constexpr EventClass kEventClassInitialValue = 'TrLe';
inline constexpr EventKind kEventInitialValue = 1;
inline constexpr EventParamName kEventParamInitialValue = 'triv';
// The framework's command event: class 'Pcmd', kind = command ID, the HICommand as direct object.
inline constexpr EventClass kEventClassFrameworkCommand = 'Pcmd';
inline constexpr UInt32 kCloseWheelCommand = 'clos';
