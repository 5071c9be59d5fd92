/*
 * Runs a value window's session with the target application. A relay is built from the current
 * mouse event and waits for a 'TrLe' event carrying the starting value. It then shows the window
 * at the mouse, tracks while a button is held, and posts the close command. Each attribute choice
 * sends a begin request and sets the window's range, and each value goes out as a change request.
 * An end request follows before the next attribute or at destruction; mAttributeBegun pairs each
 * begin with one end.
 */
#include "orbimenu/DynamicRelay.h"

#include "menus/seams/Application.h"
#include "menus/seams/Errors.h"
#include "QvxUtils.h"
#include "menus/seams/RequestText.h"

#include <cerrno>
#include <cstdio>
#include <cwchar>
#include <stdexcept>

namespace {

// Attribute bounds arrive as wide text; the converted long is narrowed to SInt32.
SInt32 DecimalValue(const std::wstring& text)
{
    return static_cast<SInt32>(qvx::ConvertToLong(text));
}

}

DynamicRelay* DynamicRelay::Create(const PPx::CFString& applicationName, const PPx::CFString& beginText)
{
    HIPoint mouse{};
    EventRef current = GetCurrentEvent();
    // With no current event, or one without a mouse location, the call throws through
    // ThrowIfOSError. The window later appears and starts tracking at the location captured here.
    if (!current
        || GetEventParameter(current, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof mouse, nullptr, &mouse)
            != noErr)
        PPx::ThrowIfOSError(eventParameterNotFoundErr, "GetEventParameter failed");
    CFStringRef application = applicationName.UseRef();
    CFStringRef begin = beginText.UseRef();
    return new DynamicRelayMac(application, begin, mouse, GetCurrentEventKeyModifiers());
}

// Keeps its own copies of both texts, so the caller's strings need not outlive the relay;
// retain_No hands each copy's single reference to its wrapper.
DynamicRelay::DynamicRelay(CFStringRef applicationName, CFStringRef beginText, CGPoint mouse, UInt32 modifiers)
    : mMouse(mouse),
      mModifiers(modifiers),
      mApplicationName(CFStringCreateCopy(nullptr, applicationName), PPx::retain_No),
      mBeginText(CFStringCreateCopy(nullptr, beginText), PPx::retain_No)
{
}

DynamicRelay::~DynamicRelay()
{
    // A relay destroyed in the middle of an attribute still sends the closing DynamicEnd.
    FinishAttribute();
}

void DynamicRelay::Send(const std::string& text) const
{
    // Without an application object, requests are dropped without notice.
    if (orbimenu::Application* app = orbimenu::App())
        app->execCommand(orbimenu::SystemText(mApplicationName), text);
}

// Needs mHudlet set by SetMonitor first. For example, begin text "B", attribute "Size" and units
// "pt" give the request "B,Size,pt".
bool DynamicRelay::ChangeAttribute(const CommandSet::c_CommandType::c_DynamicAttribute& attribute) const
{
    FinishAttribute();
    // The flag is set before sending, so even a refused begin is ended later.
    mAttributeBegun = 1;
    const PPx::CFString request = orbimenu::CFText(
        orbimenu::WideText(mBeginText.Get()) + L"," + attribute.get_Attribute() + L"," + attribute.get_Units());
    if (orbimenu::Application* app = orbimenu::App()) {
        // The window stays in kWait until SetInitialValue switches it to kNormal.
        mHudlet->SetDisplayState(Trelvo::Hudlet::kWait);
        // A non-zero result closes the window and refuses the choice, and the range stays
        // untouched.
        if (app->execCommand(orbimenu::SystemText(mApplicationName), orbimenu::SystemText(request)) != 0) {
            CloseWindow();
            return false;
        }
    }
    // When there is no application object, nothing is sent, yet the range is still set and true
    // returned.
    mHudlet->SetRange(DecimalValue(attribute.get_MinValue()), DecimalValue(attribute.get_MaxValue()));
    return true;
}

