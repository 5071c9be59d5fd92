#pragma once
#include "standin/ax.h"
#include "standin/cf/object.h"

struct OpaqueAXUIElement : standin::cf::Object {
    OpaqueAXUIElement(MenuRef menu, MenuItemIndex index, bool inBar, AXUIElementRef parent);
    ~OpaqueAXUIElement() override;
    bool Equals(const Object& other) const override;
    CFHashCode Hash() const override;

    MenuRef menu;        // retained by the element or its parent
    MenuItemIndex index; // 0: the menu itself
    bool inBar;          // the menu is the menu bar
    AXUIElementRef parent; // retained, or null for an element made directly

    bool HeldByParent() const;
    // "^"-separated titles of the items from the top element down to this one.
    std::string Path() const;
};

namespace standin::ax::detail {
const OpaqueAXUIElement* ElementOf(AXUIElementRef ref);
std::string Utf8(CFStringRef text);
}
