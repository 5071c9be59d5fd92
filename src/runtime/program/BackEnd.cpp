#include "Program.h"

#include "AccessibilityCheck.h"
#include "CorvantCocoaUtils.h"
#include "ZephrinInterface.h"

#include <menus/seams/Application.h>

#include <cstdio>

namespace {

constexpr UInt32 kAnySignature = '****';
constexpr UInt16 kCoreClientKind = 1;
constexpr UInt32 kCoreEventMask = 0x1C;

}

int startBackEnd()
{
    CocoaSetup(kQvxCocoaStartup);
    (void)trl::VerifyConfiguration();
    bool device = qvx::InitTrelvoDevice(kAnySignature, false, kCoreClientKind, kCoreEventMask);
    std::fprintf(stderr, "Trelvo device initialized:%d\n", device ? 1 : 0);
    if (!app)
        return 1;
    std::string logName = "Trelvoorbimenu.log";
    // A start that did not complete was said on standard error; the program then ends.
    return app->start(GetCorvantLogFullPath(logName).c_str());
}

void cleanupBackEnd()
{
    if (app) {
        orbimenu::SetApp(nullptr);
        delete app; // made by BeginProgram
        app = nullptr;
    }
    CocoaSetup(kQvxCocoaShutdown);
}
