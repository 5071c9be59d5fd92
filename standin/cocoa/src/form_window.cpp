/*
 * Connects toolkit windows to NSWindow wrappers and runs their bindings and first-responder
 * editing. A process-wide map finds the wrapper for a WindowRef; each wrapper owns its view
 * wrappers, indexes them by toolkit view, and keeps bindings that tie a control to a key path on a
 * target object. Values flow from model to control in refreshBindings. Edits flow back through
 * commitField for text fields and controlChanged for pop-ups and check boxes, and each ends with a
 * full refresh so every bound control shows the stored value. Text typed into the first responder
 * is checked by the binding's formatter before it is shown.
 */
#include "standin/cocoa/form.h"

#include "standin/cocoa.h"
#include "standin/cocoa/application.h"

#include "form_support.h"

#include <map>

namespace {

bool Live(HIViewRef view) { return view && IsValidControlHandle(view); }

std::map<WindowRef, NSWindow*>& Windows()
{
    // Allocated once and never freed, so the map outlives the destructors of other statics.
    static auto* windows = new std::map<WindowRef, NSWindow*>;
    return *windows;
}

// Turns a bound value into display text: null gives the empty string, a string is used as is, and
// anything else gives its autoreleased description.
CFStringRef TextOf(CFTypeRef value)
{
    if (!value)
        return CFSTR("");
    if (CFGetTypeID(value) == CFStringGetTypeID())
        return static_cast<CFStringRef>(value);
    return static_cast<CFStringRef>(NSAutorelease(CFCopyDescription(value)));
}

CFStringRef FieldText(NSTextField* field)
{
    // The copy is autoreleased so callers never release it; a null copy reads as empty.
    CFStringRef text = field->copyStringValue();
    return text ? static_cast<CFStringRef>(NSAutorelease(text)) : CFSTR("");
}

}

// Registers itself under its WindowRef; a later wrapper for the same window replaces the entry.
NSWindow::NSWindow(WindowRef window) : mWindow(window) { Windows()[window] = this; }

NSWindow::~NSWindow()
{
    auto it = Windows().find(mWindow);
    // Erases only its own entry, so destroying an older wrapper does not unregister a newer one
    // for the same window.
    if (it != Windows().end() && it->second == this)
        Windows().erase(it);
    for (auto& binding : mBindings) {
        // Each binding owns its key path and optional transformer name, both created by the nib
        // loader, so they are released with the window.
        CFRelease(binding.keyPath);
        if (binding.transformerName)
            CFRelease(binding.transformerName);
    }
}

NSView* NSWindow::cocoaViewFor(HIViewRef view) const
{
    auto it = mByView.find(view);
    return it == mByView.end() ? nullptr : it->second;
}

void NSWindow::adopt(std::unique_ptr<NSView> view)
{
    mByView[view->view()] = view.get();
    // Tab views get a back pointer so viewWithTag can map toolkit views to wrappers.
    if (auto* tabs = dynamic_cast<NSTabView*>(view.get()))
        tabs->mWindow = this;
    mViews.push_back(std::move(view));
}

void NSWindow::addBinding(NSBinding binding) { mBindings.push_back(std::move(binding)); }

void NSWindow::addContentBinding(NSPopUpButton* popUp, NSObject* target, CFStringRef keyPath)
{
    // The pop-up is always emptied; only an array value refills it, with one item per element's
    // text.
    CFTypeRef items = target->valueForKeyPath(keyPath);
    popUp->removeAllItems();
    if (items && CFGetTypeID(items) == CFArrayGetTypeID())
        for (CFIndex i = 0; i < CFArrayGetCount(static_cast<CFArrayRef>(items)); ++i)
            popUp->addItemWithTitle(TextOf(CFArrayGetValueAtIndex(static_cast<CFArrayRef>(items), i)));
}

