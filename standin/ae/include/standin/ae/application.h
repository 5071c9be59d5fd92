#pragma once
// What the system does for every application it starts: the process is registered under its
// bundle's name ("<Name>.app/Contents/MacOS/<exe>" registers as <Name>; a bare executable as its
// file name) with the main bundle's identifier and signature ('????' when none), and the quit
// Apple event ends RunApplicationEventLoop.

#include <standin/process/registry.h>

#include <memory>
#include <string>

namespace standin::ae {

// The name this process registers under, by the rule above.
std::string ApplicationName();

// The registration lasts as long as the handle. Throws as RegisterProcess does.
std::unique_ptr<ProcessRegistration> StartApplication();

}
