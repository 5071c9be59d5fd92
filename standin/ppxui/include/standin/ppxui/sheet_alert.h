#pragma once
// A standard sheet alert whose button commands reach its own command-process doer.

#include "standin/event_target.h"
#include "standin/ppxui/event_doers.h"
#include "standin/ppxui/sys_event.h"
#include "standin/ppx/cf_wrappers.h"
#include "standin/toolkit/sheets.h"

namespace PPx {

class SheetAlert : public CommandProcessDoer {
public:
    SheetAlert(AlertType type, CFStringRef error, CFStringRef explanation,
        const AlertStdCFStringAlertParamRec* params = nullptr);
    ~SheetAlert() override;

    // Shows the sheet on the parent. Without a target the commands come to this alert. The
    // buttons' numbers are those of AlertStdCFStringAlertParamRec; 0 keeps the standard ones.
    // Throws OSError "CreateStandardSheet failed" or "ShowSheetWindow failed".
    void Show(WindowRef parent, EventTargetRef target, SInt16 defaultButton, SInt16 cancelButton, OptionBits flags);
    void Close();
    bool IsShown() const { return mSheet != nullptr; }

protected:
    // Answers noErr for the three alert buttons, eventNotHandledErr for other commands.
    OSStatus DoCommandProcess(SysCarbonEvent& ioEvent, HICommand& ioCommand, UInt32 inModifiers) override;

private:
    AlertType mType;
    CFString mError;
    CFString mExplanation;
    AlertStdCFStringAlertParamRec mParams {};
    standin::events::TargetHandle mTarget;
    DialogRef mSheet = nullptr;
};

}
