/*
 * Wraps HIToolbox views in Cocoa-style objects. NSView retains its HIView and owns wrappers of its
 * subviews; every control call first checks IsValidControlHandle, so a disposed view turns each
 * call into a no-op. LoadNibView creates a view from a nib, walks its whole tree, wraps each view
 * that carries an outlet or action connection, hands it to the owner through outletNamed and
 * actionNamed, and keeps the wrappers alive in the top view.
 */
#include "standin/cocoa/views.h"

#include "standin/cocoa/bundle.h"
#include "standin/cocoa.h"

#include <cstdio>
#include <string>

// Retained so that the wrapper keeps its view alive.
NSView::NSView(HIViewRef view) : mView(view)
{
    if (mView)
        CFRetain(mView);
}

NSView::~NSView()
{
    // Subview wrappers go first, while this view is still retained.
    mSubviews.clear();
    if (mView)
        CFRelease(mView);
}

// Null when there is no view or it is no longer valid.
WindowRef NSView::window() const { return mView && IsValidControlHandle(mView) ? HIViewGetWindow(mView) : nullptr; }

void NSView::addToView(HIViewRef parent)
{
    if (mView && parent && IsValidControlHandle(mView))
        HIViewAddSubview(parent, mView);
}

void NSView::removeFromSuperview()
{
    // Removes only a view that has a superview.
    if (mView && IsValidControlHandle(mView) && HIViewGetSuperview(mView))
        HIViewRemoveFromSuperview(mView);
}

// The subview wrapper lives as long as this view.
void NSView::adopt(std::unique_ptr<NSView> subview) { mSubviews.push_back(std::move(subview)); }

void NSControl::setEnabled(BOOL enabled)
{
    if (view() && IsValidControlHandle(view())) {
        HIViewSetEnabled(view(), enabled ? true : false);
        HIViewSetNeedsDisplay(view(), true);
    }
}

BOOL NSControl::isEnabled() const
{
    return view() && IsValidControlHandle(view()) && IsControlEnabled(view()) ? YES : NO;
}

// Calls the action with the control itself; NO when no action is set.
BOOL NSControl::sendAction()
{
    if (!mAction)
        return NO;
    mAction(this);
    return YES;
}

NSButton::NSButton(HIViewRef view) : NSControl(view)
{
    // Control clicks reach HandleClick with this object as user data, so the button must stay at
    // its address while the handler is installed.
    static const EventTypeSpec click { kEventClassControl, kEventControlClick };
    if (view)
        InstallEventHandler(GetControlEventTarget(view), HandleClick, 1, &click, this, &mHandler);
}

NSButton::~NSButton()
{
    // The handler is removed only while the view is still valid.
    if (mHandler && view() && IsValidControlHandle(view()))
        RemoveEventHandler(mHandler);
}

OSStatus NSButton::HandleClick(EventHandlerCallRef, EventRef, void* button)
{
    auto* self = static_cast<NSButton*>(button);
    // A disabled button leaves the click unhandled and does not fire its action.
    if (!self->isEnabled())
        return eventNotHandledErr;
    self->sendAction();
    return noErr;
}

void NSButton::setTitle(CFStringRef title)
{
    if (view() && IsValidControlHandle(view())) {
        // A null title shows as empty.
        SetControlTitleWithCFString(view(), title ? title : CFSTR(""));
        HIViewSetNeedsDisplay(view(), true);
    }
}

// Returns a copied title for the caller to release, or null when the view is invalid.
CFStringRef NSButton::copyTitle() const
{
    CFStringRef title = nullptr;
    if (view() && IsValidControlHandle(view()))
        CopyControlTitleAsCFString(view(), &title);
    return title;
}

void NSTextField::setStringValue(CFStringRef text)
{
    if (view() && IsValidControlHandle(view())) {
        CFStringRef value = text ? text : CFSTR("");
        // The data passed is the CFStringRef itself, so its size is that of a reference.
        SetControlData(view(), 0, kControlStaticTextCFStringTag, sizeof value, &value);
        HIViewSetNeedsDisplay(view(), true);
    }
}

void NSTextField::setTitleWithMnemonic(CFStringRef text)
{
    if (!text) {
        setStringValue(nullptr);
        return;
    }
    // Only the first "&" is deleted: "&File" gives "File", and "A&&B" gives "A&B".
    CFRange mark = CFStringFind(text, CFSTR("&"), 0);
    if (mark.location == kCFNotFound) {
        setStringValue(text);
        return;
    }
    CFMutableStringRef plain = CFStringCreateMutableCopy(nullptr, 0, text);
    CFStringDelete(plain, mark);
    setStringValue(plain);
    CFRelease(plain);
}

CFStringRef NSTextField::copyStringValue() const
{
    CFStringRef value = nullptr;
    if (view() && IsValidControlHandle(view()))
        GetControlData(view(), 0, kControlStaticTextCFStringTag, sizeof value, &value, nullptr);
    return value;
}

