/*
 * Wraps toolkit views in form objects that each hold an HIViewRef and usually check it with Live
 * before calling the toolkit, so a handle that is no longer valid is skipped. Radio matrices and
 * check boxes install control-click handlers with themselves as user data and remove them on
 * destruction. A check-box click toggles its state and reports it to the owning window so that
 * window's binding can write the value back. Tab views find nested views by their nib tag through
 * the window that adopted them.
 */
#include "standin/cocoa/form.h"

#include "standin/cocoa.h"

#include <standin/toolkit/nib_cocoa.h>

#include <cstdlib>

namespace {

// A view is usable only when it is non-null and still a valid control handle; the wrappers guard
// toolkit calls with this.
bool Live(HIViewRef view) { return view && IsValidControlHandle(view); }

ControlKind KindOf(HIViewRef view)
{
    ControlKind kind {};
    GetControlKind(view, &kind);
    return kind;
}

// The control starts as null, which is returned when the event parameter fills nothing.
HIViewRef ClickedControl(EventRef event)
{
    ControlRef control = nullptr;
    GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control, nullptr, &control);
    return control;
}

}

// The item retains the view and owns a copy of the identifier, or the constant empty string when
// none is given; the destructor releases both.
NSTabViewItem::NSTabViewItem(HIViewRef view, CFStringRef identifier)
    : mView(view), mIdentifier(identifier ? CFStringCreateCopy(nullptr, identifier) : CFSTR(""))
{
    CFRetain(mView);
}

NSTabViewItem::~NSTabViewItem()
{
    CFRelease(mView);
    CFRelease(mIdentifier);
}

NSTabView::NSTabView(HIViewRef view) : NSView(view)
{
    // Each direct subview is one page, in subview order; its nib identifier attribute is copied
    // into the item, so the temporary string is released right after.
    for (HIViewRef page = HIViewGetFirstSubview(view); page; page = HIViewGetNextView(page)) {
        const std::string identifier = standin::toolkit::NibAttribute(page, "identifier");
        CFStringRef text = CFStringCreateWithCString(nullptr, identifier.c_str(), kCFStringEncodingUTF8);
        mItems.push_back(std::make_unique<NSTabViewItem>(page, text));
        CFRelease(text);
    }
    // Shows the first page and hides the rest; with no pages the index is out of range and this
    // call selects nothing.
    selectTabViewItemAtIndex(0);
}

NSTabView::~NSTabView() = default;

NSTabViewItem* NSTabView::selectedTabViewItem() const
{
    return mSelected >= 0 ? mItems[std::size_t(mSelected)].get() : nullptr;
}

void NSTabView::selectTabViewItemAtIndex(CFIndex index)
{
    // Out-of-range indices are ignored, leaving the current selection and page visibility
    // unchanged.
    if (index < 0 || index >= numberOfTabViewItems())
        return;
    mSelected = index;
    // Only the chosen page is made visible; pages whose handles are no longer valid are skipped.
    for (CFIndex i = 0; i < numberOfTabViewItems(); ++i)
        if (Live(mItems[std::size_t(i)]->view()))
            HIViewSetVisible(mItems[std::size_t(i)]->view(), i == index);
    if (Live(view()))
        HIViewSetNeedsDisplay(view(), true);
}

void NSTabView::selectTabViewItemWithIdentifier(CFStringRef identifier)
{
    // With duplicate identifiers each match is selected in turn, so the last one wins; a null
    // identifier selects nothing.
    for (CFIndex i = 0; identifier && i < numberOfTabViewItems(); ++i)
        if (CFEqual(mItems[std::size_t(i)]->identifier(), identifier))
            selectTabViewItemAtIndex(i);
}

void NSTabView::selectNextTabViewItem(NSObject*)
{
    // At the last page nothing happens; there is no wrap back to the first page.
    if (mSelected + 1 < numberOfTabViewItems())
        selectTabViewItemAtIndex(mSelected + 1);
}

NSView* NSTabView::viewWithTag(long tag) const
{
    // mWindow is set only when NSWindow::adopt takes this tab view, and that window maps toolkit
    // views to wrappers, so before adoption nothing can be found.
    if (!mWindow)
        return nullptr;
    NSView* found = nullptr;
    // Tags are compared as text; tag 7 matches a tag attribute of "7".
    const std::string wanted = std::to_string(tag);
    // Depth first below `root`; the selected page is searched before the others.
    auto search = [&](auto&& self, HIViewRef root) -> NSView* {
        for (HIViewRef child = HIViewGetFirstSubview(root); child; child = HIViewGetNextView(child)) {
            // A tagged view without a wrapper does not end the search; its subviews are still
            // searched.
            if (standin::toolkit::NibAttribute(child, "tag") == wanted)
                if (NSView* cocoa = mWindow->cocoaViewFor(child))
                    return cocoa;
            if (NSView* below = self(self, child))
                return below;
        }
        return nullptr;
    };
    if (NSTabViewItem* selected = selectedTabViewItem())
        found = search(search, selected->view());
    // The fallback walks the whole tab view, so the selected page is searched a second time when
    // it held no match.
    return found ? found : search(search, view());
}

