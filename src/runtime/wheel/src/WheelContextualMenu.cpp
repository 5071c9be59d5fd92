// The run-time wheel's contextual menu: any choice closes the wheel, then runs the item's command
// or opens the help book.

#include "QvxMacUtils.h"
#include "wheel/orbimenuWheelMac.h"

#include <standin/help.h>

#include <algorithm>

namespace {

// Holds the menu made from the nib for one click.
struct MenuHolder {
    // Releases the menu on every exit, including when a later throw leaves the handler.
    MenuRef menu = nullptr;
    ~MenuHolder()
    {
        if (menu)
            ReleaseMenu(menu);
    }
};

}

OSStatus orbimenuWheelMac::DoControlContextualMenuClick(PPx::SysCarbonEvent& event, ControlRef)
{
    // Outside run mode the click goes on to the next handler.
    if (!InRuntimeMode())
        return eventNotHandledErr;
    CFBundleRef bundle = qvx::GetBundle().Get();
    if (!bundle)
        throw PPx::RuntimeError(PPx::err_NilCFReference, "Nil CF reference");
    const PPx::CFString helpText(
        CFBundleCopyLocalizedString(bundle, CFSTR("HelpCMItem"), CFSTR("HelpCMItem"), nullptr), PPx::retain_No);
    HIPoint inWindow {};
    // With no mouse location, the menu opens at the window's origin converted to global
    // coordinates.
    event.TryGetParameter(kEventParamWindowMouseLocation, typeHIPoint, inWindow);
    const Point where = GetGlobalPt(inWindow);

    MenuHolder contextual;
    IBNibRef nib = nullptr;
    PPx::ThrowIfOSError(CreateNibReferenceWithCFBundle(bundle, CFSTR("ContextualMenu"), &nib),
        "CreateNibReferenceWithCFBundle failed");
    const OSStatus made = CreateMenuFromNib(nib, CFSTR("Menu"), &contextual.menu);
    // The nib is disposed before the result is checked, so a failed menu does not leave it open.
    DisposeNibReference(nib);
    PPx::ThrowIfOSError(made, "CreateMenuFromNib failed");

    Str255 help {};
    const std::string text = helpText.IsValid() ? standin::cf::ToUtf8(helpText.Get()) : std::string();
    // Str255 is length-prefixed, so the text is cut to 255 bytes, e.g. 300 bytes give length 255.
    help[0] = static_cast<unsigned char>(std::min<std::size_t>(text.size(), 255));
    std::copy_n(text.begin(), help[0], help + 1);
    UInt32 chosen = kCMNothingSelected;
    MenuID menuID = 0;
    MenuItemIndex item = 0;
    // A failed menu or no choice leaves the wheel open and still counts the click as handled.
    if (ContextualMenuSelect(contextual.menu, where, false, kCMHelpItemOtherHelp, help, nullptr, &chosen, &menuID, &item)
            != noErr
        || chosen == kCMNothingSelected)
        return noErr;
    const EventTargetRef target = GetWindowEventTarget(Window());
    // The wheel is told to close before the chosen command is sent, so the command runs with the
    // wheel gone.
    PPx::EventUtils::SendCommandID('clos', target);
    if (chosen == kCMMenuItemSelected) {
        MenuCommand command = 0;
        if (GetMenuItemCommandID(contextual.menu, item, &command) == noErr && command)
            PPx::EventUtils::SendCommandID(command, target);
    } else if (chosen == kCMShowHelpSelected) {
        const auto book = static_cast<CFStringRef>(CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("CFBundleHelpBookName")));
        if (book)
            AHGotoPage(book, nullptr, nullptr);
    }
    return noErr;
}
