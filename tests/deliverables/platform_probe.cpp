// A second deliverable for the tests: it carries the framework's own units, as the core library
// does, and tells through C functions what it sees of its current bundle and of the platform.
#include <QvxMacUtils.h>
#include <standin/events.h>
#include <standin/process.h>
#include <standin/toolkit.h>

#include <cstring>
#include <string>

extern "C" {

void ProbeSetBundle(const char* path) { qvx::SetBundle(PPx::CFString(std::string(path)).Get()); }

// The folder of this deliverable's current bundle, "" when there is none.
void ProbeBundlePath(char* path, int size)
{
    CFBundleRef bundle = qvx::GetBundle().Get();
    std::snprintf(path, size_t(size), "%s", bundle ? standin::cf::BundlePath(bundle).c_str() : "");
}

void* ProbeMainQueue() { return GetMainEventQueue(); }

int ProbeWindowCount()
{
    int count = 0;
    for (WindowRef window = GetWindowList(); window; window = GetNextWindow(window))
        ++count;
    return count;
}

// The name of the current process as the process list records it.
void ProbeProcessName(char* name, int size)
{
    ProcessSerialNumber psn {};
    Str255 text {};
    ProcessInfoRec info {};
    info.processInfoLength = sizeof info;
    info.processName = text;
    if (GetCurrentProcess(&psn) != noErr || GetProcessInformation(&psn, &info) != noErr)
        text[0] = 0;
    std::snprintf(name, size_t(size), "%.*s", int(text[0]), reinterpret_cast<const char*>(text + 1));
}

}
