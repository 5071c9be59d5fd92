/*
 * Provides accessibility elements over menus. Each element is a menu plus an item index, where
 * index 0 stands for the menu itself, plus the optional parent element it was reached from.
 * Children are made fresh on every AXChildren request. A menu's element yields one element per
 * item, and an item with a submenu yields that submenu's element. Elements compare and hash by
 * menu and index only. Each query rechecks the index against the current item count, because items
 * can be removed while an element is held.
 */
#include "element.h"

#include "standin/toolkit/menubar.h"
#include "standin/toolkit/menus.h"

#include <functional>

using standin::ax::detail::ElementOf;


OpaqueAXUIElement::OpaqueAXUIElement(MenuRef menu_, MenuItemIndex index_, bool inBar_, AXUIElementRef parent_)
    : Object(AXUIElementGetTypeID()), menu(menu_), index(index_), inBar(inBar_), parent(parent_)
{
    // An item's menu is held by its parent, the menu's own element, when there is one.
    if (!HeldByParent())
        CFRetain(menu);
    // The parent is retained so that it outlives this element, which keeps a parent-held menu and
    // the Path walk valid.
    if (parent)
        CFRetain(parent);
}

OpaqueAXUIElement::~OpaqueAXUIElement()
{
    // The same test as in the constructor decides, so the menu is released exactly when it was
    // retained.
    if (!HeldByParent())
        CFRelease(menu);
    if (parent)
        CFRelease(parent);
}

bool OpaqueAXUIElement::HeldByParent() const
{
    // An item reached through its own menu's element, for example item 3 from that menu's
    // AXChildren, relies on the parent's retain of the menu.
    return index != 0 && parent && ElementOf(parent)->menu == menu;
}

std::string OpaqueAXUIElement::Path() const
{
    std::string path = parent ? ElementOf(parent)->Path() : std::string();
    // A menu element adds nothing, so a path is only item titles. For example, bar item File, then
    // its menu, then item Open gives "^File^Open". An item whose title can't be read adds a bare
    // "^".
    if (index != 0) {
        CFStringRef title = nullptr;
        if (CopyMenuItemTextAsCFString(menu, index, &title) != noErr)
            title = nullptr;
        path += '^';
        path += standin::ax::detail::Utf8(title);
        if (title)
            CFRelease(title);
    }
    return path;
}

bool OpaqueAXUIElement::Equals(const Object& other) const
{
    auto& element = static_cast<const OpaqueAXUIElement&>(other);
    return element.menu == menu && element.index == index;
}

CFHashCode OpaqueAXUIElement::Hash() const
{
    // Uses only menu and index, matching Equals, so equal elements hash alike.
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
    // Allows room for the longest UTF-8 form plus the terminating zero; the string is then cut at
    // the first zero.
    const CFIndex size = CFStringGetMaximumSizeForEncoding(CFStringGetLength(text), kCFStringEncodingUTF8) + 1;
    std::string buffer(std::size_t(size), '\0');
    if (!CFStringGetCString(text, buffer.data(), size, kCFStringEncodingUTF8))
        return {};
    buffer.resize(std::char_traits<char>::length(buffer.c_str()));
    return buffer;
}

}

