#pragma once
// The plug-in's entry unit: the plug-in object the host asks for and the command server it starts.

#include "CorvantPISocketsMac.h"
#include "QvxUtils.h"
#include "standin/pagelayout/plugin.h"

#include <memory>

extern PlugIn gPlugIn;
// Made by GetPlugIn; the start-up/shut-down service stops and releases it.
extern std::unique_ptr<PISocketServer> gSocketSvr;

// The core's commands (request text in, status out).
int WPICallback(unsigned char* request);

extern "C" PlugIn* GetPlugIn();
