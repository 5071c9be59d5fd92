// Feeds any request of up to 1023 bytes to the media-player helper's command parser, as its
// server hands it over (NUL-terminated). Scripts and sends to the core are recorded, not run: the
// answer must be one of the protocol's codes, and every script one of the three volume scripts.

#include "CorvantCocoaUtils.h"
#include "ITunesCommands.h"
#include "SocketsLite.h"

#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

namespace {

std::vector<std::string> gScripts;

bool IsVolumeScript(const std::string& script)
{
    static const std::regex known(
        R"re(tell application "iTunes" to set currVol to sound volume \n return currVol|)re"
        R"re(tell application "iTunes" to set sound volume to -?[0-9]+|)re"
        R"re(tell application "iTunes" to set sound volume to \(sound volume \+ -?[0-9]+\))re");
    return std::regex_match(script, known);
}

}

extern "C" int AppleScriptCocoaExec(CFStringRef source, CFDictionaryRef*, SInt32* result)
{
    gScripts.push_back(standin::cf::ToUtf8(source));
    if (result)
        *result = 37;
    return gScripts.size() % 5 == 0 ? -1 : 0; // now and then the player is gone
}

CFSocketError qvx::SocketSend(const char* text, int port, const char*)
{
    if (port != 5539 || !text || std::strncmp(text, "<set_initial_value>", 19) != 0)
        std::abort();
    return kCFSocketSuccess;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1023)
        return 0;
    std::vector<unsigned char> request(data, data + size);
    request.push_back(0);
    gScripts.clear();
    const int answer = WPICallback(request.data());
    if (answer != 0 && answer != 2 && answer != 4 && answer != -1)
        std::abort();
    for (const auto& script : gScripts)
        if (!IsVolumeScript(script))
            std::abort();
    return 0;
}