const NSBinding* NSWindow::bindingOf(NSView* control) const
{
    // Returns the first binding for the control; later bindings for the same control are never
    // used by these lookups.
    for (const auto& binding : mBindings)
        if (binding.control == control)
            return &binding;
    return nullptr;
}

void NSWindow::readBinding(const NSBinding& binding)
{
    CFTypeRef value = binding.target->valueForKeyPath(binding.keyPath);
    // An unregistered transformer name leaves the value untransformed.
    if (binding.transformerName)
        if (NSValueTransformer* transformer = NSValueTransformer::valueTransformerForName(binding.transformerName))
            value = transformer->transformedValue(value);
    if (auto* popUp = dynamic_cast<NSPopUpButton*>(binding.control)) {
        CFIndex index = -1;
        CFStringRef wanted = TextOf(value);
        // Selects each item in turn to read its title through the base class and stops at the
        // first exact match; value "B" among A, B, C stops at index 1.
        for (CFIndex i = 0; i < popUp->numberOfItems() && index < 0; ++i) {
            popUp->selectItemAtIndex(i);
            if (CFEqual(popUp->NSPopUpButton::titleOfSelectedItem(), wanted))
                index = i;
        }
        // With no match the first item is chosen; an empty pop-up gets index -1.
        popUp->selectItemAtIndex(index < 0 && popUp->numberOfItems() > 0 ? 0 : index);
        popUp->synchronizeTitleAndSelectedItem();
        popUp->setTitle(popUp->titleOfSelectedItem());
    } else if (auto* box = dynamic_cast<NSCheckBox*>(binding.control)) {
        // Check boxes take the value's boolean reading; text fields show the formatter's string or
        // the plain text.
        box->setState(NSNumber::boolValue(value));
    } else if (auto* field = dynamic_cast<NSTextField*>(binding.control)) {
        field->setStringValue(binding.formatter ? binding.formatter->stringForObjectValue(value) : TextOf(value));
    }
}

void NSWindow::refreshBindings()
{
    for (const auto& binding : mBindings)
        readBinding(binding);
}

BOOL NSWindow::commitField(NSTextField* field)
{
    const NSBinding* binding = bindingOf(field);
    // A field with no binding commits at once with nothing to write.
    if (!binding)
        return YES;
    CFStringRef text = FieldText(field);
    CFTypeRef value = text;
    // An empty field on an optional binding stores null and skips the formatter.
    if (binding->emptyAllowed && CFStringGetLength(text) == 0) {
        value = nullptr;
    } else if (binding->formatter) {
        CFTypeRef object = nullptr;
        CFStringRef error = nullptr;
        if (!binding->formatter->getObjectValue(&object, text, &error)) {
            // The standard handling of a formatter's refusal: its text in an alert; the field
            // keeps what was typed and the model keeps its value.
            NSRunAlertPanel(CFSTR("Formatting Error"), CFSTR("%@"), nullptr, nullptr, nullptr,
                error ? error : CFSTR("Invalid value"));
            return NO;
        }
        // The formatter's parsed object replaces the raw text.
        value = object;
    }
    if (binding->transformerName)
        if (NSValueTransformer* transformer = NSValueTransformer::valueTransformerForName(binding->transformerName))
            value = transformer->reverseTransformedValue(value);
    // Writes the model, then rereads every binding so dependent controls and the reformatted field
    // update.
    binding->target->setValue(value, binding->keyPath);
    refreshBindings();
    return YES;
}

void NSWindow::controlChanged(NSView* control)
{
    const NSBinding* binding = bindingOf(control);
    if (!binding)
        return;
    CFTypeRef value = nullptr;
    // Only pop-ups and check boxes send values; other bound controls are ignored.
    if (auto* popUp = dynamic_cast<NSPopUpButton*>(control))
        value = popUp->titleOfSelectedItem();
    else if (auto* box = dynamic_cast<NSCheckBox*>(control))
        value = NSNumber::numberWithBool(box->state());
    else
        return;
    if (binding->transformerName)
        if (NSValueTransformer* transformer = NSValueTransformer::valueTransformerForName(binding->transformerName))
            value = transformer->reverseTransformedValue(value);
    binding->target->setValue(value, binding->keyPath);
    refreshBindings();
}

