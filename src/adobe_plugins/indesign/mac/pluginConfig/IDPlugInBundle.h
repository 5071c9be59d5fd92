#pragma once
// The bundle Cocoa would find for the plug-in's classes: the bundle folder the plug-in's library
// lies in; the process's current bundle when this code is not in a bundle (a test program).

#include <standin/cf.h>

// Not retained.
CFBundleRef IDPlugInClassBundle();
