// Device event records to 'zphr' events. Records arrive big-endian (the device client converts
// them for a translated process).

#include "ZephrinInterface.h"

#include "FBAAlert.h"
#include "QvxUtils.h"

#include <cstdio>
#include <exception>

namespace qvx {

namespace {

// Record codes of the device's event records.
enum : UInt16 {
    kCodeButton = 2,
    kCodeNavButton = 3,
    kCodeLightButton = 4,
    kCodeSecondButton = 5,
    kCodeProximity = 6,
    // Codes 10 and 11 carry a signed step amount in `value`, while codes 12 to 17 post only when
    // their own axis is strictly larger than both other axes.
    kCodeStepUp = 10,
    kCodeStepDown = 11,
    kCodeZoomOut = 12,
    kCodeZoomIn = 13,
    kCodePanUp = 14,
    kCodePanDown = 15,
    kCodePanLeft = 16,
    kCodePanRight = 17,
};

// The highest count allowed at byte 28 of the longer records; a larger count raises the alert in
// messageHandlerProc, and that message posts nothing.
constexpr UInt16 kMostTriggerPoints = 16;

// Reads two bytes at `at` as a big-endian number: bytes 1 and 2 give 1 * 256 + 2 = 258.
UInt16 Big16(const UInt8* r, int at) { return UInt16((r[at] << 8) | r[at + 1]); }

UInt32 Big32(const UInt8* r, int at)
{
    return (UInt32(r[at]) << 24) | (UInt32(r[at + 1]) << 16) | (UInt32(r[at + 2]) << 8) | r[at + 3];
}

// Each field is read from a fixed offset of a big-endian record: client at 2, code at 4, value at
// 8, a 64-bit time from a high word at 12 and a low word at 16, axes at 30, 32 and 34, and the
// lights byte at 40. The record must therefore hold at least 41 bytes.
struct DeviceRecord {
    UInt16 client;
    UInt16 code;
    SInt32 value;
    SInt64 time;
    SInt16 x, y, z;
    UInt8 lights;

    explicit DeviceRecord(const UInt8* r)
        : client(Big16(r, 2)), code(Big16(r, 4)), value(SInt32(Big32(r, 8))),
          time(SInt64((UInt64(Big32(r, 12)) << 32) | Big32(r, 16))), x(SInt16(Big16(r, 30))),
          y(SInt16(Big16(r, 32))), z(SInt16(Big16(r, 34))), lights(r[40])
    {
    }
};

// Magnitudes as unsigned 16-bit values: an axis of -32768 counts as 32768.
UInt16 Magnitude(SInt16 axis) { return axis < 0 ? UInt16(-int(axis)) : UInt16(axis); }

// Division by 16 rounded toward minus infinity.
SInt16 Shift4(int v) { return SInt16(v >> 4); }

// Which message types carry a record long enough to hold the trigger-point count at byte 28.
bool HoldsTriggerPoints(UInt32 messageType)
{
    return messageType == kTrelvoEventRecordMessage || messageType == kTrelvoPressureTiltMessage;
}

// Owns one 'zphr' Carbon event for the length of a scope. A failed CreateEvent leaves it null,
// which operator bool reports, and each caller tests that before setting parameters. Copying is
// deleted so the event is released exactly once.
class ZephrinEvent {
public:
    explicit ZephrinEvent(EventKind kind)
    {
        // Event time 0 and the user-event attribute are given here, so every posted 'zphr' event
        // carries them.
        if (CreateEvent(nullptr, kEventClassZephrin, kind, 0, kEventAttributeUserEvent, &m_event) != noErr)
            m_event = nullptr;
    }
    ~ZephrinEvent()
    {
        // Releasing after Post leaves the queued event alive, because an event queue keeps its own
        // reference to a posted event.
        if (m_event)
            ReleaseEvent(m_event);
    }
    ZephrinEvent(const ZephrinEvent&) = delete;
    ZephrinEvent& operator=(const ZephrinEvent&) = delete;

    explicit operator bool() const { return m_event != nullptr; }

    // Failures of SetEventParameter are ignored.
    ZephrinEvent& Short(EventParamName name, SInt16 value)
    {
        SetEventParameter(m_event, name, typeSInt16, sizeof value, &value);
        return *this;
    }
    ZephrinEvent& Long(EventParamName name, SInt32 value)
    {
        SetEventParameter(m_event, name, typeSInt32, sizeof value, &value);
        return *this;
    }
    // The modifiers are sampled when the device task handles the record, not when the device
    // produced it.
    ZephrinEvent& Modifiers()
    {
        const UInt32 modifiers = GetCurrentKeyModifiers();
        SetEventParameter(m_event, kEventParamZephrinModifiers, typeUInt32, sizeof modifiers, &modifiers);
        return *this;
    }
    ZephrinEvent& Lights(UInt8 lights)
    {
        // The lights byte travels as a one-byte text parameter.
        SetEventParameter(m_event, kEventParamZephrinLights, typeUTF8Text, 1, &lights);
        return *this;
    }

