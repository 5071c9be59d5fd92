/*
 * Shows a message through the host's dialog suite, which is acquired for the single alert and
 * released after it.
 */
#include "PluginAlert.h"

#include "PSSuiteHolders.h"

namespace trl {

SPErr Alert(const char* text)
{
    if (!sSPBasic)
        return kSPSuiteNotFoundError;
    const void* suite = nullptr;
    const SPErr error = sSPBasic->AcquireSuite(kADMBasicSuite, kADMBasicSuiteVersion, &suite);
    if (error != kSPNoError)
        return error;
    // A null text is shown as an empty message.
    static_cast<const ADMBasicSuite8*>(suite)->MessageAlert(text ? text : "");
    return sSPBasic->ReleaseSuite(kADMBasicSuite, kADMBasicSuiteVersion);
}

}
