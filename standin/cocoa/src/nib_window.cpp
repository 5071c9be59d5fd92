/*
 * Builds an NSWindow wrapper for a toolkit window from its nib. It first creates the nib's
 * top-level objects by class name, names them and plugs them into outlets. It then walks the
 * window's views, wraps each in a view object chosen by nib class or control kind, and wires
 * outlets, actions, pop-up content and value bindings to the owner or a named nib object. Bindings
 * are read once at the end so controls start with model values, and text fields and pop-ups gain a
 * click handler that moves the first responder.
 */
#include "standin/cocoa/form.h"

#include "standin/cocoa.h"

#include "form_support.h"

#include <standin/toolkit/nib_cocoa.h>

#include <cstdio>
#include <map>

namespace {

std::map<std::string, standin::cocoa::ViewFactory, std::less<>>& ViewClasses()
{
    // Seeded with the text view class; RegisterViewClass adds or replaces entries, and the map is
    // never freed.
    static auto* classes = new std::map<std::string, standin::cocoa::ViewFactory, std::less<>> {
        { "NSTextView", [](HIViewRef view) -> std::unique_ptr<NSView> { return std::make_unique<NSTextView>(view); } },
    };
    return *classes;
}

CFStringRef NewString(const std::string& text)
{
    // Returns a new string that the caller releases or hands to an owner.
    return CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
}

std::unique_ptr<NSView> MakeCocoaView(HIViewRef view)
{
    const std::string className = standin::toolkit::NibAttribute(view, "class");
    // An explicit class attribute wins; an unknown one is reported and the control kind decides
    // instead.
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
    // Editable and static text both map to text fields.
    case kControlKindStaticText: return std::make_unique<NSTextField>(view);
    case kControlKindPopupButton: return std::make_unique<NSPopUpButton>(view);
    case kControlKindCheckBox: return std::make_unique<NSCheckBox>(view);
    case kControlKindGroupBox: return std::make_unique<NSBox>(view);
    case kControlKindProgressBar: return std::make_unique<NSProgressIndicator>(view);
    default: break;
    }
    // Views of other kinds get a plain wrapper only when an outlet refers to them; otherwise none
    // is made.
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
    // Clicks on controls without wrappers are ignored; the event is always reported as handled.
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
        // With a nib object named prefs, "prefs.size" gives that object and "size", "owner.size"
        // gives the owner and "size", and "other.size" gives the owner and the whole text.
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

namespace standin::cocoa {

void RegisterViewClass(const char* name, ViewFactory make)
{
    if (name && make)
        ViewClasses()[name] = make;
}

std::shared_ptr<NSWindow> AwakeNibWindow(WindowRef window, const std::string& nibPath, NSObject& owner)
{
    // Constructing the wrapper registers it for the window, so the window can be looked up while
    // loading continues.
    auto cocoa = std::make_shared<NSWindow>(window);
    NibWiring wiring { owner, {} };
    IBNibRef nib = nullptr;
    // A nib that cannot be opened skips object creation; the views are still wrapped.
    if (toolkit::CreateNibReferenceFromPath(nibPath.c_str(), &nib) == noErr) {
        for (const auto& attributes : toolkit::NibObjects(nib, CFSTR("Window"))) {
            auto className = attributes.find("class");
            const ObjCClass* type = className == attributes.end() ? nullptr : LookUpClass(className->second);
            if (!type) {
                std::fprintf(stderr, "nib: unknown object class %s\n",
                    className == attributes.end() ? "(none)" : className->second.c_str());
                continue;
            }
            // Objects that fail to allocate or init are dropped before being named, so outlets
            // never point at them.
            std::shared_ptr<NSObject> object = type->alloc();
            if (!object || !object->init())
                continue;
            auto name = attributes.find("name");
            // A repeated name points at the later object.
            if (name != attributes.end())
                wiring.objects[name->second] = object.get();
            auto outlet = attributes.find("outlet");
            if (outlet != attributes.end()) {
                auto [target, outletName] = wiring.Split(outlet->second);
                if (auto setter = target->objectOutletNamed(outletName))
                    setter(object.get());
            }
            // The window keeps each object alive for as long as the window itself.
            cocoa->keep(std::move(object));
        }
        DisposeNibReference(nib);
    }
    std::vector<HIViewRef> views;
    // Collects every descendant, parents before children, so nested views are wrapped too.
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
        // Adopted before wiring so cocoaViewFor already knows the view.
        cocoa->adopt(std::move(made));
        // Clicks on editable text and pop-ups move the first responder through HandleFocusClick.
        if (standin::cocoa::detail::IsEditableText(view) || dynamic_cast<NSPopUpButton*>(cocoaView))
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
        // Only controls take actions; an action on another view is dropped without a message.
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
                // Content is read once here; the temporary path string is released afterwards.
                cocoa->addContentBinding(popUp, target, path);
                CFRelease(path);
            }
        }
        const std::string bind = toolkit::NibAttribute(view, "bind");
        if (!bind.empty()) {
            auto [target, keyPath] = wiring.Split(bind);
            // The binding takes ownership of the new key path string, which the window releases on
            // destruction.
            NSBinding binding { cocoaView, target, NewString(keyPath), nullptr, nullptr };
            const std::string transformer = toolkit::NibAttribute(view, "transformer");
            if (!transformer.empty())
                binding.transformerName = NewString(transformer);
            const std::string formatter = toolkit::NibAttribute(view, "formatter");
            // An unknown formatter class, or one whose object is not a formatter, leaves the
            // binding without one.
            if (const ObjCClass* type = formatter.empty() ? nullptr : LookUpClass(formatter)) {
                std::shared_ptr<NSObject> made = type->alloc();
                binding.formatter = std::dynamic_pointer_cast<NSFormatter>(made);
            }
            // Only the exact text "true" lets empty input store null.
            binding.emptyAllowed = toolkit::NibAttribute(view, "optional") == "true";
            cocoa->addBinding(std::move(binding));
        }
    }
    // Pop-up content is filled before this first read, so bound selections can match their items.
    cocoa->refreshBindings();
    return cocoa;
}

}
