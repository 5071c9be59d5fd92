/*
 * Shows informational alert sheets as toolkit sheets on a document window and records each one, so
 * a test can read what was shown and answer a sheet by window and button. The records list keeps
 * every sheet that showed. The showing list pairs each open dialog with its record's index. Both
 * lists are read and changed under one mutex.
 */
#include "standin/cocoa/alert_sheet.h"

#include <cstdarg>
#include <mutex>

namespace {

struct Showing {
    DialogRef dialog;
    std::size_t record;
};

struct Sheets {
    std::mutex mutex;
    std::vector<standin::cocoa::AlertSheetRecord> records;
    std::vector<Showing> showing;
};

Sheets& Shared()
{
    static auto* sheets = new Sheets;
    return *sheets;
}

}

void NSBeginInformationalAlertSheet(CFStringRef title, CFStringRef defaultButton, CFStringRef alternateButton,
    CFStringRef otherButton, WindowRef docWindow, NSObject*, std::nullptr_t, std::nullptr_t, void*,
    CFStringRef msgFormat, ...)
{
    CFStringRef message = nullptr;
    if (msgFormat) {
        va_list arguments;
        va_start(arguments, msgFormat);
        message = CFStringCreateWithFormatAndArguments(nullptr, nullptr, msgFormat, arguments);
        va_end(arguments);
    }
    AlertStdCFStringAlertParamRec params {};
    GetStandardAlertDefaultParams(&params, kStdCFStringAlertVersionOne);
    params.defaultText = defaultButton ? defaultButton : CFSTR("OK");
    params.cancelText = alternateButton;
    params.otherText = otherButton;
    DialogRef dialog = nullptr;
    OSStatus status = CreateStandardSheet(kAlertNoteAlert, title ? title : CFSTR(""), message, &params, nullptr, &dialog);
    // The default button falls back to OK, matching the text the sheet itself shows.
    standin::cocoa::AlertSheetRecord record { standin::cf::ToUtf8(title), standin::cf::ToUtf8(message),
        { standin::cf::ToUtf8(params.defaultText) }, docWindow };
    if (message)
        CFRelease(message);
    for (CFStringRef button : { alternateButton, otherButton })
        if (button)
            record.buttons.push_back(standin::cf::ToUtf8(button));
    if (status != noErr || ShowSheetWindow(GetDialogWindow(dialog), docWindow) != noErr) {
        // No window to attach to: the sheet cannot show, as Cocoa's could not.
        if (dialog)
            DisposeDialog(dialog);
        return;
    }
    auto& sheets = Shared();
    std::lock_guard lock(sheets.mutex);
    sheets.records.push_back(std::move(record));
    sheets.showing.push_back({ dialog, sheets.records.size() - 1 });
}

namespace standin::cocoa {

std::vector<AlertSheetRecord> AlertSheetsShown()
{
    auto& sheets = Shared();
    std::lock_guard lock(sheets.mutex);
    return sheets.records;
}

bool AnswerAlertSheet(WindowRef window, int button)
{
    DialogRef dialog = nullptr;
    {
        auto& sheets = Shared();
        std::lock_guard lock(sheets.mutex);
        // Searches newest first, so the most recent open sheet of the window is the one answered.
        // An unusable button ends the search there without trying older sheets.
        for (auto it = sheets.showing.rbegin(); it != sheets.showing.rend(); ++it) {
            AlertSheetRecord& record = sheets.records[it->record];
            if (record.window != window)
                continue;
            // Default maps to button 0, alternate to 1 and anything else to 2. A sheet with only a
            // default button has one button, so an alternate answer gives index 1 and fails.
            const std::size_t index = button == NSAlertDefaultReturn ? 0 : button == NSAlertAlternateReturn ? 1 : 2;
            if (button < NSAlertOtherReturn || button > NSAlertDefaultReturn || index >= record.buttons.size())
                return false;
            record.answered = true;
            record.answer = button;
            dialog = it->dialog;
            // Converts the reverse iterator to the forward iterator of the same element and drops
            // that element from the showing list; its record stays, marked answered.
            sheets.showing.erase(std::next(it).base());
            break;
        }
    }
    if (!dialog)
        return false;
    // Hidden and disposed only after the lock is released.
    HideSheetWindow(GetDialogWindow(dialog));
    DisposeDialog(dialog);
    return true;
}

}
