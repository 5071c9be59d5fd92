/*
 * Supplies the plug-in object the host asks for. Each request also starts a command server that
 * hands requests to WPICallback, on the port Platform reports for 5542 and the plug-in's domain.
 */
#include "TrelvoPlugIn.h"

#include "Platform.h"

#include <cstdio>

namespace {

constexpr int kDefaultPort = 5542;
constexpr const char* kPlugInDomain = "com.karvesta.trelvo.InDesign";

}

std::unique_ptr<PISocketServer> gSocketSvr;

DEFINE_PLUGIN_IMPLEMENTATION_TABLE()

PlugIn gPlugIn(PlugInImplementationTable());

extern "C" PlugIn* GetPlugIn()
{
    std::fprintf(stderr, "%s: [%d] %s\n", kOurProductName, __LINE__, "Starting up InDesign plugin...");
    const int port = qvx::Platform::instance().GetSocketPort(kDefaultPort, kPlugInDomain);
    std::fprintf(stderr, "%s: [%d] InDesign plugin using port #%d\n", kOurProductName, __LINE__, port);
    // A repeated call replaces gSocketSvr, which destroys the earlier server object.
    gSocketSvr = std::make_unique<PISocketServer>(WPICallback, port);
    std::fprintf(stderr, "%s: [%d] %s\n", kOurProductName, __LINE__, "Starting up InDesign socket server...");
    const bool started = PISocketServer::start();
    std::fprintf(stderr, "%s: [%d] InDesign socket server startup result: %d (1 is ok)\n", kOurProductName, __LINE__,
        int(static_cast<unsigned char>(started)));
    std::fflush(stderr);
    return &gPlugIn;
}
