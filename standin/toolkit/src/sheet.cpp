/*
 * Keeps standard alert sheets and ordinary windows shown as sheets. CreateStandardSheet allocates
 * a dialog record and registers it in a set of live dialogs; DisposeDialog removes and frees it,
 * and lookups check membership first. ShowSheetWindow records the parent, in the dialog for alerts
 * and in a map from sheet to parent for plain windows, and appends a copy of each alert's
 * parameters to a list of shown sheets. SheetsOver turns visible alerts into pictures for drawing.
 * PressSheetButton and DisposeSheetsOf send command events to the sheet's notify target or the
 * parent window.
 */
#include "internal.h"

#include <algorithm>
#include <map>
#include <set>

using namespace standin::toolkit::detail;

// The parent is null while the sheet is not shown. hasNotifyTarget records whether a target was
// given at all, since the weak pointer alone cannot tell "none given" from "given and since gone".
struct OpaqueDialogPtr {
    WindowRef window = nullptr;
    WindowRef parent = nullptr;
    AlertType type = kAlertNoteAlert;
    std::u16string error;
    std::u16string explanation;
    std::weak_ptr<OpaqueEventTargetRef> notifyTarget;
    bool hasNotifyTarget = false;
    standin::toolkit::SheetRecord params {};
};

namespace {

// Membership in this set is what makes a DialogRef usable. GetDialogWindow and DisposeDialog check
// it, so unknown or already disposed pointers are ignored.
std::set<DialogRef>& LiveDialogs()
{
    static std::set<DialogRef> live;
    return live;
}

// Grows by one record each time an alert is shown, and is not cleared here.
std::vector<standin::toolkit::SheetRecord>& Shown()
{
    static std::vector<standin::toolkit::SheetRecord> shown;
    return shown;
}

// A button text of a parameter record: null for no button (the OK button always shows).
standin::toolkit::SheetButton ButtonOf(CFStringRef text, bool always)
{
    standin::toolkit::SheetButton button;
    button.shown = always || text != nullptr;
    // A null text or the value -1 both select system text. A null text hides the button unless
    // always is set: a null cancelText is hidden, while a null defaultText still shows, with
    // system text.
    button.systemText = !text || text == reinterpret_cast<CFStringRef>(-1);
    if (!button.systemText)
        button.text = TextOf(text);
    return button;
}

DialogRef DialogOf(WindowRef window)
{
    for (DialogRef dialog : LiveDialogs())
        if (dialog->window == window)
            return dialog;
    return nullptr;
}

}

OSStatus GetStandardAlertDefaultParams(AlertStdCFStringAlertParamRec* params, UInt32 version)
{
    if (!params || version != kStdCFStringAlertVersionOne)
        return paramErr;
    *params = AlertStdCFStringAlertParamRec {};
    params->version = version;
    params->movable = false;
    params->defaultButton = kAlertStdAlertOKButton;
    return noErr;
}

OSStatus CreateStandardSheet(AlertType type, CFStringRef error, CFStringRef explanation,
    const AlertStdCFStringAlertParamRec* params, EventTargetRef notifyTarget, DialogRef* outSheet)
{
    if (!outSheet)
        return paramErr;
    AlertStdCFStringAlertParamRec given {};
    if (params)
        given = *params;
    else
        GetStandardAlertDefaultParams(&given, kStdCFStringAlertVersionOne);
    // Rect is top, left, bottom, right, so the sheet window starts 420 wide and 120 high.
    const Rect bounds { 0, 0, 120, 420 };
    WindowRef window = nullptr;
    OSStatus status = CreateNewWindow(kSheetWindowClass, kWindowCompositingAttribute, &bounds, &window);
    if (status != noErr)
        return status;
    auto dialog = std::make_unique<OpaqueDialogPtr>();
    dialog->window = window;
    dialog->type = type;
    dialog->error = TextOf(error);
    dialog->explanation = TextOf(explanation);
    dialog->notifyTarget = standin::events::WeakTarget(notifyTarget);
    dialog->hasNotifyTarget = notifyTarget != nullptr;
    dialog->params.version = given.version;
    dialog->params.movable = given.movable != 0;
    dialog->params.defaultButton = ButtonOf(given.defaultText, true);
    dialog->params.cancelButton = ButtonOf(given.cancelText, false);
    dialog->params.otherButton = ButtonOf(given.otherText, false);
    // The numbers are kept as given; SheetsOver compares defaultButtonNumber with them to mark the
    // default button.
    dialog->params.defaultButtonNumber = given.defaultButton;
    dialog->params.cancelButtonNumber = given.cancelButton;
    LiveDialogs().insert(dialog.get());
    *outSheet = dialog.release(); // owned: DisposeDialog frees it
    return noErr;
}

WindowRef GetDialogWindow(DialogRef dialog) { return LiveDialogs().count(dialog) ? dialog->window : nullptr; }

namespace {

// Windows of the program's own shown as sheets (not alerts), by their parents.
std::map<WindowRef, WindowRef>& WindowSheets()
{
    static std::map<WindowRef, WindowRef> sheets;
    return sheets;
}

}

// Plain windows must be live and different from the parent, and showing one again overwrites its
// map entry. Showing an alert appends a new record every time, so showing it twice leaves two
// entries.
OSStatus ShowSheetWindow(WindowRef sheet, WindowRef parent)
{
    DialogRef dialog = DialogOf(sheet);
    if (!IsLiveWindow(parent))
        return paramErr;
    if (!dialog) {
        if (!IsLiveWindow(sheet) || sheet == parent)
            return paramErr;
        WindowSheets()[sheet] = parent;
        ShowWindow(sheet);
        return noErr;
    }
    dialog->parent = parent;
    standin::toolkit::SheetRecord record = dialog->params;
    record.type = dialog->type;
    record.error = dialog->error;
    record.explanation = dialog->explanation;
    record.parent = parent;
    Shown().push_back(record);
    ShowWindow(sheet);
    return noErr;
}

