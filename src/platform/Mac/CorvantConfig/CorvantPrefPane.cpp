/*
 * Runs the preference pane. Selecting the pane launches the configuration application inside the
 * pane bundle, refreshes the start/stop button, and refreshes again whenever the application
 * becomes active. The toggle action flips the background program's state. When it did not launch
 * the program, a repeating timer refreshes every five seconds until the program is seen stopped.
 * updateStartStopButton is the shared refresh: it asks whether the program runs and fills the
 * button title and status line from localized formats in the configuration application's bundle.
 * Outlets and the action are resolved by name.
 */
#include "CorvantPrefPane.h"

#include "HelperApps.h"
#include "ObjectFormat.h"

#include <standin/ppx.h>

NS_REGISTER_CLASS(CorvantPrefPane);

namespace {

// Seconds between rechecks while waiting for the program to stop.
constexpr double kQuitCheckInterval = 5.0;

// The localized format filled with the words; empty, with a line naming the key, when the text
// is not a format that takes only these objects.
CFStringRef FilledText(NSBundle* configAppBundle, CFStringRef key, CFStringRef first, CFStringRef second, int words)
{
    if (!configAppBundle)
        return CFSTR("");
    CFStringRef format = configAppBundle->localizedStringForKey(key, CFSTR(""), nullptr);
    // Checking the localized text against the word count keeps a translation with other
    // placeholders from being filled with objects it does not expect.
    if (!IsObjectFormat(format, words)) {
        NSLog(CFSTR("The localized text \"%@\" is not a format of %d object(s); it is not shown"), key, words);
        return CFSTR("");
    }
    // When words is 1, second is null and the one-object format does not read it.
    return NSString::stringWithFormat(format, first, second);
}

CFStringRef Word(NSBundle* configAppBundle, CFStringRef word)
{
    // Without a bundle, the word is null.
    return configAppBundle ? configAppBundle->localizedStringForKey(word, CFSTR(""), nullptr) : nullptr;
}

}

CorvantPrefPane* CorvantPrefPane::initWithBundle(NSBundle* bundle)
{
    // appID is set only when the superclass init succeeds, but the pane is returned either way.
    if (NSPreferencePane::initWithBundle(bundle))
        appID = CFSTR("com.karvesta.trelvo.orbimenu");
    return this;
}

void CorvantPrefPane::didSelect()
{
    // The button is refreshed whenever the application becomes active, so a state changed
    // elsewhere shows up; didUnselect removes this observer.
    NSNotificationCenter::defaultCenter().addObserver(this, &CorvantPrefPane::updateStartStopButton,
        NSApplicationWillBecomeActiveNotification, nullptr);
    launchConfigTool(this);
    updateStartStopButton(nullptr);
}

void CorvantPrefPane::didUnselect() { NSNotificationCenter::defaultCenter().removeObserver(this); }

void CorvantPrefPane::willUnselect() {}

NSPreferencePaneUnselectReply CorvantPrefPane::shouldUnselect() { return NSUnselectNow; }

void CorvantPrefPane::toggleFBAHelper(NSObject*)
{
    // The button is disabled here and enabled again only by a refresh. When the toggle returns
    // false there is no immediate refresh.
    if (_toggleFBABtn)
        _toggleFBABtn->setEnabled(NO);
    try {
        Boolean backendWasLaunched = false;
        if (!orbimenu::ToggleBackendState(configAppPath(), &backendWasLaunched, false))
            return;
        // A launch shows at once, while a stop is awaited by the repeating timer, which
        // invalidates itself once the program no longer runs.
        if (backendWasLaunched)
            updateStartStopButton(nullptr);
        else
            NSTimer::scheduledTimerWithTimeInterval(kQuitCheckInterval, this, &CorvantPrefPane::checkForFBAQuit,
                nullptr, YES);
    } catch (...) {
        NSLog(CFSTR("An exception was thrown during toggleFBAHelper()"));
        // Any exception leads to the same sheet as a missing configuration application.
        openConsoleNotFoundErrSheet();
    }
}

void CorvantPrefPane::launchConfigTool(NSObject*)
{
    CFStringRef appPath = configAppPath();
    // A failed launch shows the not-found sheet.
    if (!appPath || !NSWorkspace::sharedWorkspace().launchApplication(appPath))
        openConsoleNotFoundErrSheet();
}

