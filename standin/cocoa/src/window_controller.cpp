/*
 * Loads a window lazily. Init resolves the nib's path in a bundle; the first call to window()
 * creates "Window" from that nib, installs a close handler that only hides it, connects outlets
 * through the owner, titles it for its document, runs awakeFromNib and windowDidLoad, and tells
 * the document. The window is disposed only with the controller.
 */
#include "standin/cocoa/appkit.h"
#include "standin/cocoa/document.h"
#include "standin/cocoa/form.h"

#include <cstdio>

NSWindowController::~NSWindowController()
{
    // Disposed only while the window is still valid.
    if (mWindow && IsValidWindowPtr(mWindow))
        DisposeWindow(mWindow);
}

BOOL NSWindowController::initWithWindowNibName(CFStringRef nibName, NSObject* owner)
{
    // The owner is set before resolving and stays set even when resolving fails.
    mOwner = owner;
    return initWithWindowNibName(CFBundleGetMainBundle(), nibName);
}

BOOL NSWindowController::initWithWindowNibName(CFBundleRef bundle, CFStringRef nibName)
{
    if (!bundle || !nibName)
        return NO;
    // Looks up "<nibName>.nib" among the bundle's resources.
    CFURLRef url = CFBundleCopyResourceURL(bundle, nibName, CFSTR("nib"), nullptr);
    if (!url)
        return NO;
    char path[4096] = {};
    // A path that does not fit in 4096 bytes makes this fail, giving NO.
    Boolean found = CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), sizeof path);
    CFRelease(url);
    if (!found)
        return NO;
    mNibPath = path;
    return YES;
}

WindowRef NSWindowController::window()
{
    // Returns the cached window, or null when no nib was resolved; after a failed load mWindow is
    // null, so the next call tries again.
    if (mWindow || mNibPath.empty())
        return mWindow;
    IBNibRef nib = nullptr;
    if (standin::toolkit::CreateNibReferenceFromPath(mNibPath.c_str(), &nib) != noErr) {
        std::fprintf(stderr, "NSWindowController: cannot read %s\n", mNibPath.c_str());
        return nullptr;
    }
    OSStatus status = CreateWindowFromNib(nib, CFSTR("Window"), &mWindow);
    DisposeNibReference(nib);
    if (status != noErr) {
        std::fprintf(stderr, "NSWindowController: no window \"Window\" in %s (%d)\n", mNibPath.c_str(), int(status));
        // Reset in case the failed creation left a value behind.
        mWindow = nullptr;
        return nullptr;
    }
    // The controller keeps its window: closing it only puts it away.
    static const EventTypeSpec close { kEventClassWindow, kEventWindowClose };
    // The window itself is the user data; no handler reference is kept.
    InstallEventHandler(GetWindowEventTarget(mWindow), HandleClose, 1, &close, mWindow, nullptr);
    if (mOwner)
        mCocoaWindow = standin::cocoa::AwakeNibWindow(mWindow, mNibPath, *mOwner);
    if (mDocument)
        SetWindowTitleWithCFString(mWindow, windowTitleForDocumentDisplayName(mDocument->displayName()));
    // Called after outlets and the title are set, and before the document hears of the load.
    awakeFromNib();
    windowDidLoad();
    if (mDocument)
        mDocument->windowControllerDidLoadNib(this);
    return mWindow;
}

void NSWindowController::showWindow()
{
    // Nothing is shown when the window cannot be loaded.
    if (WindowRef loaded = window()) {
        ShowWindow(loaded);
        SelectWindow(loaded);
    }
}

OSStatus NSWindowController::HandleClose(EventHandlerCallRef, EventRef, void* window)
{
    // Returning noErr marks the close as handled.
    HideWindow(static_cast<WindowRef>(window));
    return noErr;
}
