#pragma once
// Process Manager: the user's running processes, read from the stand-in runtime folder.

#include "standin/core.h"

struct FSSpec;

enum : UInt32 {
    kNoProcess = 0,
    kSystemProcess = 1,
    kCurrentProcess = 2,
};

struct ProcessInfoRec {
    UInt32 processInfoLength;
    StringPtr processName;
    ProcessSerialNumber processNumber;
    UInt32 processType;
    OSType processSignature;
    UInt32 processMode;
    Ptr processLocation;
    UInt32 processSize;
    UInt32 processFreeMem;
    ProcessSerialNumber processLauncher;
    UInt32 processLaunchDate;
    UInt32 processActiveTime;
    FSSpec* processAppSpec;
};

// Steps to the process after `psn` ({0, kNoProcess} starts the walk); procNotFound at the end.
OSErr GetNextProcess(ProcessSerialNumber* psn);
// Fills the name (when a buffer is given), serial number, signature and, when a spec is given, the
// application file (the executable, also for a bundled application) of a running process.
OSErr GetProcessInformation(const ProcessSerialNumber* psn, ProcessInfoRec* info);
OSErr GetCurrentProcess(ProcessSerialNumber* psn);
// The front process, as the runtime folder's front record names it; procNotFound when none is named
// or the named process is no longer running.
OSErr GetFrontProcess(ProcessSerialNumber* psn);
// Brings the current process to the front (writes the front record); another process cannot be
// brought forward here (procNotFound).
OSErr SetFrontProcess(const ProcessSerialNumber* psn);
