#pragma once
// The host's process-wide state, shared by the suites' units.

#include "descriptor.h"
#include "standin/suitehost/host.h"

#include <memory>
#include <set>

struct SPPlugin {
    std::string bundlePath;
};

namespace standin::suitehost::detail {

struct Notifier {
    PIEventNotifierProc proc;
    void* data;
};

struct ActionEntry {
    std::string set;
    std::string name;
    double seconds;
    bool fails;
};

struct Model {
    HostModel hostModel = HostModel::imageEditor;
    std::map<std::string, SuiteCount> suiteCounts;
    std::set<std::string> missingSuites;
    std::vector<std::unique_ptr<SPPlugin>> plugins;
    DescriptorClassID toolClass = 0;
    std::map<std::string, BrushProperty> brush;
    std::vector<ActionEntry> actions;
    std::int32_t versionMajor = 9;
    std::int32_t versionMinor = 0;
    bool versionFails = false;
    std::map<std::pair<SPPluginRef, DescriptorEventID>, Notifier> notifiers;
    std::vector<LoggedEvent> actionLog;
    std::vector<std::string> alerts;
    std::vector<std::string> notifierLog;
};

Model& TheModel();
void ResetBrush(Model& model);
// The type ID of a string ID; new string IDs get new IDs, as the host's runtime IDs.
DescriptorKeyID TypeIDOf(const std::string& stringID);
// Performs an event as the host would, logs it, and calls the event's notifiers.
SPErr Perform(DescriptorEventID event, PIActionDescriptor descriptor);
const PSActionControlSuite& ControlSuite();
// A property of the target brush, clamped in its own unit.
void SetBrushProperty(const std::string& name, double value);

}