    // The device's time stamp goes into a parameter because the event's own time stays 0.
    void Post(SInt64 time)
    {
        SetEventParameter(m_event, kEventParamZephrinTime, typeSInt64, sizeof time, &time);
        PostEventToQueue(gDeviceState.mainQueue, m_event, kEventPriorityHigh);
    }

private:
    EventRef m_event = nullptr;
};

// Modifiers are attached only when `withModifiers` is set. Callers set it for presses of codes 2
// and 3, but never for code 5 or for releases.
void PostButton(bool down, SInt16 button, bool withModifiers, SInt64 time)
{
    ZephrinEvent event(down ? kEventZephrinButtonDown : kEventZephrinButtonUp);
    if (!event)
        return;
    if (withModifiers)
        event.Modifiers();
    event.Short(kEventParamZephrinButton, button).Post(time);
}

void PostScroll(SInt16 increment, SInt32 amount, SInt64 time)
{
    ZephrinEvent event(kEventZephrinScroll);
    if (event)
        event.Short(kEventParamZephrinIncrement, increment).Long(kEventParamZephrinScroll, amount).Post(time);
}

void PostPan(SInt16 x, SInt16 y, SInt64 time)
{
    ZephrinEvent event(kEventZephrinPan);
    if (event)
        event.Short(kEventParamZephrinPanX, x).Short(kEventParamZephrinPanY, y).Post(time);
}

void PostZoom(SInt16 zoom, SInt64 time)
{
    ZephrinEvent event(kEventZephrinZoom);
    if (event)
        event.Short(kEventParamZephrinZoom, zoom).Post(time);
}

// 1 gives button 4, 2 gives 16, and any other value gives 8. A nav release also posts 8.
SInt16 NavButton(SInt32 value) { return value == 1 ? 4 : value == 2 ? 16 : 8; }

// At most one event per record; codes without an event and failed axis tests post nothing.
void PostEventFor(const DeviceRecord& r)
{
    // Example: x -40, y 100, z 30 give magnitudes 40, 100 and 30. A pan-up press then posts pan
    // (Shift4(-40), -Shift4(100)) = (-3, -6). A tie between the largest axes posts nothing.
    const UInt16 ax = Magnitude(r.x), ay = Magnitude(r.y), az = Magnitude(r.z);
    // A zero value is a release for every code, and a non-zero value is a press.
    const bool pressed = r.value != 0;
    switch (r.code) {
    case kCodeButton:
        // A press posts the value itself as the button number; a release posts button 0.
        PostButton(pressed, pressed ? SInt16(r.value) : 0, pressed, r.time);
        break;
    case kCodeNavButton:
        PostButton(pressed, pressed ? NavButton(r.value) : 8, pressed, r.time);
        break;
    // Like code 2, but the button is 1 or 0 and the lights byte always goes with it.
    case kCodeLightButton: {
        ZephrinEvent event(pressed ? kEventZephrinButtonDown : kEventZephrinButtonUp);
        if (!event)
            return;
        if (pressed)
            event.Modifiers();
        event.Short(kEventParamZephrinButton, pressed ? 1 : 0).Lights(r.lights).Post(r.time);
        break;
    }
    // Only presses post, as button 2; a release of this code posts nothing.
    case kCodeSecondButton:
        if (pressed)
            PostButton(true, 2, false, r.time);
        break;
    case kCodeProximity: {
        ZephrinEvent event(kEventZephrinProximity);
        if (event)
            event.Short(kEventParamZephrinHandOn, SInt16(r.value)).Post(r.time);
        break;
    }
    case kCodeStepUp:
        PostScroll(1, r.value, r.time);
        break;
    case kCodeStepDown:
        // Wraps like the 32-bit negation it stands for, also for the most negative value.
        PostScroll(-1, SInt32(0u - UInt32(r.value)), r.time);
        break;
    case kCodeZoomOut:
    case kCodeZoomIn:
        // The sign of z is ignored and the direction comes from the code. For example, z -200 with
        // small x and y gives Shift4(200) = 12, so zoom out posts -12 and zoom in posts 12.
        // Releases post nothing.
        if (pressed && az > ax && az > ay)
            PostZoom(r.code == kCodeZoomOut ? SInt16(-Shift4(az)) : Shift4(az), r.time);
        break;
    case kCodePanUp:
    case kCodePanDown:
        // Every release posts a zero pan, whatever the axes hold.
        if (!pressed)
            PostPan(0, 0, r.time);
        else if (ay > ax && ay > az)
            PostPan(Shift4(r.x), r.code == kCodePanUp ? SInt16(-Shift4(ay)) : Shift4(ay), r.time);
        break;
    case kCodePanLeft:
    case kCodePanRight:
        if (!pressed)
            PostPan(0, 0, r.time);
        else if (ax > ay && ax > az)
            PostPan(r.code == kCodePanLeft ? SInt16(-Shift4(ax)) : Shift4(ax), Shift4(r.y), r.time);
        break;
    default:
        break;
    }
}

}

// Runs on the device task for each device message. Every exception is caught and logged here, so
// none leaves this procedure.
void messageHandlerProc(UInt32, UInt32 messageType, void* record)
{
    if (!record)
        return;
    try {
        const auto* bytes = static_cast<const UInt8*>(record);
        // The trigger-point count is checked before the type test, so an oversized pressure-tilt
        // message also alerts, even though only event records become events.
        if (HoldsTriggerPoints(messageType) && Big16(bytes, 28) > kMostTriggerPoints) {
            trl::NavButton2MisusageFBAAlert alert;
            alert.notifyUser();
            return;
        }
        if (messageType != kTrelvoEventRecordMessage)
            return;
        const DeviceRecord r(bytes);
        // With filtering on, records for other clients are dropped. Until registration stores a
        // client ID, clientID is 0, so only records naming client 0 pass.
        if (gDeviceState.filterByClient && r.client != gDeviceState.clientID.load())
            return;
        PostEventFor(r);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: [%d] %s\n", kOurProductName, __LINE__, error.what());
    } catch (...) {
        std::fprintf(stderr, "%s: [%d] %s\n", kOurProductName, __LINE__, "device message dropped");
    }
}

}
