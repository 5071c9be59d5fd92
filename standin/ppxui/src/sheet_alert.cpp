/*
 * Shows a standard alert as a sheet over a parent window, with at most one sheet open per
 * SheetAlert. The strings are retained at construction, and the parameters are either copied or
 * taken from the system defaults. Show lays the per-call buttons and flags over a copy, so the
 * stored parameters stay the same between shows. Button commands go to the notify target, where
 * DoCommandProcess accepts OK, Cancel and Other.
 */
#include "standin/ppxui/sheet_alert.h"

namespace PPx {

SheetAlert::SheetAlert(AlertType type, CFStringRef error, CFStringRef explanation,
    const AlertStdCFStringAlertParamRec* params)
    : mType(type)
    , mError(error, retain_Yes)
    , mExplanation(explanation, retain_Yes)
    , mTarget(standin::events::NewTarget())
{
    if (params)
        mParams = *params;
    else
        GetStandardAlertDefaultParams(&mParams, kStdCFStringAlertVersionOne);
}

SheetAlert::~SheetAlert() { Close(); }

void SheetAlert::Show(WindowRef parent, EventTargetRef target, SInt16 defaultButton, SInt16 cancelButton, OptionBits flags)
{
    // Calling Show again first closes the sheet that is already open.
    Close();
    AlertStdCFStringAlertParamRec params = mParams;
    // Zero keeps the stored button, and flags can only be added, never cleared.
    if (defaultButton)
        params.defaultButton = defaultButton;
    if (cancelButton)
        params.cancelButton = cancelButton;
    params.flags |= flags;
    // With no target given, the alert's own event target receives the commands.
    EventTargetRef notify = target ? target : mTarget.get();
    CommandProcessDoer::Install(notify);
    DialogRef sheet = nullptr;
    ThrowIfOSError(CreateStandardSheet(mType, mError.Get(), mExplanation.Get(), &params, notify, &sheet),
        "CreateStandardSheet failed");
    const OSStatus shown = ShowSheetWindow(GetDialogWindow(sheet), parent);
    // On failure the dialog is disposed, so mSheet is set only for a sheet that was actually
    // shown.
    if (shown != noErr) {
        DisposeDialog(sheet);
        throw OSError(shown, "ShowSheetWindow failed");
    }
    mSheet = sheet;
}

void SheetAlert::Close()
{
    if (!mSheet)
        return;
    HideSheetWindow(GetDialogWindow(mSheet));
    DisposeDialog(mSheet);
    mSheet = nullptr;
}

OSStatus SheetAlert::DoCommandProcess(SysCarbonEvent&, HICommand& ioCommand, UInt32)
{
    switch (ioCommand.commandID) {
    case kHICommandOK:
    case kHICommandCancel:
    case kHICommandOther:
        // The three alert buttons are claimed here, and any other command passes on to later
        // handlers.
        return noErr;
    default:
        return eventNotHandledErr;
    }
}

}
