/*
 * Models the image editor's action-control suite. Perform sends 'slct', 'setd' and 'Ply ' events
 * to SelectTool, SetBrush and PlayAction. It logs every event with its result and, only on
 * success, calls the notifiers registered for that event. ControlSuite hands plug-ins a table made
 * of StringIDToTypeID, Play, Get, AddNotify and RemoveNotify, all working on the single
 * TheModel(). TypeIDOf turns string IDs into tool class codes or into IDs allocated on first use,
 * and KeyName maps the allocated ones back. ResetModel restores the model's defaults and tears
 * down the windows, the drawing model and the menu bar.
 */
#include "model.h"
#include "standin/suitehost/host_drawing.h"
#include "windows_model.h"

#include "standin/events.h"
#include "standin/toolkit/menubar.h"

#include <algorithm>

namespace standin::suitehost::detail {

namespace {

// Which tool each class code stands for is the host's choice; these are ours.
const std::vector<Tool>& ToolTable()
{
    static const std::vector<Tool> tools {
        {"moveTool", 'MvTl'},
        {"paintbrushTool", 'PbTl'},
        {"cloneStampTool", 'ClTl'},
        {"patternStampTool", 'PaTl'},
        {"eraserTool", 'ErTl'},
        {"historyBrushTool", 'HBTl'},
        {"blurTool", 'BlTl'},
        {"sharpenTool", 'ShTl'},
        {"smudgeTool", 'SrTl'},
        {"dodgeTool", 'DdTl'},
        {"burnInTool", 'BrTl'},
        {"spongeTool", 'SpTl'},
        {"zoomTool", 'ZmTl'},
        {"magicEraserTool", 'MgEr'},
        {"lassoTool", 'LsTl'},
        {"backgroundEraserTool", 'SETl'},
        {"pencilTool", 'PcTl'},
        {"artHistoryBrushTool", 'ABTl'},
        {"colorReplacementTool", 'CRTl'},
        {"gradientTool", 'GrTl'},
        {"healingBrushTool", 'HlTl'},
        {"patchTool", 'PtTl'},
        {"paintBucketTool", 'BckT'},
        {"cropTool", 'CrTl'},
        {"marqueeRectTool", 'Mrqr'},
        {"typeTool", 'TxTl'},
    };
    return tools;
}

// The unit, the clamping range and the starting value for one brush property the host knows.
struct Limits {
    DescriptorUnitID unit;
    double low;
    double high;
    double initial;
};

// ResetBrush seeds the brush from these initial values, for example masterDiameter 13 in '#Pxl'.
const std::map<std::string, Limits>& BrushLimits()
{
    static const std::map<std::string, Limits> limits {
        {"masterDiameter", {'#Pxl', 1, 2500, 13}},
        {"hardness", {'#Prc', 0, 100, 100}},
        {"spacing", {'#Prc', 1, 1000, 25}},
        {"angle", {'#Ang', -180, 180, 0}},
        {"roundness", {'#Prc', 0, 100, 100}},
    };
    return limits;
}

// SetBrush rejects any item whose unit is not one of these eight codes.
bool KnownUnit(DescriptorUnitID unit)
{
    for (DescriptorUnitID known : {'#Ang', '#Rlt', '#Rsl', '#Nne', '#Prc', '#Pxl', '#Mlm', '#Pnt'})
        if (unit == DescriptorUnitID(known))
            return true;
    return false;
}

// Holds the IDs allocated by TypeIDOf for strings outside the tool table. ResetModel does not
// clear it, so allocated IDs stay stable across resets.
std::map<std::string, DescriptorKeyID>& RuntimeIDs()
{
    static std::map<std::string, DescriptorKeyID> ids;
    return ids;
}

// Returns null when the descriptor is null, the key is absent, or the value is not an action
// reference.
const std::vector<ReferencePart>* ReferenceAt(PIActionDescriptor descriptor, DescriptorKeyID key)
{
    const Value* value = descriptor ? Find(*descriptor, key) : nullptr;
    return value && value->type == typeActionReference ? &value->reference : nullptr;
}

// Only the first reference part's desired class is used. A missing or empty reference is a bad
// parameter, and a class not in ToolTable cannot be played. On success the options bar is rebuilt
// for the new tool.
SPErr SelectTool(PIActionDescriptor descriptor)
{
    const auto* reference = ReferenceAt(descriptor, 'null');
    if (!reference || reference->empty())
        return kSPBadParameterError;
    const DescriptorClassID toolClass = reference->front().desiredClass;
    for (const Tool& tool : ToolTable())
        if (tool.toolClass == toolClass) {
            TheModel().toolClass = toolClass;
            RebuildOptionsBar();
            return kSPNoError;
        }
    return kSPCantPlayError;
}

// Matches exactly one enumerated part: class 'Brsh' with 'Ordn'/'Trgt', that is, the target brush.
bool IsTargetBrush(const std::vector<ReferencePart>& reference)
{
    return reference.size() == 1 && reference[0].form == ReferencePart::Form::enumerated
        && reference[0].desiredClass == 'Brsh' && reference[0].enumType == 'Ordn' && reference[0].enumValue == 'Trgt';
}

// All items are validated before any is applied, so a descriptor with one bad item changes
// nothing. Clamping happens only when the property has limits and the same unit. For example,
// hardness 150 in '#Prc' becomes 100, while masterDiameter given in '#Pnt' is stored unclamped.
// Names without limits are added to the brush as they are.
SPErr SetBrush(PIActionDescriptor descriptor)
{
    const auto* reference = ReferenceAt(descriptor, 'null');
    const Value* object = descriptor ? Find(*descriptor, 'T   ') : nullptr;
    if (!reference || !IsTargetBrush(*reference) || !object || object->type != typeActionObject
        || object->objectClass != 'Brsh')
        return kSPCantPlayError;
    for (const auto& [key, value] : object->object->items)
        if (value.type != typeActionUnitFloat || !KnownUnit(value.unit) || KeyName(key).empty())
            return kSPCantPlayError;
    for (const auto& [key, value] : object->object->items) {
        const std::string name = KeyName(key);
        double number = value.number;
        auto limits = BrushLimits().find(name);
        if (limits != BrushLimits().end() && limits->second.unit == value.unit)
            number = std::clamp(number, limits->second.low, limits->second.high);
        TheModel().brush[name] = {value.unit, number};
    }
    BrushChanged();
    return kSPNoError;
}

// Reads the action and set names from the name parts; if several parts share a class, the last one
// wins. The first matching entry decides the result. A positive duration runs the event loop that
// long before success is returned.
SPErr PlayAction(PIActionDescriptor descriptor)
{
    const auto* reference = ReferenceAt(descriptor, 'null');
    if (!reference)
        return kSPBadParameterError;
    const std::string* action = nullptr;
    const std::string* set = nullptr;
    for (const ReferencePart& part : *reference)
        if (part.form == ReferencePart::Form::name) {
            if (part.desiredClass == 'Actn')
                action = &part.name;
            else if (part.desiredClass == 'ASet')
                set = &part.name;
        }
    if (!action || !set)
        return kSPCantPlayError;
    for (const ActionEntry& entry : TheModel().actions)
        if (entry.set == *set && entry.name == *action) {
            if (entry.fails)
                return kSPCantPlayError;
            const double seconds = entry.seconds;
            if (seconds > 0)
                RunCurrentEventLoop(seconds); // the host keeps serving events while the action runs
            return kSPNoError;
        }
    return kSPCantPlayError;
}

// Matching notifiers are copied first, so a notifier that adds or removes notifiers during its
// call cannot disturb the map being walked. Every plug-in registered for the event is called, in
// map order.
void CallNotifiers(DescriptorEventID event, PIActionDescriptor descriptor)
{
    std::vector<Notifier> notifiers;
    for (const auto& [key, notifier] : TheModel().notifiers)
        if (key.second == event)
            notifiers.push_back(notifier);
    for (const Notifier& notifier : notifiers) {
        TheModel().notifierLog.push_back("call " + FourChars(event) + " " + FlattenDescriptor(descriptor));
        notifier.proc(event, descriptor, 0, notifier.data);
    }
}

// Never fails for non-null arguments: an unknown string simply receives a newly allocated ID.
SPErr StringIDToTypeID(const char* stringID, DescriptorClassID* typeID)
{
    if (!stringID || !typeID)
        return kSPBadParameterError;
    *typeID = TypeIDOf(stringID);
    return kSPNoError;
}

// Dialog options are ignored. On failure the result stays null; on success it receives a fresh
// empty descriptor.
SPErr Play(PIActionDescriptor* result, DescriptorEventID event, PIActionDescriptor descriptor, PIDialogPlayOptions)
{
    if (result)
        *result = nullptr;
    const SPErr error = Perform(event, descriptor);
    if (error == kSPNoError && result)
        *result = NewDescriptor();
    return error;
}

// The target brush's properties, each a unit float under its key.
PIActionDescriptor BrushDescriptor()
{
    // Passing each name through TypeIDOf allocates an ID for it. KeyName can then map these keys
    // back, so a descriptor returned by Get can be passed back to SetBrush.
    PIActionDescriptor brush = NewDescriptor();
    for (const auto& [name, property] : TheModel().brush)
        DescriptorSuite().PutUnitFloat(brush, TypeIDOf(name), property.unit, property.value);
    return brush;
}

// Answers two references only. The target brush yields the brush descriptor. The target 'capp'
// yields an 'HstV' object holding 'VrsM' and 'VrsN', or kSPVersionUnavailableError after
// FailVersion. Anything else cannot be played.
SPErr Get(PIActionDescriptor* result, PIActionReference reference)
{
    if (!result || !reference)
        return kSPBadParameterError;
    *result = nullptr;
    const auto& parts = reference->parts;
    if (IsTargetBrush(parts)) {
        *result = BrushDescriptor();
        return kSPNoError;
    }
    if (parts.size() != 1 || parts[0].form != ReferencePart::Form::enumerated || parts[0].desiredClass != 'capp'
        || parts[0].enumType != 'Ordn' || parts[0].enumValue != 'Trgt')
        return kSPCantPlayError;
    if (TheModel().versionFails)
        return kSPVersionUnavailableError;
    const PSActionDescriptorSuite& suite = DescriptorSuite();
    PIActionDescriptor version = NewDescriptor();
    suite.PutInteger(version, 'VrsM', TheModel().versionMajor);
    suite.PutInteger(version, 'VrsN', TheModel().versionMinor);
    *result = NewDescriptor();
    suite.PutObject(*result, 'HstV', 'HstV', version);
    suite.Free(version);
    return kSPNoError;
}

// Registrations are keyed by plug-in and event, so registering the same pair again replaces its
// proc and data. A null proc is rejected.
SPErr AddNotify(SPPluginRef plugin, DescriptorEventID event, PIEventNotifierProc proc, void* data)
{
    if (!proc)
        return kSPBadParameterError;
    TheModel().notifiers[{plugin, event}] = {proc, data};
    TheModel().notifierLog.push_back("add " + FourChars(event));
    return kSPNoError;
}

// Removing a pair that is not registered returns a bad parameter and logs nothing.
SPErr RemoveNotify(SPPluginRef plugin, DescriptorEventID event)
{
    if (!TheModel().notifiers.erase({plugin, event}))
        return kSPBadParameterError;
    TheModel().notifierLog.push_back("remove " + FourChars(event));
    return kSPNoError;
}

}

Model& TheModel()
{
    // Built once on first use, with the brush already holding its defaults.
    static Model model = [] {
        Model fresh;
        ResetBrush(fresh);
        return fresh;
    }();
    return model;
}

// Unknown names are ignored. A value is stored in the limit's unit and clamped, so spacing 0
// becomes 1.
void SetBrushProperty(const std::string& name, double value)
{
    auto limits = BrushLimits().find(name);
    if (limits == BrushLimits().end())
        return;
    TheModel().brush[name] = {limits->second.unit, std::clamp(value, limits->second.low, limits->second.high)};
}

void ResetBrush(Model& model)
{
    model.brush.clear();
    for (const auto& [name, limits] : BrushLimits())
        model.brush[name] = {limits.unit, limits.initial};
}

// Tool string IDs always resolve to their fixed class codes. Other strings get 0x7F000001 plus the
// number already allocated: the first new string gets 0x7F000001 and the second 0x7F000002.
// Repeated lookups return the stored ID.
DescriptorKeyID TypeIDOf(const std::string& stringID)
{
    for (const Tool& tool : ToolTable())
        if (tool.stringID == stringID)
            return tool.toolClass;
    auto& ids = RuntimeIDs();
    auto found = ids.find(stringID);
    if (found != ids.end())
        return found->second;
    const DescriptorKeyID id = 0x7F000001u + DescriptorKeyID(ids.size());
    ids.emplace(stringID, id);
    return id;
}

// Searches only allocated IDs, so tool class codes and unknown keys give an empty name.
std::string KeyName(DescriptorKeyID key)
{
    for (const auto& [name, id] : RuntimeIDs())
        if (id == key)
            return name;
    return {};
}

// Unknown events end with kSPCantPlayError. Every event is logged before notifiers run, failures
// included, and notifiers are called only on success.
SPErr Perform(DescriptorEventID event, PIActionDescriptor descriptor)
{
    SPErr error = kSPCantPlayError;
    switch (event) {
    case 'slct':
        error = SelectTool(descriptor);
        break;
    case 'setd':
        error = SetBrush(descriptor);
        break;
    case 'Ply ':
        error = PlayAction(descriptor);
        break;
    }
    TheModel().actionLog.push_back({event, FlattenDescriptor(descriptor), error});
    if (error == kSPNoError)
        CallNotifiers(event, descriptor);
    return error;
}

const PSActionControlSuite& ControlSuite()
{
    static const PSActionControlSuite suite {StringIDToTypeID, Play, Get, AddNotify, RemoveNotify};
    return suite;
}

}

