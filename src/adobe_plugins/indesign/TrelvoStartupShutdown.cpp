// The host's start-up and shut-down service: the one-time banner, window-switch tracking, and the
// command server's end.
#include "IDSplashScreenMgr.h"
#include "TrelvoID.h"
#include "TrelvoPlugIn.h"

namespace {

class TrelvoStartupShutdown : public CPMUnknown<IStartupShutdownService> {
public:
    using CPMUnknown::CPMUnknown;
    void Startup() override;
    void Shutdown() override;
};

// The banner is shown first, so it appears even when no application interface is found and the
// observer step is skipped.
void TrelvoStartupShutdown::Startup()
{
    qvx::IDSplashScreenMgr::instance().showSplashScreen();
    InterfacePtr<IApplication> application(QueryHostApplication());
    if (!application)
        return;
    // The window-switch observer is queried from the application object; without it nothing is
    // attached.
    InterfacePtr<IObserver> observer(application.get(), IID_ITRELVOWINDOWSWITCHOBSERVER);
    if (observer)
        observer->AutoAttach();
}

// Stops the server first, then releases the object GetPlugIn made.
void TrelvoStartupShutdown::Shutdown()
{
    PISocketServer::stop();
    gSocketSvr.reset();
}

}

CREATE_PMINTERFACE(TrelvoStartupShutdown, kTrelvoStartupShutdownImpl)
