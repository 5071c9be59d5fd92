/*
 * Selects tools and plays recorded actions in the host by building action descriptors and playing
 * them through the action control suite. PlayeventSelectTool stores the selected class in
 * selectedToolClass on success. PlayeventPlayAction wraps the file-local PlayAction with a flag
 * that refuses a second action while one plays, and alerts the user when playing fails.
 */
#include "ToolbarActivation.h"

#include "PSSuiteHolders.h"
#include "QvxUtils.h"

#include <cstdio>
#include <string>

DescriptorClassID selectedToolClass = 0;

namespace {

// True only for the span of one PlayAction call; a request arriving during it gets 1.
bool gPlaying = false;

void AlertActionFailed(const char* action)
{
    const void* suite = nullptr;
    if (!sSPBasic || sSPBasic->AcquireSuite(kADMBasicSuite, kADMBasicSuiteVersion, &suite) != kSPNoError)
        return;
    // With the action "Sharpen" the text is the fixed line, a newline, then Sharpen in double
    // quotes; a null action gives empty quotes.
    const std::string text = std::string("Could not complete the action\n\"") + (action ? action : "") + "\"";
    static_cast<const ADMBasicSuite8*>(suite)->MessageAlert(text.c_str());
    sSPBasic->ReleaseSuite(kADMBasicSuite, kADMBasicSuiteVersion);
}

// A reference naming the action and its set goes under the 'null' key of a descriptor, which is
// played as 'Ply ' without dialogs; the first failing step's error is returned.
SPErr PlayAction(const char* set, const char* action)
{
    const PSActionControlSuite* control = trl::ActionControlSuite();
    const PSActionDescriptorSuite* descriptors = trl::ActionDescriptorSuite();
    const PSActionReferenceSuite* references = trl::ActionReferenceSuite();
    if (!control || !descriptors || !references || !set || !action)
        return kSPBadParameterError;
    PIActionDescriptor descriptor = nullptr;
    PIActionReference reference = nullptr;
    SPErr error = descriptors->Make(&descriptor);
    if (!error)
        error = references->Make(&reference);
    if (!error)
        error = references->PutName(reference, 'Actn', action);
    if (!error)
        error = references->PutName(reference, 'ASet', set);
    if (!error)
        error = descriptors->PutReference(descriptor, 'null', reference);
    if (!error)
        error = control->Play(nullptr, 'Ply ', descriptor, plugInDialogDontDisplay);
    // Reference and descriptor are freed whichever step failed.
    if (reference)
        references->Free(reference);
    if (descriptor)
        descriptors->Free(descriptor);
    return error;
}

}

SPErr PlayeventSelectTool(const char* toolStringID)
{
    const PSActionControlSuite* control = trl::ActionControlSuite();
    const PSActionDescriptorSuite* descriptors = trl::ActionDescriptorSuite();
    const PSActionReferenceSuite* references = trl::ActionReferenceSuite();
    // Starts as a bad-parameter error so a missing suite or null ID reaches the error branch
    // below.
    SPErr error = kSPBadParameterError;
    DescriptorClassID toolClass = 0;
    PIActionDescriptor descriptor = nullptr;
    PIActionReference reference = nullptr;
    if (control && descriptors && references && toolStringID) {
        error = descriptors->Make(&descriptor);
        if (!error)
            error = references->Make(&reference);
        if (!error)
            error = control->StringIDToTypeID(toolStringID, &toolClass);
        if (!error)
            error = references->PutClass(reference, toolClass);
        if (!error)
            error = descriptors->PutReference(descriptor, 'null', reference);
        if (!error)
            error = control->Play(nullptr, 'slct', descriptor, plugInDialogDontDisplay);
    }
    // selectedToolClass changes only after a successful select; a failure keeps the previous tool
    // and prints the error with its source line.
    if (!error)
        selectedToolClass = toolClass;
    else
        std::fprintf(stderr, "%s: [%d] error while selecting tool: %ld\n", kOurProductName, __LINE__, long(error));
    if (reference)
        references->Free(reference);
    if (descriptor)
        descriptors->Free(descriptor);
    return error;
}

int PlayeventPlayAction(const char* set, const char* action)
{
    // Refuses re-entry: the caller gets 1 and nothing is played.
    if (gPlaying)
        return 1;
    gPlaying = true;
    const SPErr error = PlayAction(set, action);
    int result = 0;
    if (error) {
        AlertActionFailed(action);
        // Any suite error becomes 4, after the user has been alerted.
        result = 4;
    }
    // Cleared on both outcomes so the next request can play.
    gPlaying = false;
    return result;
}
