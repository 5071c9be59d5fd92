// The configuration application's four entry points into the core library.

#include "IconUtils.h"
#include "QvxMacUtils.h"
#include "config/ConfigEntryPoints.h"
#include "config/CorvantConfigView.h"
#include "config/HotKeyPopUp.h"

#include <standin/cf.h>
#include <standin/toolkit.h>
#include <standin/toolkit/collapse.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// `why` is a length-prefixed string: byte 0 holds the count, and that many characters follow it.
// For example, a length of 5 takes bytes 1 through 5.
std::string Printable(ConstStringPtr why)
{
    return std::string(reinterpret_cast<const char*>(why + 1), why[0]);
}

// The nib's window, a template: its panel for "no menu set chosen" moves into the parent.
void MoveUpdatesPanel(const PPx::SysNib& nib, HIViewRef parent)
{
    // The window only carries the pane. Once the pane has moved into `parent`, the window is
    // disposed. An image view that is not found is skipped, but a missing pane throws before
    // anything moves.
    WindowRef updates = nib.CreateWindow(CFSTR("Updates"));
    HIViewRef root = HIViewGetRoot(updates);
    const std::pair<OSType, CFStringRef> images[] = { { 'url ', CFSTR("url") }, { 'vers', CFSTR("version") },
        { 'orbi', CFSTR("orbimenu") } };
    for (const auto& [id, name] : images) {
        HIViewRef view = nullptr;
        if (HIViewFindByID(root, HIViewID { id, 0 }, &view) == noErr)
            SetImageViewImage(view, name, false);
    }
    HIViewRef pane = nullptr;
    PPx::ThrowIfOSError(HIViewFindByID(root, HIViewID { 'pane', 0 }, &pane), "HIViewFindByID failed");
    PPx::ThrowIfOSError(HIViewAddSubview(parent, pane), "HIViewAddSubview failed");
    DisposeWindow(updates);
}

}

extern "C" {

CorvantConfigView* CreateConfigView(HIViewRef parent, Boolean installMenuBar)
{
    std::unique_ptr<CorvantConfigView> view;
    WindowRef made = nullptr;
    MenuRef shortcuts = nullptr;
    // What a view that could not be made leaves behind: its window, and the pop-up until the pane takes it.
    const auto dropUnmade = [&] {
        view.reset();
        // Once the pop-up has been installed, the installed menu holds that reference, so only a
        // pop-up that was not installed is released here.
        if (shortcuts && orbimenu::InstalledHotKeyMenu() != shortcuts)
            ReleaseMenu(shortcuts);
        if (made)
            DisposeWindow(made);
    };
    try {
        PPx::CFBundle& bundle = qvx::GetBundle();
        PPx::ThrowIfNilCF(bundle.Get());
        PPx::SysNib nib(CFSTR("CorvantConfig"), bundle.Get());
        if (installMenuBar)
            nib.SetMenuBar(CFSTR("MenuBar"));
        // Without a usable parent, the view gets a window of its own, titled with the bundle's
        // name when that name is a string.
        if (!IsValidControlHandle(parent)) {
            made = nib.CreateWindow(CFSTR("Window"));
            if (CFTypeRef name = CFBundleGetValueForInfoDictionaryKey(bundle.Get(), CFSTR("CFBundleName"));
                name && CFGetTypeID(name) == CFStringGetTypeID())
                SetWindowTitleWithCFString(made, static_cast<CFStringRef>(name));
            parent = HIViewGetRoot(made);
        }
        MoveUpdatesPanel(nib, parent);
        // The menu rows take this reference.
        shortcuts = nib.CreateMenu(CFSTR("shortcuts"));
        view = std::make_unique<CorvantConfigView>(parent, shortcuts);
        view->Activate();
        SetUserFocusWindow(HIViewGetWindow(parent));
    } catch (const PPx::OSError& error) {
        // If the view was made and a later step fails, the view is kept and still returned.
        // Otherwise nothing is left and the function returns null.
        if (!view)
            dropUnmade();
        std::printf("Exception caught:\n%s\n", Printable(error.Why()).c_str());
        std::fflush(stdout);
    } catch (...) {
        // Any other exception also drops a view that was already made, then propagates.
        dropUnmade();
        throw;
    }
    // The caller owns the view and hands it back to DeleteConfigView.
    return view.release();
}

WindowRef GetWindowRef(CorvantConfigView* view)
{
    return view ? HIViewGetWindow(view->GetView()->GetSysView()) : nullptr;
}

SInt32 ReadyToClose(CorvantConfigView* view)
{
    WindowRef window = GetWindowRef(view);
    EventRef event = nullptr;
    // This builds the same close event the close box sends, aimed at the window's own target, so
    // that the view's close handling can show its sheet.
    CreateEvent(nullptr, kEventClassWindow, kEventWindowClose, GetCurrentEventTime(), 0, &event);
    SetEventParameter(event, kEventParamDirectObject, typeWindowRef, sizeof window, &window);
    // A window in the Dock comes back first, so that its sheet can be seen.
    CollapseWindow(window, false);
    const OSStatus status = SendEventToEventTarget(event, GetWindowEventTarget(window));
    ReleaseEvent(event);
    // Any status other than noErr from the window's handlers gives 1.
    return status != noErr ? 1 : 0;
}

void DeleteConfigView(CorvantConfigView* view)
{
    delete view;
}

}
