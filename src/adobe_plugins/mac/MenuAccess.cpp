/*
 * Finds one of the host's menu items by walking a path of titles down the accessibility tree from
 * the root menu, then presses it with the accessibility press action. execMenuItem(path, ...)
 * first asks the accessibility gate, optionally presses the force-update item, and resolves the
 * path with getAXItemCopy. It keeps the found element in _cachedItem, so a later call with
 * reuseCached presses the same element again without searching. When asked, it briefly shows a
 * hidden menu bar and installs a one-shot timer to hide it again. getAXItemCopy matches each path
 * part against child titles through isItemNameMatching and descends one level with
 * getMenuElementCopy.
 */
#include "MenuAccess.h"

#include "AccessibilityCheck.h"
#include "QvxUtils.h"
#include "standin/toolkit/menubar.h"
#include "standin/toolkit/menus.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// A call whose path is exactly this string presses the force-update item and returns at once,
// skipping the lookup, the cache and the menu-bar handling.
const CFStringRef kMenuAccessForceUpdateItem = CFSTR("^Apple^");
// A part wrapped in the begin and end markers is a pattern. Inside it, the choice marker separates
// alternatives and the wildcard ends a prefix.
const CFStringRef kMenuAccessRegexpBeginMarker = CFSTR("<");
const CFStringRef kMenuAccessRegexpEndMarker = CFSTR(">");
const CFStringRef kMenuAccessRegexpChoiceMarker = CFSTR("|");
const CFStringRef kMenuAccessRegexpWildcard = CFSTR("*");

