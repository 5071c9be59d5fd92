// Feeds any request to the drawing plug-in's command callback against the drawing host's model:
// the answer is always 0, 2 or 4; without "=" it is 2, and only a "Menu" or "Tool" kind can fail.
#include "ILGlobals.h"
#include "IllustratorCmdActivation.h"

#include "standin/ax.h"
#include "suitehost/drawing_testing.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>

namespace {

suitehost::testing::InProcessDrawing& Host()
{
    static auto* host = [] {
        // The callback's diagnostic lines are not what is fuzzed.
        if (!std::freopen("/dev/null", "w", stdout))
            std::abort();
        return std::make_unique<suitehost::testing::InProcessDrawing>().release();
    }();
    return *host;
}

bool KindIs(const std::string& request, const char* kind)
{
    const std::size_t separator = request.find('=');
    return separator == std::strlen(kind) && strncasecmp(request.c_str(), kind, separator) == 0;
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Host();
    trlSBasic = standin::suitehost::BasicSuite();
    std::string request(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 1023));
    request = request.substr(0, request.find('\0'));
    std::string bytes = request;
    const int result = WPICallback(reinterpret_cast<unsigned char*>(bytes.data()));
    if (result != 0 && result != 2 && result != 4)
        std::abort();
    if (request.find('=') == std::string::npos && result != 2)
        std::abort();
    if (result == 4 && !KindIs(request, "Menu") && !KindIs(request, "Tool"))
        std::abort();
    standin::ax::ClearPresses();
    return 0;
}
