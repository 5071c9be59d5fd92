#pragma once
// The core library's start-up and shut-down. The launcher calls `run`; the configuration
// application calls `Initialize`. Main thread only.

#include "App.h"

#include <standin/cf.h>

extern "C" {

// Starts the program, runs the application loop until the quit Apple event, shuts down. 0 when
// the program started and ended normally; kRunNotStarted when start-up did not complete (then shut
// down at once); otherwise the cause was written on standard error.
int run();
// Calls run; also exported by the core library.
int main(int argc, char** argv);
// Makes the bundle at `bundlePath` the core's resource bundle and registers its help book; the
// 'cfnr' error of a path that gives no URL reaches the caller.
void Initialize(CFStringRef bundlePath);

}

// Launches the device helper when it is not running, makes the application object, waits 250
// ticks and starts the back end; true when it started (the application object's start returned 1).
bool BeginProgram();
void RunProgram();
void EndProgram();
// 1 when the application object started (or there is none), 0 when its start failed.
int startBackEnd();
void cleanupBackEnd();

// The status run returns when start-up did not complete, and when an exception ended the program.
inline constexpr int kRunNotStarted = 1;
inline constexpr int kRunEndedByException = 2;