bool CorvantPrefPane::updateStartStopButton(NSNotification*)
{
    Boolean backendIsAvailable = false;
    CFStringRef configAppPath = this->configAppPath();
    Boolean backendIsRunning = false;
    try {
        // Either kind of failure counts as not running and not available, which disables the
        // button.
        backendIsRunning = orbimenu::IsBackendRunning(configAppPath, &backendIsAvailable);
    } catch (const PPx::RuntimeError&) {
        NSLog(CFSTR("PPx::RuntimeError during IsBackendRunning()"));
        backendIsRunning = false;
        backendIsAvailable = false;
    } catch (...) {
        NSLog(CFSTR("An exception was thrown during IsBackendRunning()"));
        backendIsRunning = false;
        backendIsAvailable = false;
    }
    // These words are keys in the configuration application's bundle. While the program runs, the
    // button reads "Stop" and the status line is built from "enabled" and "disable".
    CFStringRef buttonWord = backendIsRunning ? CFSTR("Stop") : CFSTR("Start");
    CFStringRef actionWord = backendIsRunning ? CFSTR("disable") : CFSTR("enable");
    CFStringRef stateWord = backendIsRunning ? CFSTR("enabled") : CFSTR("disabled");
    if (_toggleFBABtn)
        _toggleFBABtn->setEnabled(backendIsAvailable ? YES : NO);

    // Texts come from the configuration application's bundle, not the pane's; without that bundle,
    // the title and status are empty.
    NSBundle* configAppBundle = NSBundle::bundleWithPath(configAppPath);
    if (_toggleFBABtn)
        _toggleFBABtn->setTitle(
            FilledText(configAppBundle, CFSTR("Start/StopBtn"), Word(configAppBundle, buttonWord), nullptr, 1));
    if (_statusText)
        _statusText->setTitleWithMnemonic(FilledText(configAppBundle, CFSTR("Start/StopText"),
            Word(configAppBundle, stateWord), Word(configAppBundle, actionWord), 2));
    // checkForFBAQuit uses this result to decide when to stop its timer.
    return backendIsRunning;
}

CFStringRef CorvantPrefPane::configAppPath()
{
    NSBundle* paneBundle = bundle();
    // The bundle name from the Info dictionary names an auxiliary executable, and ".app/" is
    // appended to its path, so ".../Foo" becomes ".../Foo.app/".
    CFStringRef executable = nullptr;
    if (paneBundle) {
        CFTypeRef name = paneBundle->objectForInfoDictionaryKey(kCFBundleNameKey);
        if (name && CFGetTypeID(name) == CFStringGetTypeID())
            executable = paneBundle->pathForAuxiliaryExecutable(static_cast<CFStringRef>(name));
    }
    return NSString::stringWithFormat(CFSTR("%@.app/"), executable);
}

void CorvantPrefPane::checkForFBAQuit(NSTimer* timer)
{
    // Stops the repeating timer once the program is no longer running.
    if (!updateStartStopButton(nullptr))
        timer->invalidate();
}

void CorvantPrefPane::openConsoleNotFoundErrSheet()
{
    NSBundle* paneBundle = bundle();
    if (!paneBundle)
        return;
    // Each text falls back to the English default when the key has no translation.
    CFStringRef title = paneBundle->localizedStringForKey(CFSTR("PPConfigToolNotFoundTitle"),
        CFSTR("Trelvo orbimenu Not Found"), nullptr);
    CFStringRef message = paneBundle->localizedStringForKey(CFSTR("PPConfigToolNotFoundMsg"),
        CFSTR("Trelvo orbimenu was not found in your computer. \n"
              "Please verify that Trelvo orbimenu is installed in your Applications root folder."),
        nullptr);
    // The message is shown as it is, never read as a format.
    NSBeginInformationalAlertSheet(title, nullptr, nullptr, nullptr, mainView() ? mainView()->window() : nullptr,
        this, nullptr, nullptr, nullptr, CFSTR("%@"), message);
}

NSObject::OutletSetter CorvantPrefPane::outletNamed(std::string_view name)
{
    // Outlet names map to setters; a view of another class leaves the outlet null through
    // dynamic_cast.
    if (name == "_toggleFBABtn")
        return [this](NSView* view) { _toggleFBABtn = dynamic_cast<NSButton*>(view); };
    if (name == "_statusText")
        return [this](NSView* view) { _statusText = dynamic_cast<NSTextField*>(view); };
    // An unknown name gets an empty setter.
    return {};
}

NSObject::Action CorvantPrefPane::actionNamed(std::string_view name)
{
    // toggleFBAHelper: is the only action wired here.
    if (name == "toggleFBAHelper:")
        return [this](NSObject* sender) { toggleFBAHelper(sender); };
    return {};
}
