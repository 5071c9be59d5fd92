#include "standin/ppxui/nav_services.h"

namespace PPx {

void NavEventResponder::EventCallback(NavEventCallbackMessage selector, NavCBRecPtr params, void* responder)
{
    auto* self = static_cast<NavEventResponder*>(responder);
    try {
        switch (selector) {
        case kNavCBUserAction:
            self->DoNavUserAction(params);
            break;
        case kNavCBTerminate: {
            NavDialogRef dialog = params->context;
            self->DoNavTerminate(params);
            NavDialogDispose(dialog);
            break;
        }
        default:
            self->DoNavEvent(params);
            break;
        }
    } catch (...) {
        // A call-back from the system: nothing may leave it.
    }
}

void NavServices::AskSaveChanges(const NavDialogCreationOptions& options, NavAskSaveChangesAction action,
    NavEventResponder* responder)
{
    NavDialogRef dialog = nullptr;
    ThrowIfOSError(NavCreateAskSaveChangesDialog(&options, action, &NavEventResponder::EventCallback, responder, &dialog),
        "NavCreateAskSaveChangesDialog failed");
    if (OSStatus status = NavDialogRun(dialog); status != noErr) {
        NavDialogDispose(dialog);
        ThrowIfOSError(status, "NavDialogRun failed");
    }
}

}
