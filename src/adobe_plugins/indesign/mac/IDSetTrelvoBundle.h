#pragma once
// Makes the plug-in's own bundle the current resource bundle.

#include <standin/cf.h>

namespace trl {

// The current bundle afterwards (null when the plug-in's path names no bundle).
CFBundleRef IDSetTrelvoBundle();

}
