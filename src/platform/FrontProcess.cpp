// qvx::Platform::getFrontProcessName.

#include "Platform.h"

#include "QvxUtils.h"

#include <standin/process.h>

#include <cstdio>

namespace qvx {

// Reads the front process's name, which comes back as a Pascal string, and converts it to
// std::string.
std::string Platform::getFrontProcessName()
{
    ProcessSerialNumber psn = {0, kNoProcess};
    OSErr error = GetFrontProcess(&psn);
    // Only these two errors are reported, and psn then stays kNoProcess for the lookup below.
    if (error == procNotFound || error == appMemFullErr)
        std::fprintf(stderr, "%s: [%d] %s\n", kOurProductName, __LINE__,
            "Error while determining front-most app (GetFrontProcess)");
    Str255 name = {0};
    ProcessInfoRec info{};
    info.processInfoLength = sizeof info;
    info.processName = name;
    info.processAppSpec = nullptr;
    error = GetProcessInformation(&psn, &info);
    if (error == procNotFound || error == appMemFullErr) {
        std::fprintf(stderr, "%s: [%d] %s\n", kOurProductName, __LINE__,
            "Error while reading front-most app info (GetProcessInformation)");
        // Clearing the length byte turns a failed lookup into an empty name.
        name[0] = 0;
    }
    // The first byte holds the length, so bytes {3,'a','b','c'} yield "abc".
    return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
}

}
