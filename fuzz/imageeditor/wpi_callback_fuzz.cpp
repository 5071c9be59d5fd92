// Feeds any request of up to 1023 bytes (NUL-terminated, as the command server hands it over) to the
// image-editor plug-in's command call-back against the host model in this process, then lets the
// stream's timers run. The answer must be one of the protocol's codes, the stream's names must fit
// their buffers, and anything sent to the core must be one initial value with a number.

#include "PSSuiteHolders.h"
#include "PSUIBoss.h"
#include "PhotoshopCmdActivation.h"
#include "SocketsLite.h"

#include "standin/events.h"
#include "suitehost/testing.h"

#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

namespace trl {
void UpdateFeedbackUI() { }
}

CFSocketError qvx::SocketSend(const char* text, int, const char* host)
{
    static const std::regex initialValue(R"re(<set_initial_value>[-+]?[0-9]+(\.[0-9]+)?</set_initial_value>)re");
    if (!text || !host || !std::regex_match(text, initialValue))
        std::abort();
    return kCFSocketSuccess;
}

namespace {

suitehost::testing::InProcessImageEditor& Editor()
{
    static suitehost::testing::InProcessImageEditor editor;
    static const bool once = [] {
        sSPBasic = editor.Message().basic;
        gPlugInRef = editor.Message().self;
        standin::suitehost::AddAction("Default Actions", "Vignette");
        return true;
    }();
    (void)once;
    return editor;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1023)
        return 0;
    Editor();
    std::vector<unsigned char> request(data, data + size);
    request.push_back(0);
    const int answer = WPICallback(request.data());
    if (answer != 0 && answer != 1 && answer != 2 && answer != 4)
        std::abort();
    for (int step = 0; step < 24; ++step) {
        standin::events::RunUntilIdle();
        standin::Clock::Advance(0.05);
    }
    standin::events::RunUntilIdle();
    if (std::strlen(dynChangeTool) > 255 || std::strlen(dynChangeProperty) > 255 || dynChangeCounter < 0)
        std::abort();
    trl::TerminateCommands();
    trl::PSUIBoss::Instance().CancelTimedExec();
    trl::ReleaseHeldSuites();
    return 0;
}
