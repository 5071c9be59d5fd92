#include "standin/nav.h"

#include "standin/cf.h"

#include <algorithm>
#include <list>
#include <memory>

struct __NavDialog {
    NavDialogCreationOptions options {};
    NavAskSaveChangesAction action = kNavSaveChangesOther;
    NavEventUPP callback = nullptr;
    void* userData = nullptr;
    bool shown = false;
};

namespace {

std::list<std::unique_ptr<__NavDialog>>& Dialogs()
{
    static std::list<std::unique_ptr<__NavDialog>> dialogs;
    return dialogs;
}

void Keep(CFStringRef& text)
{
    if (text)
        CFRetain(text);
}

void Drop(CFStringRef text)
{
    if (text)
        CFRelease(text);
}

}

OSStatus NavGetDefaultDialogCreationOptions(NavDialogCreationOptions* outOptions)
{
    if (!outOptions)
        return paramErr;
    *outOptions = NavDialogCreationOptions {};
    outOptions->location = Point { -1, -1 };
    outOptions->modality = kWindowModalityAppModal;
    return noErr;
}

OSStatus NavCreateAskSaveChangesDialog(const NavDialogCreationOptions* options, NavAskSaveChangesAction action,
    NavEventUPP callback, void* callBackUD, NavDialogRef* outDialog)
{
    if (!options || !callback || !outDialog)
        return paramErr;
    auto dialog = std::make_unique<__NavDialog>();
    dialog->options = *options;
    for (CFStringRef* text : { &dialog->options.clientName, &dialog->options.windowTitle, &dialog->options.message })
        Keep(*text);
    dialog->options.actionButtonLabel = dialog->options.cancelButtonLabel = dialog->options.saveFileName = nullptr;
    dialog->action = action;
    dialog->callback = callback;
    dialog->userData = callBackUD;
    *outDialog = dialog.get();
    Dialogs().push_back(std::move(dialog));
    return noErr;
}

OSStatus NavDialogRun(NavDialogRef dialog)
{
    auto& dialogs = Dialogs();
    auto found = std::find_if(dialogs.begin(), dialogs.end(), [dialog](auto& d) { return d.get() == dialog; });
    if (found == dialogs.end())
        return paramErr;
    // A window-modal sheet needs its parent.
    if (dialog->options.modality == kWindowModalityWindowModal && !IsValidWindowPtr(dialog->options.parentWindow))
        return paramErr;
    dialog->shown = true;
    return noErr;
}

void NavDialogDispose(NavDialogRef dialog)
{
    auto& dialogs = Dialogs();
    auto found = std::find_if(dialogs.begin(), dialogs.end(), [dialog](auto& d) { return d.get() == dialog; });
    if (found == dialogs.end())
        return;
    for (CFStringRef text : { dialog->options.clientName, dialog->options.windowTitle, dialog->options.message })
        Drop(text);
    dialogs.erase(found);
}

namespace standin::nav {

std::vector<SheetRecord> OpenSheets()
{
    std::vector<SheetRecord> sheets;
    for (auto& dialog : Dialogs())
        if (dialog->shown)
            sheets.push_back({ dialog.get(), dialog->options.parentWindow, dialog->action, dialog->options.modality,
                standin::cf::ToUtf8(dialog->options.clientName), standin::cf::ToUtf8(dialog->options.message) });
    return sheets;
}

bool AnswerSheet(WindowRef parent, NavUserAction action)
{
    for (auto& dialog : Dialogs()) {
        if (!dialog->shown || dialog->options.parentWindow != parent)
            continue;
        NavDialogRef ref = dialog.get();
        ref->shown = false;
        NavCBRec record { 0, ref, parent, action };
        ref->callback(kNavCBUserAction, &record, ref->userData);
        record.userAction = kNavUserActionNone;
        ref->callback(kNavCBTerminate, &record, ref->userData);
        return true;
    }
    return false;
}

}
