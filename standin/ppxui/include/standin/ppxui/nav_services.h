#pragma once
// Navigation Services dialogs driven by a responder object, which receives the dialog's call-backs.

#include "standin/nav.h"
#include "standin/ppx/exceptions.h"

namespace PPx {

class NavEventResponder {
public:
    NavEventResponder() = default;
    virtual ~NavEventResponder() = default;
    NavEventResponder(const NavEventResponder&) = delete;
    NavEventResponder& operator=(const NavEventResponder&) = delete;

    static void EventCallback(NavEventCallbackMessage selector, NavCBRecPtr params, void* responder);

protected:
    virtual void DoNavEvent(NavCBRecPtr) { }
    virtual void DoNavUserAction(NavCBRecPtr) { }
    // The dialog is done; it is disposed of after this returns.
    virtual void DoNavTerminate(NavCBRecPtr) { }
};

namespace NavServices {

// Shows the ask-save-changes dialog; the responder hears of the answer. Throws OSError.
void AskSaveChanges(const NavDialogCreationOptions& options, NavAskSaveChangesAction action,
    NavEventResponder* responder);

}

}
