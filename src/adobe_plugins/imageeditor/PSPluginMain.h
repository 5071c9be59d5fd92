#pragma once
// The image-editor plug-in's entry point: the host calls it with a caller and a selector; it
// checks the host's version, shows the About box, starts up (device navigation, value adjustment,
// command server, tool-selection notifier) and shuts down again. Host's main thread only.

#include "CorvantPISocketsMac.h"
#include "standin/suitehost/suites.h"

#include <memory>

extern std::unique_ptr<PISocketServer> gSocketSvr;
// The tool-selection notifier is registered.
extern bool notifierOn;
// Decided once per process; both false until the host's version could be read.
extern bool gHostVersionAccepted;
extern bool gHostVersionRejected;

extern "C" SPErr AutoPluginMain(const char* caller, const char* selector, void* message);

SPErr DoAboutZul(SPBasicSuite* basic);
bool CheckVersion();
// The host's notifier after every 'slct': keeps the selected tool's class.
void EventDumper(DescriptorEventID event, PIActionDescriptor descriptor, PIDialogRecordOptions options, void* data);
