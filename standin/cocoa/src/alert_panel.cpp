/*
 * Records each alert panel instead of showing it, and answers it at once from a queue that tests
 * or the alert-answer frame fill beforehand, or else with the default button. The panels and the
 * queued answers live in one process-wide record; AlertPanelsShown copies it out and
 * ClearAlertPanels empties it.
 */
#include "standin/cocoa/application.h"

#include "standin/cocoa.h"

#include <cstdarg>
#include <cstdio>
#include <deque>

namespace {

struct Panels {
    std::vector<standin::cocoa::AlertPanelRecord> shown;
    std::deque<int> answers;
};

Panels& Shared()
{
    // Allocated once and never freed, so it stays usable during static destruction.
    static auto* panels = new Panels;
    return *panels;
}

}

int NSRunAlertPanel(CFStringRef title, CFStringRef msgFormat, CFStringRef defaultButton, CFStringRef alternateButton,
    CFStringRef otherButton, ...)
{
    CFStringRef message = nullptr;
    if (msgFormat) {
        va_list arguments;
        va_start(arguments, otherButton);
        message = CFStringCreateWithFormatAndArguments(nullptr, nullptr, msgFormat, arguments);
        va_end(arguments);
    }
    standin::cocoa::AlertPanelRecord record { standin::cf::ToUtf8(title), standin::cf::ToUtf8(message),
        { standin::cf::ToUtf8(defaultButton ? defaultButton : CFSTR("OK")) }, NSAlertDefaultReturnValue };
    if (message)
        CFRelease(message);
    for (CFStringRef button : { alternateButton, otherButton })
        if (button)
            record.buttons.push_back(standin::cf::ToUtf8(button));
    auto& panels = Shared();
    // Answers are taken first in, first out, one per panel, even when the answer is then refused.
    if (!panels.answers.empty()) {
        const int answer = panels.answers.front();
        panels.answers.pop_front();
        // Only a button the panel has can answer it.
        const bool present = answer == NSAlertDefaultReturnValue
            || (answer == NSAlertAlternateReturnValue && alternateButton)
            || (answer == NSAlertOtherReturnValue && otherButton);
        // A refused answer keeps the default. For example, an alternate answer queued for a panel
        // without an alternate button returns NSAlertDefaultReturnValue.
        if (present)
            record.answer = answer;
    }
    std::fprintf(stderr, "alert: %s: %s [%d]\n", record.title.c_str(), record.message.c_str(), record.answer);
    std::fflush(stderr);
    panels.shown.push_back(record);
    return record.answer;
}

namespace standin::cocoa {

std::vector<AlertPanelRecord> AlertPanelsShown() { return Shared().shown; }

void ClearAlertPanels()
{
    Shared().shown.clear();
    Shared().answers.clear();
}

void QueueAlertAnswer(int answer) { Shared().answers.push_back(answer); }

}
