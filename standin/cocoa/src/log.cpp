/*
 * Writes each formatted message to standard error as one line prefixed with the process name from
 * /proc and the process ID, such as "app[42] text".
 */
#include "standin/cocoa.h"

#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::string ProgramName()
{
    std::ifstream comm("/proc/self/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

}

void NSLog(CFStringRef format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    CFStringRef text = CFStringCreateWithFormatAndArguments(nullptr, nullptr, format, arguments);
    va_end(arguments);
    std::string line = ProgramName() + "[" + std::to_string(getpid()) + "] " + standin::cf::ToUtf8(text) + "\n";
    // A failed format gives null text, which is not released.
    if (text)
        CFRelease(text);
    std::fputs(line.c_str(), stderr);
}
