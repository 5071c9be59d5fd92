#include "standin/cocoa/form.h"

#include "standin/cocoa.h"
#include "standin/cocoa/application.h"

#include <standin/toolkit/nib_cocoa.h>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

bool Live(HIViewRef view) { return view && IsValidControlHandle(view); }

std::map<WindowRef, NSWindow*>& Windows()
{
    static auto* windows = new std::map<WindowRef, NSWindow*>;
    return *windows;
}

std::map<std::string, standin::cocoa::ViewFactory, std::less<>>& ViewClasses()
{
    static auto* classes = new std::map<std::string, standin::cocoa::ViewFactory, std::less<>> {
        { "NSTextView", [](HIViewRef view) -> std::unique_ptr<NSView> { return std::make_unique<NSTextView>(view); } },
    };
    return *classes;
}

CFStringRef NewString(const std::string& text)
{
    return CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
}

bool IsEditableText(HIViewRef view)
{
    ControlKind kind {};
    GetControlKind(view, &kind);
    return kind.kind == kControlKindEditUnicodeText || kind.kind == kControlKindEditText;
}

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
    CFStringRef text = field->copyStringValue();
    return text ? static_cast<CFStringRef>(NSAutorelease(text)) : CFSTR("");
}

std::unique_ptr<NSView> MakeCocoaView(HIViewRef view)
{
    const std::string className = standin::toolkit::NibAttribute(view, "class");
    if (!className.empty()) {
        auto it = ViewClasses().find(className);
        if (it != ViewClasses().end())
            return it->second(view);
        std::fprintf(stderr, "nib: unknown view class %s\n", className.c_str());
    }
    ControlKind kind {};
    GetControlKind(view, &kind);
    switch (kind.kind) {
    case kControlKindTabs: return std::make_unique<NSTabView>(view);
    case kControlKindRadioGroup: return std::make_unique<NSMatrix>(view);
    case kControlKindPushButton: return std::make_unique<NSButton>(view);
    case kControlKindEditUnicodeText:
    case kControlKindEditText:
    case kControlKindStaticText: return std::make_unique<NSTextField>(view);
    case kControlKindPopupButton: return std::make_unique<NSPopUpButton>(view);
    case kControlKindCheckBox: return std::make_unique<NSCheckBox>(view);
    case kControlKindGroupBox: return std::make_unique<NSBox>(view);
    case kControlKindProgressBar: return std::make_unique<NSProgressIndicator>(view);
    default: break;
    }
    if (!standin::toolkit::ViewConnection(view, standin::toolkit::NibConnection::outlet).empty())
        return std::make_unique<NSView>(view);
    return nullptr;
}

// A click on a text field or a pop-up makes it first responder.
OSStatus HandleFocusClick(EventHandlerCallRef, EventRef event, void* window)
{
    ControlRef control = nullptr;
    GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control, nullptr, &control);
    auto* self = static_cast<NSWindow*>(window);
    if (NSView* view = self->cocoaViewFor(control))
        self->makeFirstResponder(view);
    return noErr;
}

struct NibWiring {
    NSObject& owner;
    std::map<std::string, NSObject*> objects;

    // "name.rest" names a nib object and the rest; anything else is the owner's.
    std::pair<NSObject*, std::string> Split(const std::string& text) const
    {
        const auto dot = text.find('.');
        if (dot != std::string::npos) {
            const std::string head = text.substr(0, dot);
            if (head == "owner")
                return { &owner, text.substr(dot + 1) };
            auto it = objects.find(head);
            if (it != objects.end())
                return { it->second, text.substr(dot + 1) };
        }
        return { &owner, text };
    }
};

}

NSWindow::NSWindow(WindowRef window) : mWindow(window) { Windows()[window] = this; }

