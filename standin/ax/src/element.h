#pragma once
#include "standin/ax.h"
#include "standin/cf/object.h"

struct OpaqueAXUIElement : standin::cf::Object {
    OpaqueAXUIElement(MenuRef menu, MenuItemIndex index, bool inBar, std::string path);
    ~OpaqueAXUIElement() override;
    bool Equals(const Object& other) const override;
    CFHashCode Hash() const override;

    MenuRef menu;        // retained
    MenuItemIndex index; // 0: the menu itself
    bool inBar;          // the menu is the menu bar
    std::string path;    // the menu's path for index 0, the item's otherwise
};

namespace standin::ax::detail {
const OpaqueAXUIElement* ElementOf(AXUIElementRef ref);
std::string Utf8(CFStringRef text);
bool& ApiEnabled();
}
