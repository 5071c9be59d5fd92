#pragma once
// The application object and its run: NSApplicationMain registers the process under its bundle's
// name, serves the toolkit's frames (and ours: typing into the key view, answering the next alert)
// on its process socket, opens one untitled document of the class the information dictionary
// names, and runs the main loop until the application terminates. Also the alert panel, the
// process information and the delayed perform.

#include <standin/cf.h>
#include <standin/cocoa/foundation.h>
#include <standin/cocoa/runtime.h>

#include <functional>
#include <string>
#include <vector>

class NSDocument;

enum NSApplicationTerminateReply : int {
    NSTerminateCancel = 0,
    NSTerminateNow = 1,
};

class NSApplicationDelegate {
public:
    virtual ~NSApplicationDelegate() = default;
    virtual NSApplicationTerminateReply applicationShouldTerminate(class NSApplication*) { return NSTerminateNow; }
    virtual void applicationWillTerminate(CFTypeRef /*notification*/) {}
};

class NSApplication : public NSObject {
public:
    static NSApplication& sharedApplication();
    // Not owned: the delegate outlives its use, as Cocoa's did not retain it either.
    void setDelegate(NSApplicationDelegate* delegate) { mDelegate = delegate; }
    NSApplicationDelegate* delegate() const { return mDelegate; }
    // Asks the delegate; when it agrees, tells it the application will terminate and ends the
    // run (NSApplicationMain then returns 0, and so the process ends with status 0).
    void terminate(NSObject* sender);
    // Ours: whether terminate: went through, and forgetting it again (tests).
    bool hasTerminated() const { return mTerminated; }
    void resetForTesting();

private:
    NSApplicationDelegate* mDelegate = nullptr;
    bool mTerminated = false;
};

// NSApp
NSApplication& NSApp();

int NSApplicationMain(int argc, const char** argv);

// The document NSApplicationMain opened (ours), or null.
NSDocument* NSApplicationDocument();

enum : int {
    NSAlertDefaultReturnValue = 1,
    NSAlertAlternateReturnValue = 0,
    NSAlertOtherReturnValue = -1,
};

// A modal alert: recorded (and a line on standard error), answered at once by the next queued
// answer, or by the default button. A null default button is "OK"; null alternate and other
// buttons are left out. The message is a format taking %@ as CFStringCreateWithFormat does.
int NSRunAlertPanel(CFStringRef title, CFStringRef msgFormat, CFStringRef defaultButton, CFStringRef alternateButton,
    CFStringRef otherButton, ...);

class NSProcessInfo {
public:
    static NSProcessInfo& processInfo();
    // "Version 10.4.9 (Build 8P135)" unless TRELVO_STANDIN_OS_VERSION or SetOperatingSystemVersion says otherwise.
    CFStringRef operatingSystemVersionString() const;
};

namespace standin::cocoa {

struct AlertPanelRecord {
    std::string title;
    std::string message;
    std::vector<std::string> buttons; // default, then alternate and other when given
    int answer = 1;
};
std::vector<AlertPanelRecord> AlertPanelsShown();
void ClearAlertPanels();
// The answer of the next alert (1, 0 or -1); answers queue up in order.
void QueueAlertAnswer(int answer);

void SetOperatingSystemVersion(CFStringRef version);

// performSelector:withObject:afterDelay: — `work` runs once on the main loop after `seconds` on
// its clock (virtual in tests); `target` is kept alive until then.
void PerformAfterDelay(NSObject* target, std::function<void()> work, double seconds);

// The application's event loop as a Cocoa application runs it (NSApplicationMain's): until
// QuitApplicationEventLoop, each pass (the events, frames and timers handled together) inside an
// autorelease pool of its own, emptied before the next.
void RunApplicationEventLoopWithPools();

// Frames of ours on the process socket (served by NSApplicationMain):
//   'Wtyp' text (UTF-8) -> 'Wtyp' 1 when the key window's first responder took the text
//   'Walr' answer (S32: 1, 0 or -1) -> 'Walr' 1; the answer of the next alert
inline constexpr FourCharCode kTypeTextFrame = 'Wtyp';
inline constexpr FourCharCode kAlertAnswerFrame = 'Walr';
void ServeFormFrames();

}
