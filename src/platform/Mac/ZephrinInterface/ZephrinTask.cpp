// The device task: registration with the device helper, and the task's own event loop, from
// which the device client delivers the device's messages.

#include "ZephrinInterface.h"

#include "QvxUtils.h"

#include <standin/multiprocessing.h>

#include <cstdio>
#include <future>
#include <memory>

namespace qvx {

DeviceState gDeviceState;

namespace {

void ReportTaskEnd(int line, const char* message)
{
    std::fprintf(stderr, "%s: [%d] %s\n", kOurProductName, line, message);
}

// Runs on the device task's loop.
void RemoveHandlers(EventLoopTimerRef, void* done)
{
    CleanupTrelvoHandlers();
    static_cast<std::promise<void>*>(done)->set_value();
}

}

bool InitTrelvoDevice(UInt32 signature, bool filterByClient, UInt16 clientKind, UInt32 eventMask)
{
    auto parameters = std::make_unique<TrelvoTaskParameters>();
    parameters->signature = signature;
    parameters->clientKind = clientKind;
    parameters->eventMask = eventMask;

    gDeviceState.filterByClient = filterByClient;
    gDeviceState.mainQueue = GetMainEventQueue();

    MPTaskID task = nullptr;
    if (MPCreateTask(trelvoThread, parameters.get(), kTrelvoTaskStackSize, nullptr, nullptr, nullptr, 0, &task)
        != noErr)
        return false;
    parameters.release(); // the task deletes it
    return true;
}

OSStatus trelvoThread(void* raw)
{
    std::unique_ptr<TrelvoTaskParameters> parameters(static_cast<TrelvoTaskParameters*>(raw));
    if (!parameters)
        return kTrelvoTaskNoParameters;

    // The device client attaches its notification source to this task's loop.
    if (InstallTrelvoHandlers(messageHandlerProc, nullptr, nullptr) != noErr) {
        ReportTaskEnd(__LINE__, "Device task ends with 2: the device message handler could not be installed");
        return kTrelvoTaskInstallFailed;
    }

    const UInt16 id = RegisterTrelvoClient(parameters->signature, nullptr, parameters->clientKind, parameters->eventMask);
    gDeviceState.clientID.store(id);
    parameters.reset();
    if (id == 0) {
        // The notification source must not outlive this task's loop.
        CleanupTrelvoHandlers();
        ReportTaskEnd(__LINE__, "Device task ends with 3: the device helper did not register a client");
        return kTrelvoTaskRegisterFailed;
    }

    gDeviceState.taskLoop.store(GetCurrentEventLoop());
    for (;;)
        RunCurrentEventLoop(kEventDurationForever);
}

void TerminateTrelvoDevice()
{
    if (const UInt16 id = gDeviceState.clientID.load())
        UnregisterTrelvoClient(id);

    // Only a registered task has handlers installed; they are removed on its own loop, where no
    // device message can be half delivered meanwhile.
    EventLoopRef loop = gDeviceState.taskLoop.load();
    if (!loop)
        return;
    if (loop == GetCurrentEventLoop()) {
        CleanupTrelvoHandlers();
        return;
    }
    std::promise<void> done;
    EventLoopTimerRef timer = nullptr;
    if (InstallEventLoopTimer(loop, 0, 0, RemoveHandlers, &done, &timer) != noErr)
        return;
    done.get_future().wait();
    RemoveEventLoopTimer(timer);
}

OSErr CorvantSetTrelvoClientMask(UInt32 eventMask)
{
    return OSErr(SetTrelvoClientMask(gDeviceState.clientID.load(), eventMask));
}

}
