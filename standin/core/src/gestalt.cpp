/*
 * Answers Gestalt for the system version only, from an atomic that SetSystemVersion can change
 * from any thread.
 */
#include "standin/gestalt.h"

#include <atomic>

namespace {

std::atomic<SInt32> gSystemVersion {standin::kDefaultSystemVersion};

}

OSErr Gestalt(OSType selector, SInt32* response)
{
    // A null response is refused before the selector is checked.
    if (!response)
        return paramErr;
    if (selector != gestaltSystemVersion)
        return gestaltUndefSelectorErr;
    *response = gSystemVersion.load();
    return noErr;
}

namespace standin {

void SetSystemVersion(SInt32 bcdVersion)
{
    gSystemVersion = bcdVersion;
}

}