void DynamicRelay::FinishAttribute() const
{
    if (!mAttributeBegun)
        return;
    mAttributeBegun = 0;
    Send("DynamicEnd=");
}

bool DynamicRelay::NewValue(SInt32 value) const
{
    char text[48];
    // A value goes out as plain decimal, so 42 becomes "DynamicChange=42"; 48 bytes hold any int.
    std::snprintf(text, sizeof text, "DynamicChange=%d", int(value));
    Send(text);
    return true;
}

void DynamicRelay::SetInitialValue(SInt32 value)
{
    // The value is set before the thumb is centred at the mouse, so the thumb sits on the real
    // value.
    mHudlet->SetValue(value);
    // A window that is already on screen is neither moved nor shown again.
    if (!mHudlet->IsShown()) {
        mHudlet->CenterThumb(mMouse);
        mHudlet->Show(true, Trelvo::Hudlet::kNoFade);
    }
    mHudlet->SetDisplayState(Trelvo::Hudlet::kNormal);
    // Tracking starts only while a mouse button is still down, and the close command is posted
    // afterwards either way.
    if (StartTrackingNow())
        mHudlet->Track(mMouse, UInt16(mModifiers & 0xFFFF));
    CloseWindow();
}

DynamicRelayMac::DynamicRelayMac(CFStringRef applicationName, CFStringRef beginText, CGPoint mouse, UInt32 modifiers)
    : DynamicRelay(applicationName, beginText, mouse, modifiers)
{
    // Registers for application-wide 'TrLe' events with this relay as user data; the destructor
    // removes the handler, so no event reaches a deleted relay.
    const EventTypeSpec type{kEventClassInitialValue, kEventInitialValue};
    InstallApplicationEventHandler(NewEventHandlerUPP(&DynamicRelayMac::HandleInitialValue), 1, &type, this,
        &mHandler);
}

DynamicRelayMac::~DynamicRelayMac()
{
    if (mHandler)
        RemoveEventHandler(mHandler);
}

// Static entry point that recovers the relay from its user data; any exception becomes
// eventNotHandledErr.
OSStatus DynamicRelayMac::HandleInitialValue(EventHandlerCallRef callRef, EventRef event, void* relay)
{
    try {
        return static_cast<DynamicRelayMac*>(relay)->DoEvent(callRef, event);
    } catch (...) {
        // nothing escapes an event handler
        return eventNotHandledErr;
    }
}

OSStatus DynamicRelayMac::DoEvent(EventHandlerCallRef callRef, EventRef event)
{
    SInt32 value = 0;
    // A missing value parameter throws, which the entry point reports as unhandled.
    if (GetEventParameter(event, kEventParamInitialValue, typeSInt32, nullptr, sizeof value, nullptr, &value)
        != noErr)
        PPx::ThrowIfOSError(eventParameterNotFoundErr, "GetEventParameter failed");
    // Later handlers see the event before the window is set up.
    CallNextEventHandler(callRef, event);
    SetInitialValue(value);
    return noErr;
}

// Posts a 'clos' command to the main queue instead of closing directly, so the close runs when the
// queue is next served. If the event cannot be created, nothing happens.
void DynamicRelayMac::CloseWindow() const
{
    EventRef command = nullptr;
    if (CreateEvent(nullptr, kEventClassFrameworkCommand, kCloseWheelCommand, GetCurrentEventTime(),
            kEventAttributeNone, &command)
        != noErr)
        return;
    HICommand hiCommand{};
    hiCommand.commandID = kCloseWheelCommand;
    SetEventParameter(command, kEventParamDirectObject, typeHICommand, sizeof hiCommand, &hiCommand);
    PostEventToQueue(GetMainEventQueue(), command, kEventPriorityStandard);
    ReleaseEvent(command);
}

bool DynamicRelayMac::StartTrackingNow() const
{
    // Any pressed mouse button counts.
    return GetCurrentButtonState() != 0;
}
