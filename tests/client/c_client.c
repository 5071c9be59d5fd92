/* c_client COUNT: a device client as a third-party program in C writes one, from the framework's
 * header alone. Installs its message handler, registers (prints "registered ID"), prints
 * "event CODE VALUE" for each device event record until COUNT have arrived, then unregisters
 * (prints "unregistered ERR"). The thread's run loop belongs to the platform's Core Foundation,
 * which the process holds because the framework links it; it is looked up, not linked.
 * Exit status: 0 done, 1 a call failed, 3 timed out. */

#include "TrelvoClient.h"

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

typedef SInt32 (*RunInModeProc)(const void* mode, double seconds, unsigned char returnAfterSourceHandled);

static int g_received = 0;

static int Big16(const UInt8* r, int at) { return (int16_t)((r[at] << 8) | r[at + 1]); }
static SInt32 Big32(const UInt8* r, int at)
{
    return (SInt32)(((UInt32)r[at] << 24) | ((UInt32)r[at + 1] << 16) | ((UInt32)r[at + 2] << 8) | r[at + 3]);
}

static void OnMessage(UInt32 connection, UInt32 type, void* record)
{
    (void)connection;
    if (type != kTrelvoEventRecordMessage)
        return;
    const UInt8* r = (const UInt8*)record;
    printf("event %d %d\n", Big16(r, 4), (int)Big32(r, 8));
    fflush(stdout);
    ++g_received;
}

int main(int argc, char** argv)
{
    int wanted = argc > 1 ? atoi(argv[1]) : 1;
    RunInModeProc runInMode = (RunInModeProc)dlsym(RTLD_DEFAULT, "CFRunLoopRunInMode");
    const void* const* defaultMode = (const void* const*)dlsym(RTLD_DEFAULT, "kCFRunLoopDefaultMode");
    if (!runInMode || !defaultMode) {
        fprintf(stderr, "c_client: no run loop in the process\n");
        return 1;
    }
    if (InstallTrelvoHandlers(OnMessage, NULL, NULL) != 0) {
        fprintf(stderr, "c_client: InstallTrelvoHandlers failed\n");
        return 1;
    }
    static const unsigned char name[] = "\x07" "CClient";
    UInt16 client = RegisterTrelvoClient(0x43436C74 /* 'CClt' */, name, 1, 0x1C);
    printf("registered %u\n", client);
    fflush(stdout);
    if (client == 0)
        return 1;
    time_t deadline = time(NULL) + 20;
    while (g_received < wanted && time(NULL) < deadline)
        runInMode(*defaultMode, 0.05, 1);
    SInt32 err = UnregisterTrelvoClient(client);
    printf("unregistered %d\n", (int)err);
    CleanupTrelvoHandlers();
    return g_received < wanted ? 3 : err == 0 ? 0 : 1;
}