namespace {

using standin::ax::detail::Utf8;

bool IsAttribute(CFStringRef attribute, CFStringRef name)
{
    // The same pointer matches without a string comparison; otherwise the contents decide.
    return attribute == name || CFStringCompare(attribute, name, 0) == kCFCompareEqualTo;
}

// Made once: every look-up asks each child of each level for these.
struct Names {
    CFStringRef role = kAXRoleAttribute;
    CFStringRef children = kAXChildrenAttribute;
    CFStringRef title = kAXTitleAttribute;
    CFStringRef enabled = kAXEnabledAttribute;
    CFStringRef bar = kAXMenuBarRole;
    CFStringRef barItem = kAXMenuBarItemRole;
    CFStringRef menu = kAXMenuRole;
    CFStringRef menuItem = kAXMenuItemRole;
};

const Names& Name()
{
    static const Names names;
    return names;
}

CFStringRef CopyItemTitle(MenuRef menu, MenuItemIndex index)
{
    CFStringRef title = nullptr;
    if (CopyMenuItemTextAsCFString(menu, index, &title) != noErr)
        return nullptr;
    return title;
}

AXUIElementRef NewElement(MenuRef menu, MenuItemIndex index, bool inBar, AXUIElementRef parent)
{
    return new OpaqueAXUIElement(menu, index, inBar, parent); // owned by its CF count
}

CFStringRef RoleOf(const OpaqueAXUIElement& element)
{
    // inBar passes from the bar to its items, but a submenu's element is made with inBar false.
    // Menus opened from the bar are therefore AXMenu, and their items AXMenuItem.
    if (element.index == 0)
        return element.inBar ? Name().bar : Name().menu;
    return element.inBar ? Name().barItem : Name().menuItem;
}

CFArrayRef CopyChildren(const OpaqueAXUIElement& element, AXUIElementRef self)
{
    CFMutableArrayRef children = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    if (element.index == 0) {
        const ItemCount count = CountMenuItems(element.menu);
        for (MenuItemIndex i = 1; i <= count; ++i) {
            AXUIElementRef child = NewElement(element.menu, i, element.inBar, self);
            CFArrayAppendValue(children, child);
            // The array keeps its own retain of the child, so releasing NewElement's count leaves
            // the array as the only owner.
            CFRelease(child);
        }
        return children;
    }
    MenuRef submenu = nullptr;
    // An item without a submenu gets an empty array, not null.
    if (GetMenuItemHierarchicalMenu(element.menu, element.index, &submenu) == noErr && submenu) {
        AXUIElementRef child = NewElement(submenu, 0, false, self);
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
    // identifier must be 0 or an existing item index. For example, 4 on a three-item menu gives
    // null.
    if (!IsValidMenu(menu) || identifier > CountMenuItems(menu))
        return nullptr;
    // The root menu is acquired only for the comparison and is released right away.
    MenuRef root = AcquireRootMenu();
    const bool inBar = root == menu;
    if (root)
        ReleaseMenu(root);
    return NewElement(menu, MenuItemIndex(identifier), inBar, nullptr);
}

AXError AXUIElementCopyAttributeValue(AXUIElementRef ref, CFStringRef attribute, CFTypeRef* outValue)
{
    if (!AXAPIEnabled())
        return kAXErrorAPIDisabled;
    const OpaqueAXUIElement* element = ElementOf(ref);
    if (!element || !attribute || !outValue)
        return kAXErrorIllegalArgument;
    *outValue = nullptr;
    // Index 0 always passes this check, since the item count is unsigned.
    if (element->index > CountMenuItems(element->menu)) // items can go; the menu stays while held
        return kAXErrorInvalidUIElement;
    if (IsAttribute(attribute, Name().role)) {
        *outValue = CFRetain(RoleOf(*element));
        return kAXErrorSuccess;
    }
    if (IsAttribute(attribute, Name().children)) {
        *outValue = CopyChildren(*element, ref);
        return kAXErrorSuccess;
    }
    if (IsAttribute(attribute, Name().title)) {
        // Menus themselves have no title here; only items do.
        if (element->index == 0)
            return kAXErrorNoValue;
        CFStringRef title = CopyItemTitle(element->menu, element->index);
        if (!title)
            return kAXErrorNoValue;
        *outValue = title;
        return kAXErrorSuccess;
    }
    if (IsAttribute(attribute, Name().enabled)) {
        // A menu element always reports enabled; an item asks its menu.
        const bool enabled = element->index == 0 || IsMenuItemEnabled(element->menu, element->index);
        *outValue = CFRetain(enabled ? kCFBooleanTrue : kCFBooleanFalse);
        return kAXErrorSuccess;
    }
    return kAXErrorAttributeUnsupported;
}


