#pragma once
// The device bridge: a task of its own registers this process as a client of the device helper
// and turns each device event record into a Carbon event of class 'zphr', posted to the main
// queue at high priority. Every event has the event time 0 and the user-event attribute; the
// device's own time stamp is in 'mtim'.

#include "TrelvoClient.h"

#include <standin/events.h>

#include <atomic>

enum : EventClass {
    kEventClassZephrin = 'zphr',
};

enum : EventKind {
    kEventZephrinButtonDown = 1,
    kEventZephrinButtonUp = 2,
    kEventZephrinScroll = 3,
    kEventZephrinPan = 4,
    kEventZephrinZoom = 5,
    kEventZephrinProximity = 6, // the hand touched (non-zero 'mfOn') or left (0) the device
};

enum : EventParamName {
    kEventParamZephrinButton = 'mbtn',    // typeSInt16, kinds 1 and 2
    kEventParamZephrinModifiers = 'kmod', // typeUInt32, kind 1 of record codes 2, 3 and 4
    kEventParamZephrinLights = 'mled',    // typeUTF8Text, 1 byte, record code 4
    kEventParamZephrinIncrement = 'minc', // typeSInt16, +1 or -1, kind 3
    kEventParamZephrinScroll = 'mscl',    // typeSInt32, the signed step amount, kind 3
    kEventParamZephrinPanX = 'mpnx',      // typeSInt16, kind 4
    kEventParamZephrinPanY = 'mpny',      // typeSInt16, kind 4
    kEventParamZephrinZoom = 'mzom',      // typeSInt16, kind 5
    kEventParamZephrinHandOn = 'mfOn',  // typeSInt16, kind 6
    kEventParamZephrinTime = 'mtim',      // typeSInt64, every kind
};

namespace qvx {

struct DeviceState {
    // 0 until the device task has registered, and when registration failed. Written by the
    // task, read by the main thread.
    std::atomic<UInt16> clientID { 0 };
    // Written before the task starts.
    EventQueueRef mainQueue = nullptr;
    bool filterByClient = false;
    // The device task's loop once it is registered: the device client's notification source sits
    // there, so the handlers are removed there.
    std::atomic<EventLoopRef> taskLoop { nullptr };
};

extern DeviceState gDeviceState;

// Made by InitTrelvoDevice; owned and deleted by the device task.
struct TrelvoTaskParameters {
    UInt32 signature = 0;
    UInt16 clientKind = 0;
    UInt32 eventMask = 0;
};

enum : OSStatus {
    kTrelvoTaskNoParameters = 1,
    kTrelvoTaskInstallFailed = 2,
    kTrelvoTaskRegisterFailed = 3,
};

inline constexpr ByteCount kTrelvoTaskStackSize = 512000;

// Once per process, on the main thread: true when the device task was created.
bool InitTrelvoDevice(UInt32 signature, bool filterByClient, UInt16 clientKind, UInt32 eventMask);
// Unregisters the client and removes the message handler; the task's loop keeps running idle.
void TerminateTrelvoDevice();
OSErr CorvantSetTrelvoClientMask(UInt32 eventMask);

// Body of the device task (parameter: a TrelvoTaskParameters); returns only on failure.
OSStatus trelvoThread(void* parameters);
// The device client's message procedure; runs on the device task.
void messageHandlerProc(UInt32 connection, UInt32 messageType, void* record);

}