// For a plain window, the map entry is removed, and an unknown sheet gives paramErr. An alert is
// hidden and its parent cleared, which drops it from SheetsOver and from button presses; it stays
// alive until DisposeDialog.
OSStatus HideSheetWindow(WindowRef sheet)
{
    DialogRef dialog = DialogOf(sheet);
    if (!dialog) {
        if (!WindowSheets().erase(sheet))
            return paramErr;
        if (IsLiveWindow(sheet))
            HideWindow(sheet);
        return noErr;
    }
    HideWindow(sheet);
    dialog->parent = nullptr;
    return noErr;
}

OSStatus GetSheetWindowParent(WindowRef sheet, WindowRef* outParent)
{
    if (!outParent)
        return paramErr;
    // An alert's parent is used only while it is shown; otherwise the map is consulted.
    if (DialogRef dialog = DialogOf(sheet); dialog && dialog->parent) {
        *outParent = dialog->parent;
        return noErr;
    }
    const auto found = WindowSheets().find(sheet);
    if (found == WindowSheets().end())
        return paramErr;
    *outParent = found->second;
    return noErr;
}

void DisposeDialog(DialogRef dialog)
{
    if (!LiveDialogs().erase(dialog))
        return;
    DisposeWindow(dialog->window);
    delete dialog;
}

namespace standin::toolkit::detail {

// The default button goes in first and the cancel button second, which is right-to-left order in
// DrawSheet. The other button is kept apart. Each button's default flag comes from
// defaultButtonNumber.
std::vector<SheetPicture> SheetsOver(WindowRef parent)
{
    auto textOf = [](const SheetButton& button, const char16_t* systemText) {
        return button.systemText ? std::u16string(systemText) : button.text;
    };
    std::vector<SheetPicture> pictures;
    for (DialogRef dialog : LiveDialogs()) {
        if (dialog->parent != parent || !IsWindowVisible(dialog->window))
            continue;
        const SheetRecord& params = dialog->params;
        SheetPicture picture { dialog->type, dialog->error, dialog->explanation, {}, {} };
        // The default button sits at the right, the cancel button left of it, the other one apart.
        if (params.defaultButton.shown)
            picture.buttons.push_back({ textOf(params.defaultButton, u"OK"),
                params.defaultButtonNumber == kAlertStdAlertOKButton });
        if (params.cancelButton.shown)
            picture.buttons.push_back({ textOf(params.cancelButton, u"Cancel"),
                params.defaultButtonNumber == kAlertStdAlertCancelButton });
        if (params.otherButton.shown)
            picture.other = { textOf(params.otherButton, u"Don\u2019t Save"),
                params.defaultButtonNumber == kAlertStdAlertOtherButton };
        pictures.push_back(std::move(picture));
    }
    return pictures;
}

void DisposeSheetsOf(WindowRef parent)
{
    // Matching dialogs are collected first, because sending Cancel runs handlers that may dispose
    // dialogs or hide them. Membership and parent are checked again after each send.
    std::vector<DialogRef> attached;
    for (DialogRef dialog : LiveDialogs())
        if (dialog->parent == parent)
            attached.push_back(dialog);
    for (DialogRef dialog : attached) {
        if (!LiveDialogs().count(dialog))
            continue;
        // Only a target the sheet was given: the parent's own handlers never see a Cancel it did not ask for.
        if (auto notify = dialog->notifyTarget.lock(); dialog->hasNotifyTarget && notify) {
            HICommand command {};
            command.commandID = kHICommandCancel;
            SendSimple(notify.get(), kEventClassCommand, kEventCommandProcess, typeHICommand, &command, sizeof command);
        }
        if (LiveDialogs().count(dialog) && dialog->parent == parent) {
            HideSheetWindow(dialog->window);
            DisposeDialog(dialog);
        }
    }
    // Plain windows shown as sheets are only hidden, not disposed.
    std::vector<WindowRef> sheets;
    for (const auto& [sheet, shownOn] : WindowSheets())
        if (shownOn == parent)
            sheets.push_back(sheet);
    for (WindowRef sheet : sheets)
        HideSheetWindow(sheet);
}

}

namespace standin::toolkit {

const std::vector<SheetRecord>& SheetsShown() { return Shown(); }

// Uses the parent of the last visible alert in the set's order. Returns false when no alert is
// visible.
bool PressShowingSheetButton(UInt32 commandID)
{
    WindowRef parent = nullptr;
    for (DialogRef dialog : LiveDialogs())
        if (IsWindowVisible(dialog->window))
            parent = dialog->parent;
    return parent && PressSheetButton(parent, commandID);
}

// Returns true whenever an alert is visible over the parent, even if no command could be
// delivered. Without a notify target, the command goes to the parent window's target.
bool PressSheetButton(WindowRef parent, UInt32 commandID)
{
    DialogRef showing = nullptr;
    for (DialogRef dialog : LiveDialogs())
        if (dialog->parent == parent && IsWindowVisible(dialog->window))
            showing = dialog;
    if (!showing)
        return false;
    // A notify target that went away gets nothing.
    auto notify = showing->notifyTarget.lock();
    EventTargetRef target = showing->hasNotifyTarget ? notify.get() : GetWindowEventTarget(parent);
    HICommand command {};
    command.commandID = commandID;
    if (target)
        SendSimple(target, kEventClassCommand, kEventCommandProcess, typeHICommand, &command, sizeof command);
    return true;
}

}