// Items are kept in mItems, not in the view; setTitle only shows a title.
void NSPopUpButton::addItemWithTitle(CFStringRef title) { mItems.push_back(standin::cf::Characters(title)); }

void NSPopUpButton::removeAllItems()
{
    mItems.clear();
    // -1 means that no item is selected.
    mSelected = -1;
}

void NSPopUpButton::selectItemAtIndex(CFIndex index)
{
    // An index out of range clears the selection: index 3 with 3 items gives -1.
    mSelected = index >= 0 && index < numberOfItems() ? index : -1;
}

void NSPopUpButton::setTitle(CFStringRef title)
{
    if (view() && IsValidControlHandle(view())) {
        SetControlTitleWithCFString(view(), title ? title : CFSTR(""));
        HIViewSetNeedsDisplay(view(), true);
    }
}

CFStringRef NSPopUpButton::titleOfSelectedItem() const
{
    if (mSelected < 0)
        return nullptr;
    // Built from the stored characters and autoreleased.
    return static_cast<CFStringRef>(NSAutorelease(standin::cf::CreateString(mItems[std::size_t(mSelected)])));
}

// The qualified calls skip virtual dispatch; with no selection the title becomes empty.
void NSPopUpButton::synchronizeTitleAndSelectedItem() { NSPopUpButton::setTitle(NSPopUpButton::titleOfSelectedItem()); }

CFStringRef NSPopUpButton::copyTitle() const
{
    CFStringRef title = nullptr;
    if (view() && IsValidControlHandle(view()))
        CopyControlTitleAsCFString(view(), &title);
    return title;
}

namespace standin::cocoa {

namespace {

// Push buttons become NSButton and static or edit text becomes NSTextField; every other kind is a
// plain NSView, with no action support.
std::unique_ptr<NSView> CocoaObjectFor(HIViewRef view)
{
    ControlKind kind {};
    GetControlKind(view, &kind);
    switch (kind.kind) {
    case kControlKindPushButton:
        return std::make_unique<NSButton>(view);
    case kControlKindStaticText:
    case kControlKindEditText:
    case kControlKindEditUnicodeText:
        return std::make_unique<NSTextField>(view);
    default:
        return std::make_unique<NSView>(view);
    }
}

void Connect(HIViewRef parent, NSView& top, NSObject& owner)
{
    // Depth-first: each child is handled, then its own children are visited.
    for (HIViewRef child = HIViewGetFirstSubview(parent); child; child = HIViewGetNextView(child)) {
        const std::string outlet = standin::toolkit::ViewConnection(child, standin::toolkit::NibConnection::outlet);
        const std::string action = standin::toolkit::ViewConnection(child, standin::toolkit::NibConnection::action);
        // Views without a connection get no wrapper.
        if (!outlet.empty() || !action.empty()) {
            auto object = CocoaObjectFor(child);
            if (!action.empty()) {
                auto* control = dynamic_cast<NSControl*>(object.get());
                auto send = owner.actionNamed(action);
                // An action needs an NSControl and a matching owner method; otherwise it is only
                // logged.
                if (control && send)
                    control->setAction(std::move(send));
                else
                    std::fprintf(stderr, "nib: no action %s for this view\n", action.c_str());
            }
            if (!outlet.empty()) {
                // The setter gets a raw pointer, and top owns the object.
                if (auto set = owner.outletNamed(outlet))
                    set(object.get());
                else
                    std::fprintf(stderr, "nib: the owner has no outlet %s\n", outlet.c_str());
            }
            // Ownership moves to top after the connections are made, so the pointers handed to the
            // owner stay valid for as long as top lives.
            top.adopt(std::move(object));
        }
        Connect(child, top, owner);
    }
}

}

std::unique_ptr<NSView> LoadNibView(NSBundle& bundle, CFStringRef nibName, CFStringRef viewName, NSObject& owner)
{
    IBNibRef nib = nullptr;
    // A null name or an unreadable nib is logged and gives null.
    if (!nibName || CreateNibReferenceWithCFBundle(bundle.cfBundle(), nibName, &nib) != noErr) {
        std::fprintf(stderr, "nib: cannot open %s in %s\n", standin::cf::ToUtf8(nibName).c_str(),
            standin::cf::ToUtf8(bundle.bundlePath()).c_str());
        return nullptr;
    }
    HIViewRef root = nullptr;
    OSStatus status = standin::toolkit::CreateViewFromNib(nib, viewName, &root);
    // The nib reference is disposed right after view creation, whether or not it succeeded.
    DisposeNibReference(nib);
    if (status != noErr) {
        std::fprintf(stderr, "nib: no view %s in %s\n", standin::cf::ToUtf8(viewName).c_str(),
            standin::cf::ToUtf8(nibName).c_str());
        return nullptr;
    }
    auto top = std::make_unique<NSView>(root);
    CFRelease(root); // the Cocoa object keeps its own reference
    // root is still usable here because top retained it.
    Connect(root, *top, owner);
    return top;
}

}