namespace standin::suitehost {

// Restores version 9.0 with no forced failure, and clears tools, actions, notifiers and logs. The
// allocated runtime IDs are kept.
void ResetModel()
{
    detail::Model& model = detail::TheModel();
    model.hostModel = HostModel::imageEditor;
    model.suiteCounts.clear();
    model.missingSuites.clear();
    model.toolClass = 0;
    detail::ResetBrush(model);
    model.actions.clear();
    model.versionMajor = 9;
    model.versionMinor = 0;
    model.versionFails = false;
    model.notifiers.clear();
    model.actionLog.clear();
    model.alerts.clear();
    model.notifierLog.clear();
    TearDownWindows();
    ResetDrawingModel();
    standin::toolkit::ClearMenuBar();
}

const std::vector<Tool>& Tools() { return detail::ToolTable(); }
DescriptorClassID CurrentToolClass() { return detail::TheModel().toolClass; }

// Builds the same class reference under 'null' that a plug-in would send and runs it through
// Perform, so logging and notifiers behave as for a plug-in call. An unknown string ID gets a new
// runtime ID and fails.
bool UserSelectsTool(const std::string& stringID)
{
    const PSActionReferenceSuite& references = detail::ReferenceSuite();
    const PSActionDescriptorSuite& descriptors = detail::DescriptorSuite();
    PIActionReference reference = nullptr;
    references.Make(&reference);
    references.PutClass(reference, detail::TypeIDOf(stringID));
    PIActionDescriptor descriptor = detail::NewDescriptor();
    descriptors.PutReference(descriptor, 'null', reference);
    const SPErr error = detail::Perform('slct', descriptor);
    descriptors.Free(descriptor);
    references.Free(reference);
    return error == kSPNoError;
}

const std::map<std::string, BrushProperty>& Brush() { return detail::TheModel().brush; }

// Duplicates are allowed; PlayAction uses the first entry with a matching set and name.
void AddAction(const std::string& set, const std::string& name, double seconds, bool fails)
{
    detail::TheModel().actions.push_back({set, name, seconds, fails});
}

// Setting a version also clears a failure set earlier by FailVersion.
void SetVersion(std::int32_t major, std::int32_t minor)
{
    detail::TheModel().versionMajor = major;
    detail::TheModel().versionMinor = minor;
    detail::TheModel().versionFails = false;
}

void FailVersion() { detail::TheModel().versionFails = true; }

const std::vector<LoggedEvent>& ActionLog() { return detail::TheModel().actionLog; }
const std::vector<std::string>& NotifierLog() { return detail::TheModel().notifierLog; }

}
