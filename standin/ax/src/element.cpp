#include "element.h"

#include "standin/toolkit/menubar.h"
#include "standin/toolkit/menus.h"

#include <functional>

using standin::ax::detail::ElementOf;

OpaqueAXUIElement::OpaqueAXUIElement(MenuRef menu_, MenuItemIndex index_, bool inBar_, std::string path_)
    : Object(AXUIElementGetTypeID()), menu(menu_), index(index_), inBar(inBar_), path(std::move(path_))
{
    RetainMenu(menu);
}

OpaqueAXUIElement::~OpaqueAXUIElement() { ReleaseMenu(menu); }

bool OpaqueAXUIElement::Equals(const Object& other) const
{
    auto& element = static_cast<const OpaqueAXUIElement&>(other);
    return element.menu == menu && element.index == index;
}

CFHashCode OpaqueAXUIElement::Hash() const
{
    return std::hash<const void*>()(menu) ^ index;
}

namespace standin::ax::detail {

const OpaqueAXUIElement* ElementOf(AXUIElementRef ref)
{
    return standin::cf::Cast<OpaqueAXUIElement>(ref, AXUIElementGetTypeID());
}

std::string Utf8(CFStringRef text)
{
    if (!text)
        return {};
    const CFIndex size = CFStringGetMaximumSizeForEncoding(CFStringGetLength(text), kCFStringEncodingUTF8) + 1;
    std::string buffer(std::size_t(size), '\0');
    if (!CFStringGetCString(text, buffer.data(), size, kCFStringEncodingUTF8))
        return {};
    buffer.resize(std::char_traits<char>::length(buffer.c_str()));
    return buffer;
}

bool& ApiEnabled()
{
    static bool enabled = true;
    return enabled;
}

}

namespace {

using standin::ax::detail::Utf8;

bool IsAttribute(CFStringRef attribute, const char* name)
{
    return Utf8(attribute) == name;
}

CFStringRef CopyItemTitle(MenuRef menu, MenuItemIndex index)
{
    CFStringRef title = nullptr;
    if (CopyMenuItemTextAsCFString(menu, index, &title) != noErr)
        return nullptr;
    return title;
}

AXUIElementRef NewElement(MenuRef menu, MenuItemIndex index, bool inBar, std::string path)
{
    auto element = new OpaqueAXUIElement(menu, index, inBar, std::move(path)); // owned by its CF count
    return element;
}

const char* RoleOf(const OpaqueAXUIElement& element)
{
    if (element.index == 0)
        return element.inBar ? "AXMenuBar" : "AXMenu";
    return element.inBar ? "AXMenuBarItem" : "AXMenuItem";
}

CFArrayRef CopyChildren(const OpaqueAXUIElement& element)
{
    CFMutableArrayRef children = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    if (element.index == 0) {
        for (MenuItemIndex i = 1; i <= CountMenuItems(element.menu); ++i) {
            CFStringRef title = CopyItemTitle(element.menu, i);
            AXUIElementRef child = NewElement(element.menu, i, element.inBar, element.path + "^" + Utf8(title));
            if (title)
                CFRelease(title);
            CFArrayAppendValue(children, child);
            CFRelease(child);
        }
        return children;
    }
    MenuRef submenu = nullptr;
    if (GetMenuItemHierarchicalMenu(element.menu, element.index, &submenu) == noErr && submenu) {
        AXUIElementRef child = NewElement(submenu, 0, false, element.path);
        CFArrayAppendValue(children, child);
        CFRelease(child);
    }
    return children;
}

}

CFTypeID AXUIElementGetTypeID()
{
    static const CFTypeID type = standin::cf::RegisterType("AXUIElement");
    return type;
}

AXUIElementRef AXUIElementCreateWithHIObjectAndIdentifier(MenuRef menu, UInt64 identifier)
{
    if (!IsValidMenu(menu) || identifier > CountMenuItems(menu))
        return nullptr;
    MenuRef root = AcquireRootMenu();
    const bool inBar = root == menu;
    if (root)
        ReleaseMenu(root);
    std::string path;
    if (identifier != 0) {
        CFStringRef title = CopyItemTitle(menu, MenuItemIndex(identifier));
        path = "^" + Utf8(title);
        if (title)
            CFRelease(title);
    }
    return NewElement(menu, MenuItemIndex(identifier), inBar, path);
}

AXError AXUIElementCopyAttributeValue(AXUIElementRef ref, CFStringRef attribute, CFTypeRef* outValue)
{
    if (!standin::ax::detail::ApiEnabled())
        return kAXErrorAPIDisabled;
    const OpaqueAXUIElement* element = ElementOf(ref);
    if (!element || !attribute || !outValue)
        return kAXErrorIllegalArgument;
    *outValue = nullptr;
    if (!IsValidMenu(element->menu) || element->index > CountMenuItems(element->menu))
        return kAXErrorInvalidUIElement;
    if (IsAttribute(attribute, "AXRole")) {
        *outValue = CFStringCreateWithCString(nullptr, RoleOf(*element), kCFStringEncodingUTF8);
        return kAXErrorSuccess;
    }
    if (IsAttribute(attribute, "AXChildren")) {
        *outValue = CopyChildren(*element);
        return kAXErrorSuccess;
    }
    if (IsAttribute(attribute, "AXTitle")) {
        if (element->index == 0)
            return kAXErrorNoValue;
        CFStringRef title = CopyItemTitle(element->menu, element->index);
        if (!title)
            return kAXErrorNoValue;
        *outValue = title;
        return kAXErrorSuccess;
    }
    if (IsAttribute(attribute, "AXEnabled")) {
        const bool enabled = element->index == 0 || IsMenuItemEnabled(element->menu, element->index);
        *outValue = CFRetain(enabled ? kCFBooleanTrue : kCFBooleanFalse);
        return kAXErrorSuccess;
    }
    return kAXErrorAttributeUnsupported;
}

Boolean AXAPIEnabled() { return standin::ax::detail::ApiEnabled(); }

void standin::ax::SetAPIEnabled(bool enabled) { standin::ax::detail::ApiEnabled() = enabled; }
