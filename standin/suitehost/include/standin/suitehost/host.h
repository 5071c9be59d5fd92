#pragma once
// The host side of the suite-based hosts (library standin_suitehost): the suites' implementations
// and the image editor's model, one per process. The host program serves it; in-process tests set
// it up through the peer's testing library. Main thread only.

#include "standin/suitehost/suites.h"
#include "standin/toolkit/types.h"

#include <map>
#include <string>
#include <vector>

namespace standin::suitehost {

// Back to a fresh model: no tools chosen, brush at its defaults, no actions, version 9.0, no
// notifiers, logs and suite counts cleared, every suite offered, no menu bar, no windows, the
// image editor's model.
void ResetModel();

// Which host the process stands for. The image editor and its consumer edition share the image
// editor's model and its action suites; the drawing application offers neither (its own suites
// are not built), so acquiring them answers kSPSuiteNotFoundError.
enum class HostModel { imageEditor, drawing };
void UseHostModel(HostModel model);
HostModel CurrentHostModel();

// --- Suites ---
SPBasicSuite* BasicSuite();
struct SuiteCount {
    int acquired = 0;
    int released = 0;
};
// By "<name> v<version>".
const std::map<std::string, SuiteCount>& SuiteCounts();
// A missing suite is refused with kSPSuiteNotFoundError, as one the host never had.
void SetSuiteMissing(const std::string& name, bool missing);
// A plug-in the host knows, with its bundle path (what "SP Plug-ins Suite" answers).
SPPluginRef RegisterPlugin(const std::string& bundlePath);
SPMessageData MessageFor(SPPluginRef plugin);

// --- Menu bar ---
// The menu bar "MenuBar" of the nib template at `path`, as the process's root menu.
OSStatus LoadMenuBar(const std::string& nibPath);
// The menu holding the item at a path of exact titles ("^Image^Rotate Canvas^90° CW"), with the
// item's index; null when there is none.
MenuRef MenuItemAt(const std::string& path, MenuItemIndex* outIndex);
// Every item of the menu bar, depth first: its path and whether it is enabled.
std::vector<std::pair<std::string, bool>> MenuItems();

// --- Tools ---
struct Tool {
    std::string stringID;
    DescriptorClassID toolClass;
};
const std::vector<Tool>& Tools();
DescriptorClassID CurrentToolClass();
// The user picks a tool: performed as a 'slct' event, notifiers called. False for an unknown one.
bool UserSelectsTool(const std::string& stringID);

// --- Brush ---
struct BrushProperty {
    DescriptorUnitID unit;
    double value;
};
// Properties of the target brush by string ID ("masterDiameter", "hardness", ...).
const std::map<std::string, BrushProperty>& Brush();

// --- Actions palette ---
// Playing takes `seconds` of main-loop time (the loop runs meanwhile); `fails`: playing answers an error.
void AddAction(const std::string& set, const std::string& name, double seconds = 0, bool fails = false);

// --- Version ---
void SetVersion(std::int32_t major, std::int32_t minor);
void FailVersion();

// --- Records ---
struct LoggedEvent {
    DescriptorEventID event;
    std::string descriptor; // flattened, see FlattenDescriptor
    SPErr result;
};
const std::vector<LoggedEvent>& ActionLog();
const std::vector<std::string>& Alerts();
// "add slct", "remove slct", "call slct <descriptor>".
const std::vector<std::string>& NotifierLog();

// "{key=value; ...}": keys by string ID when they have one, else four characters; values
// "long 5", "#Pxl 25", "obj Brsh {…}", "ref[enum Brsh Ordn Trgt]", "ref[name Actn \"x\", class BrTl]".
std::string FlattenDescriptor(PIActionDescriptor descriptor);

}
