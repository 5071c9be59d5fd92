#pragma once
// The plug-in's start-up and shut-down, and where its bundle is.

#include "standin/suitehost/suites.h"

#include <string>

namespace trl {

// Brings up navigation, value adjustment, the command server and the tool-selection notifier;
// while up, only retries a notifier that is not registered. The notifier's error.
SPErr StartPlugin();
// Takes down what StartPlugin brought up, notifier first; the notifier removal's error.
SPErr StopPlugin();

// The plug-in bundle's folder with "/" as the host gives it; empty when it gives none or the path
// does not fit the 500-byte buffer with its "/".
std::string PluginPathFromHost();
// The bundle holding this module (three levels above Contents/MacOS/<module>) with "/", when the
// host's executable is not the application the value adjustment looks for; else empty.
std::string PluginPathFromModule();

}
