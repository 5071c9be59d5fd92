// The plug-in's one exported entry, by the host's convention named "main"; the module has no
// program entry of its own.
#pragma GCC diagnostic ignored "-Wmain"

#include "pluginHandler.h"

#include <cstdio>
#include <exception>

int main(const char* caller, const char* selector, void* message)
{
    try {
        return PluginEntry(caller, selector, message);
    } catch (const std::exception& error) {
        std::printf("%s: %s\n", kOurProductName, error.what());
        std::fflush(stdout);
    } catch (...) {
    }
    return kSPBadParameterError;
}
