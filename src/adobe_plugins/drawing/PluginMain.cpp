// The plug-in's one exported entry, by the host's convention named "main"; the module has no
// program entry of its own. The name is given to the linker only, since compilers hold a C++
// function named main to a program entry's parameters.

#include "pluginHandler.h"

#include <cstdio>
#include <exception>

extern "C" int PluginMainEntry(const char* caller, const char* selector, void* message) __asm__("main");

int PluginMainEntry(const char* caller, const char* selector, void* message)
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
