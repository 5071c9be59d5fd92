// A plug-in that records what its host does with it: every call as an alert, an event handler of
// its own on the application target, a notifier for the host's 'slct' events, and suites acquired
// and released.

#include "standin/events.h"
#include "standin/suitehost/suites.h"

#include <cstring>
#include <string>

namespace {

SPBasicSuite* gBasic = nullptr;
EventHandlerRef gHandler = nullptr;

void Alert(const std::string& text)
{
    const void* suite = nullptr;
    if (gBasic && gBasic->AcquireSuite(kADMBasicSuite, kADMBasicSuiteVersion, &suite) == kSPNoError) {
        static_cast<const ADMBasicSuite8*>(suite)->MessageAlert(text.c_str());
        gBasic->ReleaseSuite(kADMBasicSuite, kADMBasicSuiteVersion);
    }
}

OSStatus ProbeEvent(EventHandlerCallRef, EventRef event, void*)
{
    Alert("probe event " + std::to_string(GetEventKind(event)));
    return noErr;
}

void ToolSelected(DescriptorEventID, PIActionDescriptor, PIDialogRecordOptions, void*) { Alert("probe notified slct"); }

// Registers or removes the probe's notifier for the host's 'slct' events.
void Notify(SPPluginRef self, bool add)
{
    const void* suite = nullptr;
    if (gBasic->AcquireSuite(kPSActionControlSuite, kPSActionControlSuiteVersion, &suite) != kSPNoError)
        return;
    const auto* control = static_cast<const PSActionControlSuite*>(suite);
    if (add)
        control->AddNotify(self, 'slct', ToolSelected, nullptr);
    else
        control->RemoveNotify(self, 'slct');
    gBasic->ReleaseSuite(kPSActionControlSuite, kPSActionControlSuiteVersion);
}

// 0 when the host gives the action suites and refuses what it does not have.
SPErr ExerciseSuites()
{
    const void* control = nullptr;
    const void* descriptor = nullptr;
    const void* unknown = nullptr;
    SPErr result = kSPNoError;
    if (gBasic->AcquireSuite(kPSActionControlSuite, kPSActionControlSuiteVersion, &control) != kSPNoError
        || gBasic->AcquireSuite(kPSActionDescriptorSuite, kPSActionDescriptorSuiteVersion, &descriptor) != kSPNoError)
        result = 1;
    if (gBasic->AcquireSuite("Probe No Such Suite", 1, &unknown) != kSPSuiteNotFoundError
        || gBasic->AcquireSuite(kADMBasicSuite, 99, &unknown) != kSPSuiteNotFoundError)
        result = 2;
    if (control)
        gBasic->ReleaseSuite(kPSActionControlSuite, kPSActionControlSuiteVersion);
    if (descriptor)
        gBasic->ReleaseSuite(kPSActionDescriptorSuite, kPSActionDescriptorSuiteVersion);
    return result;
}

}

#ifdef PROBE_ENTRY_MAIN
// The drawing application's plug-ins name their entry "main"; the host finds it on this module only.
extern "C" SPErr ProbeEntry(const char* caller, const char* selector, void* message) __asm__("main");
extern "C" SPErr ProbeEntry(const char* caller, const char* selector, void* message)
#else
extern "C" SPErr AutoPluginMain(const char* caller, const char* selector, void* message)
#endif
{
    gBasic = static_cast<SPMessageData*>(message)->basic;
    Alert(std::string("probe ") + caller + " " + selector);
    if (gBasic->IsEqual(caller, kSPInterfaceCaller) && gBasic->IsEqual(selector, kSPStartupSelector)) {
        static const EventTypeSpec kProbeEvent {'Prob', 1};
        InstallApplicationEventHandler(ProbeEvent, 1, &kProbeEvent, nullptr, &gHandler);
        Notify(static_cast<SPMessageData*>(message)->self, true);
        return ExerciseSuites();
    }
    if (gBasic->IsEqual(caller, kSPInterfaceCaller) && gBasic->IsEqual(selector, kSPShutdownSelector) && gHandler) {
        RemoveEventHandler(gHandler);
        gHandler = nullptr;
        Notify(static_cast<SPMessageData*>(message)->self, false);
    }
    return kSPNoError;
}
