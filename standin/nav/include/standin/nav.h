#pragma once
// Navigation Services: the ask-save-changes sheet. The sheet is window-modal on its parent; the
// user's answer comes from a script (standin::nav::AnswerSheet), as a click on one of its buttons
// would, followed by the terminate call-back.

#include "standin/core.h"
#include "standin/toolkit.h"

#include <vector>

using NavUserAction = UInt32;
enum : NavUserAction {
    kNavUserActionNone = 0,
    kNavUserActionCancel = 1,
    kNavUserActionSaveChanges = 6,
    kNavUserActionDontSaveChanges = 7,
};
using NavAskSaveChangesAction = UInt32;
enum : NavAskSaveChangesAction {
    kNavSaveChangesOther = 0,
    kNavSaveChangesClosingDocument = 1,
    kNavSaveChangesQuittingApplication = 2,
};
using WindowModality = UInt32;
enum : WindowModality {
    kWindowModalityNone = 0,
    kWindowModalitySystemModal = 1,
    kWindowModalityAppModal = 2,
    kWindowModalityWindowModal = 3,
};
using NavEventCallbackMessage = SInt32;
enum : NavEventCallbackMessage {
    kNavCBEvent = 0,
    kNavCBTerminate = 3,
    kNavCBUserAction = 12,
};

struct NavDialogCreationOptions {
    UInt16 version;
    UInt32 optionFlags;
    Point location;
    CFStringRef clientName;
    CFStringRef windowTitle;
    CFStringRef actionButtonLabel;
    CFStringRef cancelButtonLabel;
    CFStringRef saveFileName;
    CFStringRef message;
    UInt32 preferenceKey;
    CFArrayRef popupExtension;
    WindowModality modality;
    WindowRef parentWindow;
};

struct __NavDialog;
using NavDialogRef = __NavDialog*;

struct NavCBRec {
    UInt16 version;
    NavDialogRef context;
    WindowRef window;
    NavUserAction userAction;
};
using NavCBRecPtr = NavCBRec*;
using NavEventProcPtr = void (*)(NavEventCallbackMessage selector, NavCBRecPtr params, void* callBackUD);
using NavEventUPP = NavEventProcPtr;

OSStatus NavGetDefaultDialogCreationOptions(NavDialogCreationOptions* outOptions);
// Keeps copies of the options' texts; paramErr without options or call-back.
OSStatus NavCreateAskSaveChangesDialog(const NavDialogCreationOptions* options, NavAskSaveChangesAction action,
    NavEventUPP callback, void* callBackUD, NavDialogRef* outDialog);
// Shows the sheet on its parent (window-modal) and returns at once.
OSStatus NavDialogRun(NavDialogRef dialog);
void NavDialogDispose(NavDialogRef dialog);

namespace standin::nav {

// What a sheet on screen was made with.
struct SheetRecord {
    NavDialogRef dialog;
    WindowRef parent;
    NavAskSaveChangesAction action;
    WindowModality modality;
    std::string clientName;
    std::string message;
};
// The sheets shown and not yet answered, oldest first.
std::vector<SheetRecord> OpenSheets();
// Presses the answer on the oldest open sheet of the parent: the call-back gets the user action,
// then terminate. False when the parent shows no sheet.
bool AnswerSheet(WindowRef parent, NavUserAction action);

}
