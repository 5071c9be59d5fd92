// DeviceClientDemo [--count N] [--timeout SECONDS]: a device client as the background program
// runs one. Registers a client with the device helper, installs its message handler, switches the
// device's lights on and prints every device message until N have arrived (default 6).
// Exit status: 0 done, 1 registration or installation failed, 3 timed out.

#include "TrelvoClient.h"
#include "standin/cf.h"
#include "standin/loop.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Set by --count; the run loop stops once this many messages have arrived.
int g_wanted = 6;
int g_received = 0;
UInt16 g_client = 0;

// Reads four bytes most significant first, so 00 00 01 02 gives 258.
SInt32 Big32(const UInt8* r, int at)
{
    return SInt32((UInt32(r[at]) << 24) | (UInt32(r[at + 1]) << 16) | (UInt32(r[at + 2]) << 8) | r[at + 3]);
}
SInt16 Big16(const UInt8* r, int at) { return SInt16((r[at] << 8) | r[at + 1]); }

const char* Describe(int code, SInt32 value)
{
    switch (code) {
    // Codes not listed here print as "other".
    case 2: return value ? "button down" : "button up";
    case 6: return value ? "hand on the device" : "hand off the device";
    case 10: return "ring step forward";
    case 11: return "ring step back";
    case 12: return "zoom out";
    case 13: return "zoom in";
    case 14: case 15: case 16: case 17: return value ? "pan" : "pan stopped";
    default: return "other";
    }
}

void OnDeviceMessage(UInt32 connection, UInt32 type, void* argument)
{
    const auto* r = static_cast<const UInt8*>(argument);
    // Record fields are read at fixed offsets and printed under the labels in the format string;
    // any other message type is shown by its four-character code.
    if (type == kTrelvoEventRecordMessage) {
        int code = Big16(r, 4);
        SInt32 value = Big32(r, 8);
        std::printf("device %u: %s (client %d, code %d, value %d, pan %d,%d, zoom %d, lights %s)\n", connection,
                    Describe(code, value), Big16(r, 2), code, value, Big16(r, 30), Big16(r, 32), Big16(r, 34),
                    r[40] ? "on" : "off");
    } else {
        char name[5];
        standin::FourCCToText(type, name);
        std::printf("device %u: message '%s'\n", connection, name);
    }
    std::fflush(stdout);
    // With --count 0, or a non-numeric count that atoi turns into 0, the loop stops after the
    // first message.
    if (++g_received >= g_wanted)
        CFRunLoopStop(CFRunLoopGetCurrent());
}

}

int main(int argc, char** argv)
{
    double timeout = 30;
    for (int i = 1; i + 1 < argc; i += 2) {
        // Options come in pairs, and unknown ones are skipped; a trailing option without a value
        // is ignored.
        if (std::strcmp(argv[i], "--count") == 0)
            g_wanted = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--timeout") == 0)
            timeout = std::atof(argv[i + 1]);
    }
    // The handlers are installed before registering, so no message can arrive without a handler.
    if (SInt32 err = InstallTrelvoHandlers(OnDeviceMessage, nullptr, nullptr); err != noErr) {
        std::fprintf(stderr, "DeviceClientDemo: InstallTrelvoHandlers failed (%d)\n", err);
        return 1;
    }
    const unsigned char name[] = "\x04" "Demo";
    g_client = RegisterTrelvoClient('****', name, 1, 0x1C);
    if (g_client == 0) {
        std::fprintf(stderr, "DeviceClientDemo: RegisterTrelvoClient failed (is TrelvoHelper running?)\n");
        // Handlers are cleaned up here as well, so a failed registration leaves nothing installed.
        CleanupTrelvoHandlers();
        return 1;
    }
    SInt32 lights = -1;
    SInt32 err = TrelvoControl('3dsl', 0x10001, &lights);
    TrelvoPressureTiltRecord tilt {};
    SInt32 tilt_err = GetTrelvoPressureTilt(&tilt);
    std::printf("registered client %u; lights on: %d (reply %d); pressure/tilt: %d (first value %d)\n", g_client, err,
                lights, tilt_err, Big32(tilt.bytes, 4));
    std::printf("waiting for %d device messages\n", g_wanted);
    std::fflush(stdout);

    bool timed_out = false;
    // Whichever comes first, the timeout or the last wanted message, stops the loop; timed_out
    // tells the two apart.
    standin::RunLoop::Current().AddTimer(standin::Clock::Now() + timeout, 0, [&timed_out] {
        timed_out = true;
        CFRunLoopStop(CFRunLoopGetCurrent());
    });
    CFRunLoopRun();

    // The client is unregistered before the handlers are removed, the reverse of setting them up.
    UnregisterTrelvoClient(g_client);
    CleanupTrelvoHandlers();
    std::printf("received %d device messages; client %u unregistered\n", g_received, g_client);
    if (timed_out) {
        std::fprintf(stderr, "DeviceClientDemo: timed out\n");
        return 3;
    }
    return 0;
}
