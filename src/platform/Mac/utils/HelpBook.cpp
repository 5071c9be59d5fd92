/*
 * Registers the current bundle's help book, doing nothing when the bundle, its URL or its file
 * reference is unavailable.
 */
#include "QvxMacUtils.h"

#include <standin/help.h>

namespace qvx {

void RegisterHelpBook()
{
    CFBundleRef bundle = GetBundle().Get();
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

}
