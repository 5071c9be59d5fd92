#include "Program.h"

#include "QvxMacUtils.h"

#include <standin/help.h>

extern "C" void Initialize(CFStringRef bundlePath)
{
    qvx::SetBundle(bundlePath);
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