namespace {

// Made once: every look-up reads these names for each child of each level.
const CFStringRef kChildren = kAXChildrenAttribute;
const CFStringRef kTitle = kAXTitleAttribute;
const CFStringRef kRole = kAXRoleAttribute;
const CFStringRef kEnabled = kAXEnabledAttribute;
const CFStringRef kPress = kAXPressAction;
const CFStringRef kMenuBarItem = kAXMenuBarItemRole;
const CFStringRef kMenuItem = kAXMenuItemRole;
const CFStringRef kMenu = kAXMenuRole;
const CFStringRef kMenuBar = kAXMenuBarRole;

// Null on any accessibility error, so callers only test the result. A non-null result belongs to
// the caller and must be released.
CFTypeRef CopyAttribute(AXUIElementRef element, CFStringRef attribute)
{
    CFTypeRef value = nullptr;
    if (AXUIElementCopyAttributeValue(element, attribute, &value) != kAXErrorSuccess)
        value = nullptr;
    return value;
}

// False for a null role or a role that is not a string, so an element with a missing or odd role
// never matches. The comparison is exact and case-sensitive.
bool IsRole(CFTypeRef role, CFStringRef expected)
{
    return role && CFGetTypeID(role) == CFStringGetTypeID()
        && CFStringCompare(static_cast<CFStringRef>(role), expected, 0) == kCFCompareEqualTo;
}

// Titles are compared as the host's 8-bit Roman text of at most 499 bytes, as they always were;
// a title that does not convert counts as empty, like a missing one.
// Short plain ASCII is its own Roman text, so most titles need no conversion.
bool IsShortAscii(CFStringRef text)
{
    const CFIndex length = CFStringGetLength(text);
    // This pointer can be null when the characters are not held as one UTF-16 block; such a title
    // then goes through conversion even if it is plain ASCII.
    const UniChar* characters = CFStringGetCharactersPtr(text);
    // NUL is excluded because the C-string round trip below would cut the title at that character.
    return characters && length < 500
        && std::all_of(characters, characters + length, [](UniChar c) { return c != 0 && c < 0x80; });
}

// Returns a string owned by the caller: the title itself when its Roman form is the same text,
// otherwise a new string made from the converted bytes. A 600-character title does not fit the
// 500-byte buffer, so it converts to empty and compares as an empty title.
CFStringRef CopyComparableTitle(AXUIElementRef element)
{
    CFTypeRef title = CopyAttribute(element, kTitle);
    const bool isText = title && CFGetTypeID(title) == CFStringGetTypeID();
    if (isText && IsShortAscii(static_cast<CFStringRef>(title)))
        return static_cast<CFStringRef>(title);
    char text[500] = {};
    if (isText && !CFStringGetCString(static_cast<CFStringRef>(title), text, sizeof text, kCFStringEncodingMacRoman))
        text[0] = '\0';
    // One byte a character: the round trip gives the title back unchanged.
    if (isText && CFIndex(std::strlen(text)) == CFStringGetLength(static_cast<CFStringRef>(title)))
        return static_cast<CFStringRef>(title);
    // Only the converted copy leaves from here, so the fetched title, if any, is released.
    if (title)
        CFRelease(title);
    // An empty string rather than null when nothing converted. A title-less child still enters
    // matching, where it can match an empty part or a pattern such as "<*>".
    return CFStringCreateWithCString(nullptr, text, kCFStringEncodingMacRoman);
}

// Needs both the first character to be the begin marker and the last to be the end marker. "<"
// alone fails, because its last character is not '>'. "<>" passes, with empty inner text.
bool HasPattern(CFStringRef part)
{
    const CFIndex length = CFStringGetLength(part);
    return length > 0 && CFStringGetCharacterAtIndex(part, 0) == CFStringGetCharacterAtIndex(kMenuAccessRegexpBeginMarker, 0)
        && CFStringGetCharacterAtIndex(part, length - 1) == CFStringGetCharacterAtIndex(kMenuAccessRegexpEndMarker, 0);
}

// Equal when any choice equals the title, ignoring case; for example "<Open|Close>" matches either
// title. LessThan stands for no match, including when tokenizing fails.
CFComparisonResult MatchChoices(CFStringRef inner, CFStringRef title)
{
    CFMutableArrayRef choices = qvx::StringTokenizerCFArrayCreate(inner, kMenuAccessRegexpChoiceMarker);
    CFComparisonResult result = kCFCompareLessThan;
    for (CFIndex i = 0; choices && i < CFArrayGetCount(choices); ++i) {
        auto choice = static_cast<CFStringRef>(CFArrayGetValueAtIndex(choices, i));
        if (CFStringCompare(choice, title, kCFCompareCaseInsensitive) == kCFCompareEqualTo) {
            result = kCFCompareEqualTo;
            break;
        }
    }
    if (choices)
        CFRelease(choices);
    return result;
}

// Compares only the first wildcardAt characters of the title, ignoring case, and ignores anything
// after the '*'. The length test comes first because the compare range must lie inside the title.
// "<Zoom*>" gives wildcardAt 4: "Zoom In" matches, "Zoo" does not.
CFComparisonResult MatchPrefix(CFStringRef inner, CFIndex wildcardAt, CFStringRef title)
{
    if (CFStringGetLength(title) < wildcardAt)
        return kCFCompareLessThan;
    CFStringRef prefix = CFStringCreateWithSubstring(nullptr, inner, CFRangeMake(0, wildcardAt));
    const CFComparisonResult result
        = CFStringCompareWithOptions(title, prefix, CFRangeMake(0, wildcardAt), kCFCompareCaseInsensitive);
    CFRelease(prefix);
    return result;
}

}

// Built on the first call. The destructor runs at program exit and releases the delimiter and the
// cached item.
MenuInfoSingleton& MenuInfoSingleton::instance()
{
    static MenuInfoSingleton singleton;
    return singleton;
}

MenuInfoSingleton::MenuInfoSingleton()
    : _menuPathDelimiter(CFStringCreateWithCString(nullptr, "^", kCFStringEncodingNonLossyASCII))
{
}

MenuInfoSingleton::~MenuInfoSingleton()
{
    if (_menuPathDelimiter)
        CFRelease(_menuPathDelimiter);
    if (_cachedItem)
        CFRelease(_cachedItem);
}

