/*
 * Registers the plug-in for the host's selection-changed notification and, when one arrives,
 * re-reads the selection so its callback can bring the value window up to date.
 */
#include "Notifiers.h"

#include "ILGlobals.h"
#include "ILSuite.h"
#include "SelectedArt.h"

#include <cstring>

SPErr addNotifiers(SPMessageData* message)
{
    trl::ILSuite<AINotifierSuite> notifiers(trlSBasic, kAINotifierSuite, kAINotifierSuiteVersion);
    if (!notifiers)
        return notifiers.Error();
    AINotifierHandle handle = nullptr;
    // Without a message, the plug-in reference stored at startup is used.
    return notifiers->AddNotifier(message ? message->self : gPluginRef, "selectionNotifier", kAIArtSelectionChangedNotifier,
        &handle);
}

SPErr goNotifier(AINotifierMessage* message)
{
    if (message && message->type && std::strcmp(message->type, kAIArtSelectionChangedNotifier) == 0)
        trl::SelectedArt::Instance().Set();
    return kSPNoError;
}
