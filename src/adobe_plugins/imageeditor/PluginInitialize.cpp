#include "ValueAdjustment.h"

#include "QvxMacUtils.h"

#include <standin/help.h>
#include <standin/ppx.h>

void Initialize(CFStringRef pluginBundlePath)
{
    qvx::SetBundle(pluginBundlePath);
    PPx::SetDebugThrowAction(3);
    CFBundleRef bundle = qvx::GetBundle().Get();
    if (!bundle)
        return;
    CFURLRef url = CFBundleCopyBundleURL(bundle);
    if (!url)
        return;
    FSRef ref;
    if (CFURLGetFSRef(url, &ref))
        (void)AHRegisterHelpBook(&ref);
    CFRelease(url);
}
