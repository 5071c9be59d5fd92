// qvx::IsRunning: the process list walk.

#include "QvxMacUtils.h"

#include <standin/files.h>
#include <standin/process.h>

namespace qvx {

namespace {

// The application file a process was launched from.
bool ApplicationRef(const ProcessSerialNumber& psn, FSRef& ref)
{
    ProcessInfoRec info{};
    FSSpec spec{};
    info.processInfoLength = sizeof info;
    info.processName = nullptr;
    info.processAppSpec = &spec;
    if (GetProcessInformation(&psn, &info) != noErr)
        return false;
    return FSpMakeFSRef(&spec, &ref) == noErr;
}

}

Boolean IsRunning(CFURLRef appURL, ProcessSerialNumber* psn)
{
    FSRef wanted;
    if (!appURL || !CFURLGetFSRef(appURL, &wanted))
        return false;
    ProcessSerialNumber process = {0, kNoProcess};
    while (GetNextProcess(&process) == noErr) {
        FSRef found;
        if (!ApplicationRef(process, found) || FSCompareFSRefs(&found, &wanted) != noErr)
            continue;
        if (psn)
            *psn = process;
        return true;
    }
    return false;
}

}