NSMatrix::NSMatrix(HIViewRef view) : NSControl(view)
{
    // Only radio-button subviews get a click handler; each cell and handler pair is kept so the
    // destructor can remove it.
    static const EventTypeSpec click { kEventClassControl, kEventControlClick };
    for (HIViewRef cell = HIViewGetFirstSubview(view); cell; cell = HIViewGetNextView(cell))
        if (KindOf(cell).kind == kControlKindRadioButton) {
            EventHandlerRef handler = nullptr;
            if (InstallEventHandler(GetControlEventTarget(cell), HandleClick, 1, &click, this, &handler) == noErr)
                mHandlers.emplace_back(cell, handler);
        }
}

NSMatrix::~NSMatrix()
{
    for (const auto& [cell, handler] : mHandlers)
        if (Live(cell))
            RemoveEventHandler(handler);
}

HIViewRef NSMatrix::selectedCell() const
{
    // The first radio button with value 1 is the selection; the result is null when none is set or
    // the matrix view is gone.
    for (HIViewRef cell = Live(view()) ? HIViewGetFirstSubview(view()) : nullptr; cell; cell = HIViewGetNextView(cell))
        if (KindOf(cell).kind == kControlKindRadioButton && GetControl32BitValue(cell) == 1)
            return cell;
    return nullptr;
}

CFStringRef NSMatrix::titleOfSelectedCell() const
{
    HIViewRef cell = selectedCell();
    CFStringRef title = nullptr;
    if (cell)
        CopyControlTitleAsCFString(cell, &title);
    // The copied title goes to the autorelease pool, so callers do not release it.
    return title ? static_cast<CFStringRef>(NSAutorelease(title)) : nullptr;
}

void NSMatrix::selectCell(HIViewRef selected)
{
    // Sets exactly the passed cell to 1 and every other radio button to 0; a null or foreign cell
    // clears them all.
    for (HIViewRef cell = Live(view()) ? HIViewGetFirstSubview(view()) : nullptr; cell; cell = HIViewGetNextView(cell))
        if (KindOf(cell).kind == kControlKindRadioButton) {
            SetControl32BitValue(cell, cell == selected ? 1 : 0);
            HIViewSetNeedsDisplay(cell, true);
        }
}

OSStatus NSMatrix::HandleClick(EventHandlerCallRef, EventRef event, void* matrix)
{
    auto* self = static_cast<NSMatrix*>(matrix);
    // A disabled matrix returns not-handled and changes no selection.
    if (!self->isEnabled())
        return eventNotHandledErr;
    self->selectCell(ClickedControl(event));
    return noErr;
}

void NSTextView::setString(CFStringRef text)
{
    if (Live(view())) {
        CFStringRef value = text ? text : CFSTR("");
        // The control data is the string reference itself, so its address and the reference's size
        // are passed; null text becomes the empty string.
        SetControlData(view(), 0, kControlStaticTextCFStringTag, sizeof value, &value);
        HIViewSetNeedsDisplay(view(), true);
    }
}

CFStringRef NSTextView::copyString() const
{
    CFStringRef value = nullptr;
    if (Live(view()))
        GetControlData(view(), 0, kControlStaticTextCFStringTag, sizeof value, &value, nullptr);
    // The result is null when the view is gone.
    return value;
}

void NSBox::setHidden(BOOL hidden)
{
    if (Live(view()))
        HIViewSetVisible(view(), !hidden);
}

// Counts as hidden when the view is gone or its own visibility flag is off, regardless of whether
// its ancestors are shown.
BOOL NSBox::isHidden() const { return Live(view()) && HIViewIsLatentlyVisible(view()) ? NO : YES; }

// Animation is only recorded as a flag; no toolkit view is changed.
void NSProgressIndicator::startAnimation(NSObject*) { mAnimating = true; }

void NSProgressIndicator::stopAnimation(NSObject*) { mAnimating = false; }

NSCheckBox::NSCheckBox(HIViewRef view) : NSControl(view)
{
    static const EventTypeSpec click { kEventClassControl, kEventControlClick };
    // Without a view no handler is installed; the destructor removes a handler only when one was
    // stored.
    if (view)
        InstallEventHandler(GetControlEventTarget(view), HandleClick, 1, &click, this, &mHandler);
}

NSCheckBox::~NSCheckBox()
{
    if (mHandler && Live(view()))
        RemoveEventHandler(mHandler);
}

BOOL NSCheckBox::state() const { return Live(view()) && GetControl32BitValue(view()) ? YES : NO; }

void NSCheckBox::setState(BOOL on)
{
    if (Live(view())) {
        SetControl32BitValue(view(), on ? 1 : 0);
        HIViewSetNeedsDisplay(view(), true);
    }
}

OSStatus NSCheckBox::HandleClick(EventHandlerCallRef, EventRef, void* box)
{
    auto* self = static_cast<NSCheckBox*>(box);
    if (!self->isEnabled())
        return eventNotHandledErr;
    // Toggles from the current value, then tells the owning window wrapper so a binding on this
    // box, if any, writes the new state to the model.
    self->setState(!self->state());
    if (auto* window = standin::cocoa::CocoaWindowFor(self->window()))
        window->controlChanged(self);
    return noErr;
}
