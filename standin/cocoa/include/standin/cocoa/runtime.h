#pragma once
// The little of the Objective-C run time that bundles and nibs need: a base object, and a
// process-wide class table that a class joins by name when its module loads. There is no
// reflection, so a class lists the outlets and actions a nib may connect to it.

#include <standin/cf.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class NSView;

class NSObject : public std::enable_shared_from_this<NSObject> {
public:
    NSObject() = default;
    virtual ~NSObject();
    NSObject(const NSObject&) = delete;
    NSObject& operator=(const NSObject&) = delete;

    // Instances from the class table are made uninitialised; this initialises one (nil: failed).
    virtual NSObject* init() { return this; }

    using OutletSetter = std::function<void(NSView*)>;
    using ObjectOutletSetter = std::function<void(NSObject*)>;
    using Action = std::function<void(NSObject* sender)>;
    // Empty for a name the class does not have.
    virtual OutletSetter outletNamed(std::string_view name);
    virtual Action actionNamed(std::string_view name);
    // An outlet a nib may connect to any object (a nib's own objects too); by default the view
    // outlets of outletNamed.
    virtual ObjectOutletSetter objectOutletNamed(std::string_view name);

    // Key-value coding. Values are CF objects (an NSObject crosses boxed, see BoxObject), not
    // retained for the caller. A class answers its own keys first, then defers to its superclass;
    // here every key ends in valueForUndefinedKey (nil), and setting an unknown key is ignored.
    virtual CFTypeRef valueForKey(CFStringRef key);
    virtual void setValue(CFTypeRef value, CFStringRef key);
    virtual CFTypeRef valueForUndefinedKey(CFStringRef key);
    // Each piece of the "."-separated path in turn, on the value the previous one gave.
    CFTypeRef valueForKeyPath(CFStringRef keyPath);
};

namespace standin::cocoa {

// An NSObject as a CF object (autoreleased), so that key-value coding can hand it on inside
// dictionaries and arrays; the box keeps the object alive.
CFTypeRef BoxObject(std::shared_ptr<NSObject> object);
// The object of a box; null for anything else.
NSObject* UnboxObject(CFTypeRef value);
// valueForKey: on an object, a box's object, or a dictionary's entry; null for anything else.
CFTypeRef ValueForKey(CFTypeRef target, CFStringRef key);

}

// Arrays cross as CF arrays; this class exists for the few subclasses of NSArray.
class NSArray : public NSObject {
public:
    virtual NSArray* init();
    bool isInitialised() const { return mInitialised; }

private:
    bool mInitialised = false;
};

namespace standin::cocoa {

using ClassFactory = std::shared_ptr<NSObject> (*)();

struct ObjCClass {
    std::string name;
    ClassFactory alloc; // a new, not yet initialised instance
};

// A later class of the same name replaces the earlier one. Entries live as long as the process.
void RegisterClass(const char* name, ClassFactory alloc);
// NSClassFromString: null for a name no loaded module registered.
const ObjCClass* LookUpClass(std::string_view name);

}

// At namespace scope of the class's source file: the class joins the table when its module loads.
#define NS_REGISTER_CLASS(Class)                                                                        \
    static const bool Class##IsRegistered = (standin::cocoa::RegisterClass(#Class,                      \
                                                 []() -> std::shared_ptr<NSObject> {                    \
                                                     return std::make_shared<Class>();                  \
                                                 }),                                                    \
        true)
