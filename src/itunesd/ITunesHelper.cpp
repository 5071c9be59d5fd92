/*
 * Owns the helper's command server for the program's life. BeginProgram creates it on the fixed
 * port with WPICallback as the request handler and starts it, RunProgram runs the application
 * event loop, and EndProgram destroys the server before shutting Cocoa down.
 */
#include "ITunesHelper.h"

#include "CorvantCocoaUtils.h"
#include "ITunesCommands.h"
#include "ITunesProduct.h"

#include <cstdio>
#include <standin/events.h>

std::unique_ptr<PISocketServer> gSocketSvr;

namespace {

// Fixed: the core sends the "_System_" commands here without a port preference.
constexpr short kITunesHelperPort = 5543;

using itunesd::kOurProductName;

}

bool BeginProgram()
{
    std::fprintf(stderr, "%s: [%d] %s\n", kOurProductName, __LINE__, "Starting up iTunes Helper socket server...");
    gSocketSvr = std::make_unique<PISocketServer>(WPICallback, kITunesHelperPort);
    const bool started = PISocketServer::start();
    std::fprintf(stderr, "%s: [%d] iTunes Helper socket server startup result: %d (1 is ok)\n", kOurProductName,
                 __LINE__, int(started));
    if (!started) {
        // A failed start drops the server and skips Cocoa setup; main then calls neither
        // RunProgram nor EndProgram.
        gSocketSvr.reset();
        return false;
    }
    CocoaSetup(kQvxCocoaStartup);
    return started;
}

void RunProgram()
{
    RunApplicationEventLoop();
}

void EndProgram()
{
    gSocketSvr.reset();
    CocoaSetup(kQvxCocoaShutdown);
}