NSWindow::~NSWindow()
{
    auto it = Windows().find(mWindow);
    if (it != Windows().end() && it->second == this)
        Windows().erase(it);
    for (auto& binding : mBindings) {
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
    if (auto* tabs = dynamic_cast<NSTabView*>(view.get()))
        tabs->mWindow = this;
    mViews.push_back(std::move(view));
}

void NSWindow::addBinding(NSBinding binding) { mBindings.push_back(std::move(binding)); }

void NSWindow::addContentBinding(NSPopUpButton* popUp, NSObject* target, CFStringRef keyPath)
{
    CFTypeRef items = target->valueForKeyPath(keyPath);
    popUp->removeAllItems();
    if (items && CFGetTypeID(items) == CFArrayGetTypeID())
        for (CFIndex i = 0; i < CFArrayGetCount(static_cast<CFArrayRef>(items)); ++i)
            popUp->addItemWithTitle(TextOf(CFArrayGetValueAtIndex(static_cast<CFArrayRef>(items), i)));
}

const NSBinding* NSWindow::bindingOf(NSView* control) const
{
    for (const auto& binding : mBindings)
        if (binding.control == control)
            return &binding;
    return nullptr;
}

void NSWindow::readBinding(const NSBinding& binding)
{
    CFTypeRef value = binding.target->valueForKeyPath(binding.keyPath);
    if (binding.transformerName)
        if (NSValueTransformer* transformer = NSValueTransformer::valueTransformerForName(binding.transformerName))
            value = transformer->transformedValue(value);
    if (auto* popUp = dynamic_cast<NSPopUpButton*>(binding.control)) {
        CFIndex index = -1;
        CFStringRef wanted = TextOf(value);
        for (CFIndex i = 0; i < popUp->numberOfItems() && index < 0; ++i) {
            popUp->selectItemAtIndex(i);
            if (CFEqual(popUp->NSPopUpButton::titleOfSelectedItem(), wanted))
                index = i;
        }
        popUp->selectItemAtIndex(index < 0 && popUp->numberOfItems() > 0 ? 0 : index);
        popUp->synchronizeTitleAndSelectedItem();
        popUp->setTitle(popUp->titleOfSelectedItem());
    } else if (auto* box = dynamic_cast<NSCheckBox*>(binding.control)) {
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
    if (!binding)
        return YES;
    CFStringRef text = FieldText(field);
    CFTypeRef value = text;
    if (binding->formatter) {
        CFTypeRef object = nullptr;
        CFStringRef error = nullptr;
        if (!binding->formatter->getObjectValue(&object, text, &error)) {
            // The standard handling of a formatter's refusal: its text in an alert; the field
            // keeps what was typed and the model keeps its value.
            NSRunAlertPanel(CFSTR("Formatting Error"), CFSTR("%@"), nullptr, nullptr, nullptr,
                error ? error : CFSTR("Invalid value"));
            return NO;
        }
        value = object;
    }
    if (binding->transformerName)
        if (NSValueTransformer* transformer = NSValueTransformer::valueTransformerForName(binding->transformerName))
            value = transformer->reverseTransformedValue(value);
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
    if (responder == this)
        responder = nullptr;
    if (responder == mFirstResponder)
        return YES;
    if (auto* field = dynamic_cast<NSTextField*>(mFirstResponder))
        if (!commitField(field))
            return NO;
    mFirstResponder = responder;
    mReplaceOnType = true;
    if (auto* view = dynamic_cast<NSView*>(responder))
        if (Live(view->view()))
            SetKeyboardFocus(mWindow, view->view(), kControlFocusNextPart);
    return YES;
}

void NSWindow::endEditingFor(NSObject*)
{
    if (auto* field = dynamic_cast<NSTextField*>(mFirstResponder))
        if (commitField(field))
            mFirstResponder = nullptr;
}

BOOL NSWindow::typeText(CFStringRef text)
{
    if (!text)
        return NO;
    if (auto* field = dynamic_cast<NSTextField*>(mFirstResponder)) {
        if (!IsEditableText(field->view()))
            return NO;
        CFStringRef original = mReplaceOnType ? CFSTR("") : FieldText(field);
        CFMutableStringRef proposed = CFStringCreateMutableCopy(nullptr, 0, original);
        CFStringAppend(proposed, text);
        CFStringRef accepted = proposed;
        const NSBinding* binding = bindingOf(field);
        if (binding && binding->formatter) {
            CFStringRef partial = proposed;
            CFRange selection = CFRangeMake(CFStringGetLength(proposed), 0);
            CFStringRef error = nullptr;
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
        refreshBindings();
        return NO;
    }
    return NO;
}

namespace standin::cocoa {

void RegisterViewClass(const char* name, ViewFactory make)
{
    if (name && make)
        ViewClasses()[name] = make;
}

NSWindow* CocoaWindowFor(WindowRef window)
{
    auto it = Windows().find(window);
    return it == Windows().end() ? nullptr : it->second;
}

NSWindow* KeyWindow()
{
    for (WindowRef window = FrontWindow(); window; window = GetNextWindow(window))
        if (IsWindowVisible(window))
            if (NSWindow* cocoa = CocoaWindowFor(window))
                return cocoa;
    return nullptr;
}

std::shared_ptr<NSWindow> AwakeNibWindow(WindowRef window, const std::string& nibPath, NSObject& owner)
{
    auto cocoa = std::make_shared<NSWindow>(window);
    NibWiring wiring { owner, {} };
    IBNibRef nib = nullptr;
    if (toolkit::CreateNibReferenceFromPath(nibPath.c_str(), &nib) == noErr) {
        for (const auto& attributes : toolkit::NibObjects(nib, CFSTR("Window"))) {
            auto className = attributes.find("class");
            const ObjCClass* type = className == attributes.end() ? nullptr : LookUpClass(className->second);
            if (!type) {
                std::fprintf(stderr, "nib: unknown object class %s\n",
                    className == attributes.end() ? "(none)" : className->second.c_str());
                continue;
            }
            std::shared_ptr<NSObject> object = type->alloc();
            if (!object || !object->init())
                continue;
            auto name = attributes.find("name");
            if (name != attributes.end())
                wiring.objects[name->second] = object.get();
            auto outlet = attributes.find("outlet");
            if (outlet != attributes.end()) {
                auto [target, outletName] = wiring.Split(outlet->second);
                if (auto setter = target->objectOutletNamed(outletName))
                    setter(object.get());
            }
            cocoa->keep(std::move(object));
        }
        DisposeNibReference(nib);
    }
    std::vector<HIViewRef> views;
    auto collect = [&](auto&& self, HIViewRef parent) -> void {
        for (HIViewRef child = HIViewGetFirstSubview(parent); child; child = HIViewGetNextView(child)) {
            views.push_back(child);
            self(self, child);
        }
    };
    collect(collect, HIViewGetRoot(window));
    static const EventTypeSpec click { kEventClassControl, kEventControlClick };
    for (HIViewRef view : views) {
        std::unique_ptr<NSView> made = MakeCocoaView(view);
        if (!made)
            continue;
        NSView* cocoaView = made.get();
        cocoa->adopt(std::move(made));
        if (IsEditableText(view) || dynamic_cast<NSPopUpButton*>(cocoaView))
            InstallEventHandler(GetControlEventTarget(view), HandleFocusClick, 1, &click, cocoa.get(), nullptr);
        const std::string outlet = toolkit::ViewConnection(view, toolkit::NibConnection::outlet);
        if (!outlet.empty()) {
            auto [target, outletName] = wiring.Split(outlet);
            if (auto setter = target->objectOutletNamed(outletName))
                setter(cocoaView);
            else
                std::fprintf(stderr, "nib: no outlet %s\n", outlet.c_str());
        }
        const std::string action = toolkit::ViewConnection(view, toolkit::NibConnection::action);
        if (auto* control = dynamic_cast<NSControl*>(cocoaView); control && !action.empty()) {
            auto [target, actionName] = wiring.Split(action);
            if (auto send = target->actionNamed(actionName))
                control->setAction(std::move(send));
            else
                std::fprintf(stderr, "nib: no action %s\n", action.c_str());
        }
        if (auto* popUp = dynamic_cast<NSPopUpButton*>(cocoaView)) {
            const std::string content = toolkit::NibAttribute(view, "content");
            if (!content.empty()) {
                auto [target, keyPath] = wiring.Split(content);
                CFStringRef path = NewString(keyPath);
                cocoa->addContentBinding(popUp, target, path);
                CFRelease(path);
            }
        }
        const std::string bind = toolkit::NibAttribute(view, "bind");
        if (!bind.empty()) {
            auto [target, keyPath] = wiring.Split(bind);
            NSBinding binding { cocoaView, target, NewString(keyPath), nullptr, nullptr };
            const std::string transformer = toolkit::NibAttribute(view, "transformer");
            if (!transformer.empty())
                binding.transformerName = NewString(transformer);
            const std::string formatter = toolkit::NibAttribute(view, "formatter");
            if (const ObjCClass* type = formatter.empty() ? nullptr : LookUpClass(formatter)) {
                std::shared_ptr<NSObject> made = type->alloc();
                binding.formatter = std::dynamic_pointer_cast<NSFormatter>(made);
            }
            cocoa->addBinding(std::move(binding));
        }
    }
    cocoa->refreshBindings();
    return cocoa;
}

}