BOOL NSWindow::makeFirstResponder(NSObject* responder)
{
    // Passing the window itself clears the first responder.
    if (responder == this)
        responder = nullptr;
    if (responder == mFirstResponder)
        return YES;
    // Leaving a text field commits it first; a rejected value keeps the field as first responder
    // and returns NO.
    if (auto* field = dynamic_cast<NSTextField*>(mFirstResponder))
        if (!commitField(field))
            return NO;
    mFirstResponder = responder;
    // The next typed text replaces the field's whole contents rather than appending.
    mReplaceOnType = true;
    if (auto* view = dynamic_cast<NSView*>(responder))
        if (Live(view->view()))
            SetKeyboardFocus(mWindow, view->view(), kControlFocusNextPart);
    return YES;
}

void NSWindow::endEditingFor(NSObject*)
{
    // The first responder is cleared only when the commit succeeds.
    if (auto* field = dynamic_cast<NSTextField*>(mFirstResponder))
        if (commitField(field))
            mFirstResponder = nullptr;
}

BOOL NSWindow::typeText(CFStringRef text)
{
    if (!text)
        return NO;
    if (auto* field = dynamic_cast<NSTextField*>(mFirstResponder)) {
        if (!standin::cocoa::detail::IsEditableText(field->view()))
            return NO;
        // After focus arrives the first typed text replaces the contents and later text appends;
        // typing "12" then "3" gives "123".
        CFStringRef original = mReplaceOnType ? CFSTR("") : FieldText(field);
        CFMutableStringRef proposed = CFStringCreateMutableCopy(nullptr, 0, original);
        CFStringAppend(proposed, text);
        CFStringRef accepted = proposed;
        const NSBinding* binding = bindingOf(field);
        if (binding && binding->formatter) {
            CFStringRef partial = proposed;
            CFRange selection = CFRangeMake(CFStringGetLength(proposed), 0);
            CFStringRef error = nullptr;
            // The formatter sees the old text plus the new text, with the caret at the end of
            // each.
            if (!binding->formatter->isPartialStringValid(&partial, &selection, original,
                    CFRangeMake(CFStringGetLength(original), 0), &error))
                accepted = partial != proposed && partial ? partial : original;
        }
        field->setStringValue(accepted);
        CFRelease(proposed);
        mReplaceOnType = false;
        return YES;
    }
    if (auto* popUp = dynamic_cast<NSPopUpButton*>(mFirstResponder)) {
        // Type-select: the first item whose title begins with the text.
        for (CFIndex i = 0; i < popUp->numberOfItems(); ++i) {
            popUp->selectItemAtIndex(i);
            if (CFStringHasPrefix(popUp->NSPopUpButton::titleOfSelectedItem(), text)) {
                popUp->NSPopUpButton::setTitle(popUp->NSPopUpButton::titleOfSelectedItem());
                controlChanged(popUp);
                return YES;
            }
        }
        // With no match the pop-up is left on its last item, so bindings are reread to restore the
        // bound selection.
        refreshBindings();
        return NO;
    }
    return NO;
}

namespace standin::cocoa {

NSWindow* CocoaWindowFor(WindowRef window)
{
    auto it = Windows().find(window);
    return it == Windows().end() ? nullptr : it->second;
}

NSWindow* KeyWindow()
{
    // The key window is the frontmost visible window that has a wrapper, walking from front to
    // back.
    for (WindowRef window = FrontWindow(); window; window = GetNextWindow(window))
        if (IsWindowVisible(window))
            if (NSWindow* cocoa = CocoaWindowFor(window))
                return cocoa;
    return nullptr;
}

}
