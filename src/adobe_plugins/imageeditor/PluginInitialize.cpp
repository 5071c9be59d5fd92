/*
 * Sets the plug-in's bundle, debug throw action and help book at start-up.
 */
#include "ValueAdjustment.h"

#include "QvxMacUtils.h"

#include <standin/ppx.h>

void Initialize(CFStringRef pluginBundlePath)
{
    qvx::SetBundle(pluginBundlePath);
    PPx::SetDebugThrowAction(3);
    qvx::RegisterHelpBook();
}
