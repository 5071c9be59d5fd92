#pragma once
// Alert sheets over the toolkit's standard sheet (recorded in its SheetsShown). A sheet stays on
// its window until answered by a button; the modal delegate gets no call, since no end selector
// can be given here.

#include <standin/cf.h>
#include <standin/cocoa/runtime.h>
#include <standin/toolkit.h>

#include <cstddef>
#include <string>
#include <vector>

enum : int {
    NSAlertDefaultReturn = 1,
    NSAlertAlternateReturn = 0,
    NSAlertOtherReturn = -1,
};

// A null default button is "OK"; null alternate and other buttons are left out. The message is a
// format taking %@ as CFStringCreateWithFormat does.
void NSBeginInformationalAlertSheet(CFStringRef title, CFStringRef defaultButton, CFStringRef alternateButton,
    CFStringRef otherButton, WindowRef docWindow, NSObject* modalDelegate, std::nullptr_t didEndSelector,
    std::nullptr_t didDismissSelector, void* contextInfo, CFStringRef msgFormat, ...);

namespace standin::cocoa {

struct AlertSheetRecord {
    std::string title;
    std::string message;
    std::vector<std::string> buttons; // default, then alternate and other when given
    WindowRef window;
    bool answered = false;
    int answer = 0;
};
// Every alert sheet shown, in order.
std::vector<AlertSheetRecord> AlertSheetsShown();
// Answers the sheet showing on `window` with NSAlertDefaultReturn, NSAlertAlternateReturn or
// NSAlertOtherReturn; false when none shows there or it has no such button.
bool AnswerAlertSheet(WindowRef window, int button = NSAlertDefaultReturn);

}