// The order matters: gate, then cache, then the force-update path, then lookup. A cached item is
// pressed without regard to path, forceUpdate or showMenuBar.
AXError MenuInfoSingleton::execMenuItem(CFStringRef path, bool showMenuBar, bool reuseCached, bool checkEnabled,
    bool forceUpdate)
{
    if (trl::VerifyAccessibilityAPIEnabled() != 0)
        return kAXErrorAPIDisabled;
    if (reuseCached && _cachedItem)
        return execMenuItem(_cachedItem, checkEnabled);
    if (!path)
        return kAXErrorIllegalArgument;
    if (CFStringCompare(path, kMenuAccessForceUpdateItem, 0) == kCFCompareEqualTo)
        return pressForceUpdateItem();
    // The result of this press is ignored, and the lookup of the requested path follows it.
    if (forceUpdate)
        pressForceUpdateItem();
    AXUIElementRef item = getAXItemCopy(path);
    // Returns before _cachedItem is touched, so a failed lookup keeps the previously cached item.
    if (!item)
        return kAXErrorIllegalArgument;
    if (_cachedItem)
        CFRelease(_cachedItem);
    // _cachedItem takes over the lookup's reference. It is released only when replaced or when the
    // singleton is destroyed.
    _cachedItem = item;

    bool shownByUs = false;
    // Screen updates stay disabled from showing the bar until HideMenubarHandler runs, or only
    // until the failure branch below if the timer cannot be installed.
    if (showMenuBar && !IsMenuBarVisible()) {
        DisableScreenUpdates();
        ShowMenuBar();
        shownByUs = true;
    }
    const AXError result = execMenuItem(_cachedItem, checkEnabled);
    if (shownByUs) {
        EventLoopTimerRef timer = nullptr;
        // A one-shot timer 0.1 seconds after the press call returns hides the bar and re-enables
        // screen updates.
        const OSStatus error = InstallEventLoopTimer(GetCurrentEventLoop(), 0.1, 0,
            NewEventLoopTimerUPP(HideMenubarHandler), nullptr, &timer);
        if (error != noErr) {
            std::fprintf(stderr, "%s: [%d] InstallEventLoopTimer error: %d\n", kOurProductName, __LINE__, int(error));
            // Only the timer would enable screen updates again; the menu bar stays visible.
            EnableScreenUpdates();
        }
    }
    return result;
}

// The item is looked up again on each call, not taken from the cache, and is pressed even when
// disabled.
AXError MenuInfoSingleton::pressForceUpdateItem()
{
    AXUIElementRef update = getAXItemCopy(kMenuAccessForceUpdateItem);
    if (!update)
        return kAXErrorIllegalArgument;
    const AXError result = execMenuItem(update, false);
    CFRelease(update);
    return result;
}

// kAXErrorFailure when checking and the item is not enabled. Otherwise the press action's own
// result.
AXError MenuInfoSingleton::execMenuItem(AXUIElementRef element, bool checkEnabled)
{
    if (checkEnabled && !isItemEnabled(element))
        return kAXErrorFailure;
    return AXUIElementPerformAction(element, kPress);
}

// Searches one level per path part. At each level it takes the first child whose comparable title
// matches the part, then descends into that child's menu. Parts File then Save search the root's
// children for File, then File's menu for Save, and return the Save element retained. Null for no
// parts, no root menu, or any unmatched part.
AXUIElementRef MenuInfoSingleton::getAXItemCopy(CFStringRef path)
{
    CFMutableArrayRef parts = qvx::StringTokenizerCFArrayCreate(path, _menuPathDelimiter);
    if (!parts)
        return nullptr;
    if (CFArrayGetCount(parts) == 0) {
        CFRelease(parts);
        return nullptr;
    }
    MenuRef root = rootMenu();
    // The root menu is released right away because only its accessibility element is used.
    AXUIElementRef current = root ? AXUIElementCreateWithHIObjectAndIdentifier(root, 0) : nullptr;
    if (root)
        ReleaseMenu(root);
    AXUIElementRef found = nullptr;
    for (CFIndex i = 0; current && i < CFArrayGetCount(parts); ++i) {
        auto part = static_cast<CFStringRef>(CFArrayGetValueAtIndex(parts, i));
        auto children = static_cast<CFArrayRef>(CopyAttribute(current, kChildren));
        AXUIElementRef match = nullptr;
        // The search stops at the first match, so a later child with the same title is never
        // reached.
        for (CFIndex c = 0; children && c < CFArrayGetCount(children) && !match; ++c) {
            auto child = static_cast<AXUIElementRef>(CFArrayGetValueAtIndex(children, c));
            CFStringRef title = CopyComparableTitle(child);
            if (title && isItemNameMatching(part, title) == kCFCompareEqualTo)
                match = static_cast<AXUIElementRef>(CFRetain(child));
            if (title)
                CFRelease(title);
        }
        if (children)
            CFRelease(children);
        // Only the last level's match is kept; the previous level's match is released here.
        if (found)
            CFRelease(found);
        found = match;
        // A miss ends the walk with found null, so a partly matched path never returns a parent
        // item.
        if (!match)
            break;
        // When the match has no menu below it, current stays on the same level, and the next part
        // is searched among the same children.
        if (AXUIElementRef below = getMenuElementCopy(match)) {
            CFRelease(current);
            current = below;
        }
    }
    if (current)
        CFRelease(current);
    CFRelease(parts);
    return found;
}

