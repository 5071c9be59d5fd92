#pragma once
// Presses the host's own menu items by path ("^Edit^Transform^Rotate 180°") through the
// accessibility interface, as if the user had chosen them. Host's main thread only.

#include "standin/ax.h"
#include "standin/cf.h"
#include "standin/events.h"

extern const CFStringRef kMenuAccessForceUpdateItem;
extern const CFStringRef kMenuAccessRegexpBeginMarker;
extern const CFStringRef kMenuAccessRegexpEndMarker;
extern const CFStringRef kMenuAccessRegexpChoiceMarker;
extern const CFStringRef kMenuAccessRegexpWildcard;

class MenuInfoSingleton {
public:
    static MenuInfoSingleton& instance();
    virtual ~MenuInfoSingleton();
    MenuInfoSingleton(const MenuInfoSingleton&) = delete;
    MenuInfoSingleton& operator=(const MenuInfoSingleton&) = delete;

    AXError execMenuItem(CFStringRef path, bool showMenuBar, bool reuseCached, bool checkEnabled, bool forceUpdate);
    AXError execMenuItem(AXUIElementRef element, bool checkEnabled);
    // Retained for the caller, or null.
    AXUIElementRef getAXItemCopy(CFStringRef path);
    // The menu below a menu item or menu-bar item (or the element itself when it is a menu),
    // retained for the caller, or null.
    AXUIElementRef getMenuElementCopy(AXUIElementRef element);
    // kCFCompareEqualTo when the path part matches the title.
    CFComparisonResult isItemNameMatching(CFStringRef part, CFStringRef title);
    bool isItemEnabled(AXUIElementRef element);
#if TRELVO_MENUACCESS_PAGELAYOUT
    // The page-layout plug-in's: whether the item at `path` is enabled, after the force-update
    // item when asked; the item (retained, or null) goes to `item` when given.
    bool isItemEnabled(CFStringRef path, bool forceUpdate, AXUIElementRef* item);
#endif
    // Acquired: the caller releases it.
    MenuRef rootMenu();
    CFStringRef menuPathDelimiter() const { return _menuPathDelimiter; }

private:
    MenuInfoSingleton();
    // The system menu's untitled item, pressed without the enabled check.
    AXError pressForceUpdateItem();

    CFStringRef _menuPathDelimiter;
    AXUIElementRef _cachedItem = nullptr;
};

namespace qvx {
// The parts of `string` between occurrences of `separator`; owned by the caller, or null.
CFMutableArrayRef StringTokenizerCFArrayCreate(CFStringRef string, CFStringRef separator);
}

void HideMenubarHandler(EventLoopTimerRef timer, void* userData);
