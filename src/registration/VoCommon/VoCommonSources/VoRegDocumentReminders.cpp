// The document as the application's delegate: the quit question, the reminder login item and the
// launch check.

#include "VoRegDocument.h"

#include "VoLoginItems.h"

// The reminder count held in mNumReminds as a CFNumber; 0 when no number has been set yet.
SInt32 VoRegDocument::numReminds() const
{
    SInt32 count = 0;
    if (mNumReminds)
        CFNumberGetValue(mNumReminds, kCFNumberSInt32Type, &count);
    return count;
}

// Null when there is no main bundle; this path is what the login-item helpers are given.
CFStringRef VoRegDocument::bundlePath() const
{
    NSBundle* bundle = NSBundle::mainBundle();
    return bundle ? bundle->bundlePath() : nullptr;
}

// A finished registration or cancelRegistrationWithoutDialog quits without asking. Otherwise
// "Register Now" cancels the quit so the form stays open. "Never Register" records that choice and
// "Remind me in 14 days" schedules a reminder; both then let the application quit.
NSApplicationTerminateReply VoRegDocument::applicationShouldTerminate(NSApplication*)
{
    if (mHaveRegistered || mQuitWithoutDialog)
        return NSTerminateNow;
    const int answer = NSRunAlertPanel(CFSTR("Are you sure you want to cancel the registration process?"), CFSTR("%@"),
        CFSTR("Register Now"), CFSTR("Never Register"), CFSTR("Remind me in 14 days"),
        CFSTR("Registration usually takes less than 60 seconds and will ensure that you are kept informed about "
              "product updates and special offers"));
    switch (answer) {
    case NSAlertAlternateReturnValue: neverRegister(); return NSTerminateNow;
    case NSAlertOtherReturnValue: scheduleReminder(14); return NSTerminateNow;
    default: return NSTerminateCancel;
    }
}

// The answers are saved only here, once the quit has been accepted.
void VoRegDocument::applicationWillTerminate(CFTypeRef) { performClosingCleanup(); }

void VoRegDocument::cancelRegistration(NSObject*)
{
    // The flag is set before terminate because applicationShouldTerminate reads it during that
    // call.
    mQuitWithoutDialog = NO;
    NSApp().terminate(this);
}

void VoRegDocument::cancelRegistrationWithoutDialog(NSObject*)
{
    mQuitWithoutDialog = YES;
    NSApp().terminate(this);
}

void VoRegDocument::scheduleReminder(SInt32 days)
{
    ::scheduleReminder(days, bundlePath(), numReminds(),
        mHeaderFileFields ? static_cast<CFStringRef>(CFDictionaryGetValue(mHeaderFileFields, CFSTR("PRNM"))) : nullptr);
}

CFMutableDictionaryRef VoRegDocument::createStartupDictionary(CFStringRef path, SInt32 days, CFStringRef extraKey,
    CFTypeRef extraValue) const
{
    return ::createStartupDictionary(path, days, numReminds(), extraKey, extraValue);
}

BOOL VoRegDocument::shouldWeRun()
{
    SInt32 count = numReminds();
    // The count is handed over so the helper can change it. If it comes back different, the old
    // CFNumber is released and replaced by one holding the new count.
    const BOOL run = ::shouldWeRun(bundlePath(), count);
    if (count != numReminds()) {
        if (mNumReminds)
            CFRelease(mNumReminds);
        mNumReminds = CFNumberCreate(nullptr, kCFNumberSInt32Type, &count);
    }
    return run;
}

void VoRegDocument::neverRegister() { ::neverRegister(bundlePath()); }

CFStringRef VoRegDocument::pathForPrefFolder(CFStringRef fileName) const { return ::pathForPrefFolder(fileName); }

// Maps the nib's two cancel selectors to methods; any other name goes to NSDocument.
NSObject::Action VoRegDocument::actionNamed(std::string_view name)
{
    if (name == "cancelRegistration:")
        return [this](NSObject* sender) { cancelRegistration(sender); };
    if (name == "cancelRegistrationWithoutDialog:")
        return [this](NSObject* sender) { cancelRegistrationWithoutDialog(sender); };
    return NSDocument::actionNamed(name);
}