// A menu item or menu-bar item is replaced by its first child. Any other element is kept as
// itself. The candidate is returned only when its role is menu or menu bar, so a leaf item yields
// null.
AXUIElementRef MenuInfoSingleton::getMenuElementCopy(AXUIElementRef element)
{
    CFTypeRef role = CopyAttribute(element, kRole);
    if (!role)
        return nullptr;
    AXUIElementRef level = static_cast<AXUIElementRef>(CFRetain(element));
    if (IsRole(role, kMenuItem) || IsRole(role, kMenuBarItem)) {
        CFRelease(level);
        level = nullptr;
        auto children = static_cast<CFArrayRef>(CopyAttribute(element, kChildren));
        if (children && CFArrayGetCount(children) > 0)
            level = static_cast<AXUIElementRef>(CFRetain(CFArrayGetValueAtIndex(children, 0)));
        if (children)
            CFRelease(children);
        CFRelease(role);
        // The role is read again for the child because the result must itself be a menu.
        role = level ? CopyAttribute(level, kRole) : nullptr;
    }
    const bool isMenu = IsRole(role, kMenu) || IsRole(role, kMenuBar);
    if (role)
        CFRelease(role);
    if (!isMenu && level) {
        CFRelease(level);
        level = nullptr;
    }
    return level;
}

CFComparisonResult MenuInfoSingleton::isItemNameMatching(CFStringRef part, CFStringRef title)
{
    if (!part || !title)
        return kCFCompareLessThan;
    if (!HasPattern(part))
        return CFStringCompare(part, title, kCFCompareCaseInsensitive);
    // Strips the first and last characters, the markers; "<A|B>" becomes "A|B".
    CFStringRef inner = CFStringCreateWithSubstring(nullptr, part, CFRangeMake(1, CFStringGetLength(part) - 2));
    // Only the first wildcard counts. Without one, the inner text is treated as a choice list.
    CFRange wildcard = CFStringFind(inner, kMenuAccessRegexpWildcard, 0);
    const CFComparisonResult result
        = wildcard.location == kCFNotFound ? MatchChoices(inner, title) : MatchPrefix(inner, wildcard.location, title);
    CFRelease(inner);
    return result;
}

bool MenuInfoSingleton::isItemEnabled(AXUIElementRef element)
{
    if (!element)
        return false;
    CFTypeRef enabled = CopyAttribute(element, kEnabled);
    // Enabled only when the attribute is the shared true boolean. A missing attribute or any error
    // reads as disabled.
    const bool yes = enabled == kCFBooleanTrue;
    if (enabled)
        CFRelease(enabled);
    return yes;
}

#if TRELVO_MENUACCESS_PAGELAYOUT
bool MenuInfoSingleton::isItemEnabled(CFStringRef path, bool forceUpdate, AXUIElementRef* item)
{
    if (item)
        *item = nullptr;
    if (trl::VerifyAccessibilityAPIEnabled() != 0 || !path)
        return false;
    // With the force-update path, execMenuItem goes straight to pressForceUpdateItem. That press
    // ignores the checkEnabled argument and leaves _cachedItem untouched.
    if (forceUpdate)
        execMenuItem(kMenuAccessForceUpdateItem, false, false, true, false);
    AXUIElementRef found = getAXItemCopy(path);
    const bool enabled = isItemEnabled(found);
    // With item given, the caller takes over the found element's reference.
    if (item)
        *item = found;
    else if (found)
        CFRelease(found);
    return enabled;
}
#endif

// getAXItemCopy releases the acquired menu as soon as its accessibility element exists.
MenuRef MenuInfoSingleton::rootMenu() { return AcquireRootMenu(); }

void HideMenubarHandler(EventLoopTimerRef timer, void*)
{
    // Runs once from the timer installed by execMenuItem, undoing its ShowMenuBar and
    // DisableScreenUpdates.
    HideMenuBar();
    EnableScreenUpdates();
    RemoveEventLoopTimer(timer); // one-shot timers stay installed until removed
}
