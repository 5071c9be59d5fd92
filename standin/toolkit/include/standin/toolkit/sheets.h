#pragma once
// Standard sheet alerts: a sheet window shown on a parent; pressing a button (scripted by a test)
// sends the HI command 'ok  ', 'not!' or 'othr' ('cmds' 1) to the sheet's notify target, or to
// the parent window's target when there is none. The sheet stays until hidden or disposed, or
// until its parent is disposed: then it answers Cancel to a notify target it was given, and goes.

#include "standin/toolkit/windows.h"

#include <string>
#include <vector>

struct OpaqueDialogPtr;
using DialogRef = OpaqueDialogPtr*;
using AlertType = SInt16;

enum : AlertType {
    kAlertStopAlert = 0,
    kAlertNoteAlert = 1,
    kAlertCautionAlert = 2,
    kAlertPlainAlert = 3,
};
enum : UInt32 { kStdCFStringAlertVersionOne = 1 };
enum : SInt16 {
    kAlertStdAlertOKButton = 1,
    kAlertStdAlertCancelButton = 2,
    kAlertStdAlertOtherButton = 3,
    kAlertStdAlertHelpButton = 4,
};

struct AlertStdCFStringAlertParamRec {
    UInt32 version;
    Boolean movable;
    Boolean helpButton;
    CFStringRef defaultText;
    CFStringRef cancelText;
    CFStringRef otherText;
    SInt16 defaultButton;
    SInt16 cancelButton;
    UInt16 position;
    OptionBits flags;
};

// As a button text: the system's own text for that button.
inline const CFStringRef kAlertDefaultOKText = reinterpret_cast<CFStringRef>(-1);
inline const CFStringRef kAlertDefaultCancelText = reinterpret_cast<CFStringRef>(-1);
inline const CFStringRef kAlertDefaultOtherText = reinterpret_cast<CFStringRef>(-1);

OSStatus GetStandardAlertDefaultParams(AlertStdCFStringAlertParamRec* params, UInt32 version);
OSStatus CreateStandardSheet(AlertType type, CFStringRef error, CFStringRef explanation,
    const AlertStdCFStringAlertParamRec* params, EventTargetRef notifyTarget, DialogRef* outSheet);
WindowRef GetDialogWindow(DialogRef dialog);
OSStatus ShowSheetWindow(WindowRef sheet, WindowRef parent);
OSStatus HideSheetWindow(WindowRef sheet);
// A window of the program's own may be shown as a sheet too; the parent of a shown sheet.
OSStatus GetSheetWindowParent(WindowRef sheet, WindowRef* outParent);
void DisposeDialog(DialogRef dialog);

namespace standin::toolkit {

// A button as the sheet shows it: absent, with the system's text, or with its own.
struct SheetButton {
    bool shown = false;
    bool systemText = false;
    std::u16string text;
};

struct SheetRecord {
    AlertType type;
    std::u16string error;
    std::u16string explanation;
    WindowRef parent;
    // From the parameter record (the standard defaults when none was given).
    UInt32 version = kStdCFStringAlertVersionOne;
    bool movable = false;
    SheetButton defaultButton;
    SheetButton cancelButton;
    SheetButton otherButton;
    SInt16 defaultButtonNumber = kAlertStdAlertOKButton;
    SInt16 cancelButtonNumber = 0;
};
// Sheets shown so far, for tests.
const std::vector<SheetRecord>& SheetsShown();
// Presses a button of the sheet showing on the parent; false when none shows there.
bool PressSheetButton(WindowRef parent, UInt32 commandID);
// The same for the sheet shown last on any window; false when none shows.
bool PressShowingSheetButton(UInt32 commandID);

}
