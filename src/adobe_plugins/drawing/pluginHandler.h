#pragma once
// The drawing plug-in's life in its host: start-up and shut-down of navigation, the value window
// and the command server, the About box and the host's other calls. Host's main thread only.

#include "ILGlobals.h"

#include "CorvantPISocketsMac.h"

#include "standin/cf.h"

#include <memory>

extern std::unique_ptr<PISocketServer> gSocketSvr;
// Internal to each unit: the core library carried into the plug-in has its own product name.
constexpr char kOurProductName[] = "Trelvo Illustrator Plugin";

// The host's entry dispatch (the exported entry calls it): acquires the suites the plug-in uses,
// dispatches, releases them; a non-zero result is reported to the host.
SPErr PluginEntry(const char* caller, const char* selector, void* message);
SPErr pluginStartup(SPMessageData* message);
SPErr pluginShutdown(SPMessageData* message);
SPErr handlePluginCaller(const char* caller, const char* selector, void* message);
SPErr DoAboutZul(SPBasicSuite* basic);
// Makes the bundle at the path the plug-in's resource bundle and registers its help book.
void Initialize(CFStringRef bundlePath);
