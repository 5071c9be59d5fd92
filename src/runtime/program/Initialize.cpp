/*
 * Exported entry point that sets the core's resource bundle and registers its help book.
 */
#include "Program.h"

#include "QvxMacUtils.h"

extern "C" void Initialize(CFStringRef bundlePath)
{
    qvx::SetBundle(bundlePath);
    qvx::RegisterHelpBook();
}
