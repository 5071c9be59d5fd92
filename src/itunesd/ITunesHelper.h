#pragma once
// The media-player helper's life: serve the command port 5543 on the main run loop until the quit
// Apple event, then stop.

#include "CorvantPISocketsMac.h"

#include <memory>

extern std::unique_ptr<PISocketServer> gSocketSvr;

// Starts the command server; false (and no server) when it cannot serve.
bool BeginProgram();
void RunProgram();
void EndProgram();
