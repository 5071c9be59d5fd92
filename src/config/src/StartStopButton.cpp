/*
 * Shows the backend's state in a window's start/stop button and the text beside it.
 * UpdateStartStopButton asks orbimenu::IsBackendRunning whether the backend runs and whether it
 * was located, and passes the running flag back through the optional out parameter. It then finds
 * the button and the static text by their view IDs in the window's root view. The button is
 * enabled only when the backend was located. Filled builds the button title and the sentence from
 * localized formats and localized words, chosen by the running state. A view that is not found is
 * skipped.
 */
#include "config/StartStopButton.h"

#include "HelperApps.h"
#include "ObjectFormat.h"
#include "QvxMacUtils.h"

#include <standin/cf.h>
#include <standin/ppx.h>

namespace {

constexpr OSType kButtonID = 'ok  ';
constexpr OSType kTextID = 'stxt';

PPx::CFString Localized(CFStringRef key)
{
    // The key is looked up in the bundle's localized strings. The copy is wrapped with retain_No,
    // so the wrapper owns the one reference the copy came with, and a null copy goes to
    // ThrowIfNilCF instead of being wrapped.
    CFStringRef text = CFBundleCopyLocalizedString(qvx::GetBundle().UseRef(), key, nullptr, nullptr);
    PPx::ThrowIfNilCF(text);
    return PPx::CFString(text, PPx::retain_No);
}

// The localized format filled with the localized words; a format that would read anything but
// these words is not used, and the text stays empty.
PPx::CFString Filled(CFStringRef formatKey, CFStringRef first, CFStringRef second = nullptr)
{
    PPx::CFString format = Localized(formatKey);
    PPx::CFString one = Localized(first);
    PPx::CFString two = second ? Localized(second) : PPx::CFString("");
    // The count checked matches the words supplied. For example, "Start/StopBtn" with only "Stop"
    // must be a one-object format, while "Start/StopText" with two words must be a two-object
    // format.
    if (!IsObjectFormat(format.Get(), second ? 2 : 1))
        return PPx::CFString("");
    // Both words are always passed, the second as an empty string when there is none; a one-object
    // format reads only the first.
    CFStringRef text = CFStringCreateWithFormat(nullptr, nullptr, format.Get(), one.Get(), two.Get());
    PPx::ThrowIfNilCF(text);
    return PPx::CFString(text, PPx::retain_No);
}

HIViewRef Find(WindowRef window, OSType signature)
{
    HIViewRef view = nullptr;
    // The lookup's status is ignored: a view that is not found leaves view null, and callers treat
    // null as absent.
    HIViewFindByID(HIViewGetRoot(window), HIViewID { signature, 0 }, &view);
    return view;
}

}

void UpdateStartStopButton(WindowRef window, Boolean* result)
{
    Boolean located = false;
    // located is filled by the same call and, apart from running, decides whether the button can
    // be clicked.
    const Boolean running = orbimenu::IsBackendRunning(nullptr, &located);
    if (result)
        *result = running;

    if (HIViewRef button = Find(window, kButtonID)) {
        if (located)
            EnableControl(button);
        else
            DisableControl(button);
        // Running gives "Start/StopBtn" filled with "Stop"; not running gives it filled with
        // "Start".
        PPx::CFString title = Filled(CFSTR("Start/StopBtn"), running ? CFSTR("Stop") : CFSTR("Start"));
        SetControlTitleWithCFString(button, title.Get());
    }
    if (HIViewRef text = Find(window, kTextID)) {
        // Running fills "Start/StopText" with "enabled" and "disable"; not running swaps these for
        // "disabled" and "enable".
        PPx::CFString sentence = running ? Filled(CFSTR("Start/StopText"), CFSTR("enabled"), CFSTR("disable"))
                                         : Filled(CFSTR("Start/StopText"), CFSTR("disabled"), CFSTR("enable"));
        CFStringRef value = sentence.Get();
        // The control's data is the CFStringRef value itself, so the address of the local
        // reference and the size of a pointer are passed.
        SetControlData(text, 0, kControlStaticTextCFStringTag, sizeof value, &value);
    }
}
