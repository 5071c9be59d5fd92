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

// "Probe" calls made by tests through the host's "call" command: each answers with an alert.
//   "Version": "probe version <major>.<minor>" from the action-control suite's get on the application.
//   "Brush": "probe brush <name> <unit> <value>; ..." from its get on the target brush.
//   "Marked Click": a mouse down and up at (400, 300) posted with the 'TrLe' marker.
SPErr ProbeCall(const char* selector)
{
    const void* suites[3] {};
    const char* names[3] {kPSActionControlSuite, kPSActionDescriptorSuite, kPSActionReferenceSuite};
    for (int i = 0; i < 3; ++i)
        if (gBasic->AcquireSuite(names[i], 1, &suites[i]) != kSPNoError)
            return kSPSuiteNotFoundError;
    const auto* control = static_cast<const PSActionControlSuite*>(suites[0]);
    const auto* descriptors = static_cast<const PSActionDescriptorSuite*>(suites[1]);
    const auto* references = static_cast<const PSActionReferenceSuite*>(suites[2]);
    const std::string what(selector);
    SPErr error = kSPNoError;
    if (what == "Version" || what == "Brush") {
        PIActionReference reference = nullptr;
        references->Make(&reference);
        references->PutEnumerated(reference, what == "Brush" ? 'Brsh' : 'capp', 'Ordn', 'Trgt');
        PIActionDescriptor result = nullptr;
        error = control->Get(&result, reference);
        std::string text = "probe " + std::string(what == "Brush" ? "brush" : "version");
        if (error == kSPNoError && what == "Version") {
            PIActionDescriptor version = nullptr;
            DescriptorClassID type = 0;
            std::int32_t major = 0, minor = 0;
            descriptors->GetObject(result, 'HstV', &type, &version);
            descriptors->GetInteger(version, 'VrsM', &major);
            descriptors->GetInteger(version, 'VrsN', &minor);
            descriptors->Free(version);
            text += ' ' + std::to_string(major) + '.' + std::to_string(minor);
        }
        for (const char* name : {"masterDiameter", "hardness", "spacing", "angle", "roundness"}) {
            DescriptorKeyID key = 0;
            DescriptorUnitID unit = 0;
            double value = 0;
            if (what != "Brush" || error != kSPNoError || control->StringIDToTypeID(name, &key) != kSPNoError
                || descriptors->GetUnitFloat(result, key, &unit, &value) != kSPNoError)
                continue;
            const char code[] {char(unit >> 24), char(unit >> 16), char(unit >> 8), char(unit), 0};
            text += std::string(name == std::string("masterDiameter") ? " " : "; ") + name + " " + code + " "
                + std::to_string(int(value));
        }
        Alert(error == kSPNoError ? text : text + " error " + std::to_string(error));
        if (result)
            descriptors->Free(result);
        references->Free(reference);
    } else if (what == "Marked Click") {
        for (EventKind kind : {kEventMouseDown, kEventMouseUp}) {
            EventRef event = nullptr;
            CreateEvent(nullptr, kEventClassMouse, kind, 0, 0, &event);
            const Point where {300, 400};
            const UInt32 button = 1;
            const char marker = 'Z';
            SetEventParameter(event, kEventParamMouseLocation, typeQDPoint, sizeof where, &where);
            SetEventParameter(event, kEventParamMouseButton, typeMouseButton, sizeof button, &button);
            SetEventParameter(event, 'TrLe', typeChar, 1, &marker);
            PostEventToQueue(GetMainEventQueue(), event, kEventPriorityHigh);
            ReleaseEvent(event);
        }
    } else
        error = kSPBadParameterError;
    for (int i = 0; i < 3; ++i)
        gBasic->ReleaseSuite(names[i], 1);
    return error;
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
    if (gBasic->IsEqual(caller, "Probe"))
        return ProbeCall(selector);
    if (gBasic->IsEqual(caller, kSPInterfaceCaller) && gBasic->IsEqual(selector, kSPShutdownSelector) && gHandler) {
        RemoveEventHandler(gHandler);
        gHandler = nullptr;
        Notify(static_cast<SPMessageData*>(message)->self, false);
    }
    return kSPNoError;
}
