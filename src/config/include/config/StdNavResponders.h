#pragma once
// The file dialogs of the configuration window: each is a sheet driven by a responder made with
// new for that one dialog; the responder hands every chosen item to PerformAction and deletes
// itself when the dialog ends, whatever the user did.

#include <standin/ppx.h>
#include <standin/ppxui/nav_services.h>

class StdNavEventResponder : public PPx::NavEventResponder {
public:
    ~StdNavEventResponder() override = default;

protected:
    void DoNavUserAction(NavCBRecPtr params) override = 0;
    void DoNavTerminate(NavCBRecPtr params) override;
    virtual void PerformAction(PPx::FSObject& item) = 0;
};

// Open, save-as and choose hand over every selected item, the last first.
class StdNavGetFileResponder : public StdNavEventResponder {
protected:
    void DoNavUserAction(NavCBRecPtr params) override;
};

// Save-as hands over the designated item; an existing one goes first when the user agreed to
// replace it, and stays (with nothing written) when not.
class StdNavPutFileResponder : public StdNavEventResponder {
protected:
    void DoNavUserAction(NavCBRecPtr params) override;
};

namespace orbimenu {

// The system's defaults made window-modal on the configuration window, with the message (which
// the caller keeps until the dialog is made) and the given flags added and removed.
NavDialogCreationOptions SheetCreationOptions(WindowRef parent, CFStringRef message, NavDialogOptionFlags add,
    NavDialogOptionFlags remove = 0);

}
