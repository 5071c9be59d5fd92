/*
 * Implements menus as reference-counted objects holding a 1-based list of items, plus pop-up and
 * contextual selection answered from queued choices rather than a user, with a record of each menu
 * shown. Every constructed menu is registered in a set, and entry points check it, so calls on a
 * null or destroyed MenuRef return an error or a neutral value. Items own copies of their text and
 * a retain on their submenu, both released when the item is deleted or the menu is destroyed.
 * PopUpMenuSelect sends the enable and opening events, snapshots the items, runs any queued look
 * while the menu counts as open, then consumes one queued choice. OpenPopUpMenu exposes the open
 * menu's visible lines to drawing code.
 */
#include "internal.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <unordered_set>

using namespace standin::toolkit::detail;

namespace {

// One menu entry. text is owned and released on deletion; submenu holds a retain taken through
// HoldMenu; enabled starts as the absence of kMenuItemAttrDisabled.
struct MenuItem {
    CFStringRef text = nullptr;
    MenuCommand command = 0;
    URefCon refCon = nullptr;
    UInt8 iconType = 0;
    Handle icon = nullptr;
    CharParameter mark = noMark;
    bool enabled = true;
    MenuItemAttributes attributes = 0;
    MenuRef submenu = nullptr;
};

// Registered once on first use and shared by every menu.
CFTypeID MenuTypeID()
{
    static const CFTypeID type = standin::cf::RegisterType("MenuRef");
    return type;
}

// Addresses of every menu constructed and not yet destroyed; Valid consults this set.
std::unordered_set<MenuRef>& LiveMenus()
{
    static std::unordered_set<MenuRef> live;
    return live;
}

// A queued pop-up answer: the item index to pick and the modifier states to announce first, in
// order.
struct ScriptedChoice {
    MenuItemIndex item;
    std::vector<UInt32> modifierChanges;
};

// First-in first-out; each PopUpMenuSelect call consumes at most one entry.
std::deque<ScriptedChoice>& Choices()
{
    static std::deque<ScriptedChoice> choices;
    return choices;
}

// One record per PopUpMenuSelect call, appended in call order; RecordItemsShown fills only the
// newest.
std::vector<standin::toolkit::PopUpRecord>& Shown()
{
    static std::vector<standin::toolkit::PopUpRecord> shown;
    return shown;
}

// Each callback runs once, inside the next pop-up, while that menu counts as open.
std::deque<std::function<void()>>& Lookers()
{
    static std::deque<std::function<void()>> lookers;
    return lookers;
}

// The pop-up currently being tracked; a null menu means none is open.
struct OpenPopUp {
    MenuRef menu = nullptr;
    SInt16 top = 0;
    SInt16 left = 0;
    MenuItemIndex popUpItem = 0;
};
OpenPopUp gOpen;

// Marks the menu open for the pictures until the pop-up returns; pop-ups opened inside one nest.
class OpenWhileTracking {
public:
    // Saves the outer value so the destructor restores it on every exit from the scope, including
    // an exception thrown by the look.
    explicit OpenWhileTracking(const OpenPopUp& open)
        : mSaved(gOpen)
    {
        gOpen = open;
    }
    ~OpenWhileTracking() { gOpen = mSaved; }
    OpenWhileTracking(const OpenWhileTracking&) = delete;
    OpenWhileTracking& operator=(const OpenWhileTracking&) = delete;

private:
    OpenPopUp mSaved;
};

}

// The constructor registers the object as live; the destructor unregisters it first, then releases
// the title, each item's text and submenu, and removes the handlers from its event target.
struct OpaqueMenuRef : standin::cf::Object {
    OpaqueMenuRef()
        : Object(MenuTypeID())
    {
        LiveMenus().insert(this);
    }
    ~OpaqueMenuRef() override
    {
        LiveMenus().erase(this);
        if (title)
            CFRelease(title);
        for (auto& item : items) {
            if (item.text)
                CFRelease(item.text);
            if (item.submenu)
                ReleaseMenu(item.submenu);
        }
        standin::events::RemoveAllHandlers(target.get());
    }

    MenuID id = 0;
    MenuAttributes attributes = 0;
    CFStringRef title = nullptr;
    std::vector<MenuItem> items;
    standin::events::TargetHandle target = standin::events::NewTarget();
    // Set by a host whose items' enabled state is worked out when asked.
    standin::toolkit::MenuItemEnabledQuery enabledQuery;

    // 1-based: index 1 is items[0]; 0 or anything past the end gives null.
    MenuItem* Item(MenuItemIndex index) { return index >= 1 && index <= items.size() ? &items[index - 1] : nullptr; }
};

namespace {

// A menu counts only while registered; null never does.
bool Valid(MenuRef menu) { return menu && LiveMenus().count(menu); }

// The item at a 1-based index of a live menu; null for a dead menu or a bad index.
MenuItem* ItemOf(MenuRef menu, MenuItemIndex index) { return Valid(menu) ? menu->Item(index) : nullptr; }

// Stores a copy of the text, or an empty string for null, so item text is never null once created.
MenuItem MakeItem(CFStringRef text, MenuItemAttributes attributes, MenuCommand command)
{
    MenuItem item;
    item.text = text ? CFStringCreateCopy(nullptr, text) : MakeString(u"");
    item.command = command;
    item.attributes = attributes;
    item.enabled = !(attributes & kMenuItemAttrDisabled);
    return item;
}

}

// Fails only for a null out pointer; id and attributes are stored as given.
OSStatus CreateNewMenu(MenuID id, MenuAttributes attributes, MenuRef* outMenu)
{
    if (!outMenu)
        return paramErr;
    auto* menu = new OpaqueMenuRef; // counted: ReleaseMenu frees it
    menu->id = id;
    menu->attributes = attributes;
    *outMenu = menu;
    return noErr;
}

OSStatus RetainMenu(MenuRef menu)
{
    if (!Valid(menu))
        return paramErr;
    menu->Retain();
    return noErr;
}

OSStatus ReleaseMenu(MenuRef menu)
{
    if (!Valid(menu))
        return paramErr;
    menu->Release();
    return noErr;
}

// A dead or null menu reports count 0, ID 0 and a null target rather than failing.
ItemCount GetMenuRetainCount(MenuRef menu) { return Valid(menu) ? ItemCount(menu->RetainCount()) : 0; }
Boolean IsValidMenu(MenuRef menu) { return Valid(menu); }
MenuID GetMenuID(MenuRef menu) { return Valid(menu) ? menu->id : 0; }
EventTargetRef GetMenuEventTarget(MenuRef menu) { return Valid(menu) ? menu->target.get() : nullptr; }
// Font settings are ignored; only validity is checked.
OSStatus SetMenuFont(MenuRef menu, SInt16, UInt16) { return Valid(menu) ? OSStatus(noErr) : OSStatus(paramErr); }

OSStatus ChangeMenuAttributes(MenuRef menu, MenuAttributes setThese, MenuAttributes clearThese)
{
    if (!Valid(menu))
        return paramErr;
    // Set bits are applied before cleared ones, so a bit in both ends cleared: 0b0001 with set
    // 0b0110 and clear 0b0100 gives 0b0011.
    menu->attributes = (menu->attributes | setThese) & ~clearThese;
    return noErr;
}

OSStatus GetMenuAttributes(MenuRef menu, MenuAttributes* outAttributes)
{
    if (!Valid(menu) || !outAttributes)
        return paramErr;
    *outAttributes = menu->attributes;
    return noErr;
}

OSStatus SetMenuTitleWithCFString(MenuRef menu, CFStringRef title)
{
    if (!Valid(menu))
        return paramErr;
    // The copy is taken before the old title is released, so passing the current title back in
    // works; null clears the title.
    CFStringRef copy = title ? CFStringCreateCopy(nullptr, title) : nullptr;
    if (menu->title)
        CFRelease(menu->title);
    menu->title = copy;
    return noErr;
}

// On success the caller gets a new string to release: a copy of the title, or an empty string when
// none was set.
OSStatus CopyMenuTitleAsCFString(MenuRef menu, CFStringRef* outTitle)
{
    if (!Valid(menu) || !outTitle)
        return paramErr;
    *outTitle = menu->title ? CFStringCreateCopy(nullptr, menu->title) : CFStringCreateWithCString(nullptr, "", kCFStringEncodingUTF8);
    return noErr;
}

OSStatus AppendMenuItemTextWithCFString(MenuRef menu, CFStringRef text, MenuItemAttributes attributes,
    MenuCommand commandID, MenuItemIndex* outIndex)
{
    if (!Valid(menu))
        return paramErr;
    // The new index equals the new count; a third append reports 3.
    menu->items.push_back(MakeItem(text, attributes, commandID));
    if (outIndex)
        *outIndex = MenuItemIndex(menu->items.size());
    return noErr;
}

OSStatus InsertMenuItemTextWithCFString(MenuRef menu, CFStringRef text, MenuItemIndex afterItem,
    MenuItemAttributes attributes, MenuCommand commandID)
{
    if (!Valid(menu))
        return paramErr;
    // afterItem 0 inserts at the front and anything past the end appends; with 5 items, afterItem
    // 2 makes the new item index 3.
    const std::size_t at = std::min<std::size_t>(afterItem, menu->items.size());
    menu->items.insert(menu->items.begin() + at, MakeItem(text, attributes, commandID));
    return noErr;
}

// The status from DeleteMenuItems is discarded.
void DeleteMenuItem(MenuRef menu, MenuItemIndex item) { DeleteMenuItems(menu, item, 1); }

OSStatus DeleteMenuItems(MenuRef menu, MenuItemIndex firstItem, ItemCount count)
{
    if (!Valid(menu) || !menu->Item(firstItem))
        return menuItemNotFoundErr;
    // The count is clipped to the items remaining: 4 items, first 3, count 10 gives end 4 and
    // removes items 3 and 4.
    const std::size_t end = std::min<std::size_t>(menu->items.size(), firstItem - 1 + count);
    // Each removed item's text and submenu are released before erase, since erasing the vector
    // entries does not release them.
    for (std::size_t i = firstItem - 1; i < end; ++i) {
        if (menu->items[i].text)
            CFRelease(menu->items[i].text);
        if (menu->items[i].submenu)
            ReleaseMenu(menu->items[i].submenu);
    }
    menu->items.erase(menu->items.begin() + (firstItem - 1), menu->items.begin() + end);
    return noErr;
}

UInt16 CountMenuItems(MenuRef menu) { return Valid(menu) ? UInt16(menu->items.size()) : 0; }

OSStatus CopyMenuItemTextAsCFString(MenuRef menu, MenuItemIndex index, CFStringRef* outText)
{
    // Returns a copy the caller releases; item text is never null, because MakeItem and
    // SetMenuItemTextWithCFString store an empty string for null.
    MenuItem* item = ItemOf(menu, index);
    if (!item || !outText)
        return menuItemNotFoundErr;
    *outText = CFStringCreateCopy(nullptr, item->text);
    return noErr;
}

OSStatus SetMenuItemTextWithCFString(MenuRef menu, MenuItemIndex index, CFStringRef text)
{
    MenuItem* item = ItemOf(menu, index);
    if (!item)
        return menuItemNotFoundErr;
    CFStringRef copy = text ? CFStringCreateCopy(nullptr, text) : MakeString(u"");
    CFRelease(item->text);
    item->text = copy;
    return noErr;
}

OSErr SetMenuItemRefCon(MenuRef menu, MenuItemIndex index, URefCon refCon)
{
    MenuItem* item = ItemOf(menu, index);
    if (!item)
        return OSErr(menuItemNotFoundErr);
    item->refCon = refCon;
    return noErr;
}

OSErr SetMenuItemIconHandle(MenuRef menu, MenuItemIndex index, UInt8 iconType, Handle iconHandle)
{
    MenuItem* item = ItemOf(menu, index);
    if (!item)
        return OSErr(menuItemNotFoundErr);
    // Clearing the handle also resets the type to 0, so a removed icon reports no type.
    item->iconType = iconHandle ? iconType : 0;
    item->icon = iconHandle;
    return noErr;
}

OSErr GetMenuItemIconHandle(MenuRef menu, MenuItemIndex index, UInt8* outIconType, Handle* outIconHandle)
{
    MenuItem* item = ItemOf(menu, index);
    if (!item || !outIconType || !outIconHandle)
        return OSErr(menuItemNotFoundErr);
    *outIconType = item->iconType;
    *outIconHandle = item->icon;
    return noErr;
}

OSErr GetMenuItemRefCon(MenuRef menu, MenuItemIndex index, URefCon* outRefCon)
{
    MenuItem* item = ItemOf(menu, index);
    if (!item || !outRefCon)
        return OSErr(menuItemNotFoundErr);
    *outRefCon = item->refCon;
    return noErr;
}

OSErr SetMenuItemCommandID(MenuRef menu, MenuItemIndex index, MenuCommand commandID)
{
    MenuItem* item = ItemOf(menu, index);
    if (!item)
        return OSErr(menuItemNotFoundErr);
    item->command = commandID;
    return noErr;
}

OSErr GetMenuItemCommandID(MenuRef menu, MenuItemIndex index, MenuCommand* outCommandID)
{
    MenuItem* item = ItemOf(menu, index);
    if (!item || !outCommandID)
        return OSErr(menuItemNotFoundErr);
    *outCommandID = item->command;
    return noErr;
}

OSStatus GetIndMenuItemWithCommandID(MenuRef menu, MenuCommand commandID, UInt32 index, MenuRef* outMenu,
    MenuItemIndex* outIndex)
{
    if (!Valid(menu))
        return paramErr;
    UInt32 seen = 0;
    for (std::size_t i = 0; i < menu->items.size(); ++i)
        if (menu->items[i].command == commandID && ++seen == std::max<UInt32>(index, 1)) {
            if (outMenu)
                *outMenu = menu;
            if (outIndex)
                *outIndex = MenuItemIndex(i + 1);
            return noErr;
        }
    return menuItemNotFoundErr;
}

void CheckMenuItem(MenuRef menu, MenuItemIndex item, Boolean checked) { SetItemMark(menu, item, checked ? checkMark : noMark); }

void SetItemMark(MenuRef menu, MenuItemIndex index, CharParameter mark)
{
    if (MenuItem* item = ItemOf(menu, index))
        item->mark = mark;
}

// A dead menu or bad index reports noMark rather than leaving the output untouched.
void GetItemMark(MenuRef menu, MenuItemIndex index, CharParameter* outMark)
{
    MenuItem* item = ItemOf(menu, index);
    if (outMark)
        *outMark = item ? item->mark : CharParameter(noMark);
}

void EnableMenuItem(MenuRef menu, MenuItemIndex index)
{
    if (MenuItem* item = ItemOf(menu, index))
        item->enabled = true;
}

void DisableMenuItem(MenuRef menu, MenuItemIndex index)
{
    if (MenuItem* item = ItemOf(menu, index))
        item->enabled = false;
}

// A query set through SetMenuItemEnabledQuery overrides the stored flag for every valid item;
// otherwise the stored flag answers.
Boolean IsMenuItemEnabled(MenuRef menu, MenuItemIndex index)
{
    MenuItem* item = ItemOf(menu, index);
    if (item && menu->enabledQuery)
        return menu->enabledQuery(menu, index);
    return item && item->enabled;
}

OSStatus ChangeMenuItemAttributes(MenuRef menu, MenuItemIndex index, MenuItemAttributes setThese,
    MenuItemAttributes clearThese)
{
    MenuItem* item = ItemOf(menu, index);
    if (!item)
        return menuItemNotFoundErr;
    item->attributes = (item->attributes | setThese) & ~clearThese;
    return noErr;
}

OSStatus GetMenuItemAttributes(MenuRef menu, MenuItemIndex index, MenuItemAttributes* outAttributes)
{
    MenuItem* item = ItemOf(menu, index);
    if (!item || !outAttributes)
        return menuItemNotFoundErr;
    *outAttributes = item->attributes;
    return noErr;
}

OSErr SetMenuItemHierarchicalMenu(MenuRef menu, MenuItemIndex index, MenuRef submenu)
{
    MenuItem* item = ItemOf(menu, index);
    if (!item)
        return OSErr(menuItemNotFoundErr);
    // Null removes the submenu; setting the same submenu again keeps it alive because HoldMenu
    // retains before it releases.
    HoldMenu(item->submenu, submenu);
    return noErr;
}

// The submenu is returned without an extra retain.
OSErr GetMenuItemHierarchicalMenu(MenuRef menu, MenuItemIndex index, MenuRef* outSubmenu)
{
    MenuItem* item = ItemOf(menu, index);
    if (!item || !outSubmenu)
        return OSErr(menuItemNotFoundErr);
    *outSubmenu = item->submenu;
    return noErr;
}

// The menu whose pop-up is being answered.
static MenuRef gSelecting = nullptr;

// The last pop-up record takes the items as the menu now shows them.
static void RecordItemsShown(MenuRef menu)
{
    // Nothing to fill until a pop-up has been shown.
    if (Shown().empty())
        return;
    standin::toolkit::PopUpRecord& record = Shown().back();
    // Cleared before refilling so repeat calls within one pop-up replace the snapshot; the four
    // vectors stay parallel, one entry per item, hidden items included.
    record.marks.clear();
    record.enabled.clear();
    record.texts.clear();
    record.hidden.clear();
    for (auto& item : menu->items) {
        record.marks.push_back(item.mark);
        record.enabled.push_back(item.enabled);
        record.texts.push_back(TextOf(item.text));
        record.hidden.push_back((item.attributes & kMenuItemAttrHidden) != 0);
    }
}

OSStatus UpdateInvalidMenuItems(MenuRef menu)
{
    if (!Valid(menu))
        return paramErr;
    // Only the menu being answered is re-snapshotted, so item changes made by handlers while it is
    // open reach its record.
    if (gSelecting == menu)
        RecordItemsShown(menu);
    return noErr;
}

namespace {

// Queued contextual answers; each ContextualMenuSelect consumes one.
std::deque<MenuItemIndex>& ContextualChoices()
{
    static std::deque<MenuItemIndex> choices;
    return choices;
}

std::vector<standin::toolkit::ContextualMenuRecord>& ContextualShown()
{
    static std::vector<standin::toolkit::ContextualMenuRecord> shown;
    return shown;
}

}

// Records the menu, location, help type, help label and item texts, sends the enable and opening
// events, then consumes one queued choice. An empty queue, choice 0 or an index past the end
// returns userCanceledErr with all outputs zeroed.
OSStatus ContextualMenuSelect(MenuRef menu, Point globalLocation, Boolean, UInt32 helpType,
    ConstStr255Param helpItemString, const AEDesc*, UInt32* outUserSelectionType, MenuID* outMenuID,
    MenuItemIndex* outMenuItem)
{
    if (!Valid(menu) || !outUserSelectionType || !outMenuID || !outMenuItem)
        return paramErr;
    standin::toolkit::ContextualMenuRecord record { menu->id, globalLocation, helpType, {}, {} };
    // A Pascal string: the first byte is the length and the text follows it.
    if (helpItemString)
        record.helpItem.assign(reinterpret_cast<const char*>(helpItemString + 1), helpItemString[0]);
    for (auto& item : menu->items)
        record.texts.push_back(TextOf(item.text));
    ContextualShown().push_back(record);
    for (EventKind kind : { kEventMenuEnableItems, kEventMenuOpening })
        SendSimple(menu->target.get(), kEventClassMenu, kind, typeMenuRef, &menu, sizeof menu);
    *outUserSelectionType = kCMNothingSelected;
    *outMenuID = 0;
    *outMenuItem = 0;
    if (ContextualChoices().empty())
        return userCanceledErr;
    const MenuItemIndex choice = ContextualChoices().front();
    ContextualChoices().pop_front();
    // The help value counts as help only with kCMHelpItemOtherHelp; otherwise it goes through the
    // item range check like any index.
    const bool help = choice == standin::toolkit::kContextualHelpChoice && helpType == kCMHelpItemOtherHelp;
    if (help) {
        *outUserSelectionType = kCMShowHelpSelected;
        return noErr;
    }
    if (choice == 0 || choice > menu->items.size())
        return userCanceledErr;
    *outUserSelectionType = kCMMenuItemSelected;
    *outMenuID = menu->id;
    *outMenuItem = choice;
    return noErr;
}

namespace standin::toolkit {

void QueueContextualChoice(MenuItemIndex item) { ContextualChoices().push_back(item); }
const std::vector<ContextualMenuRecord>& ContextualMenusShown() { return ContextualShown(); }
// Drops both the records and any choices not yet consumed.
void ClearContextualMenus()
{
    ContextualShown().clear();
    ContextualChoices().clear();
}

}

// Returns 0 for no choice, otherwise the menu ID in the high 16 bits and the item in the low 16:
// menu 130, item 3 gives 8519683.
SInt32 PopUpMenuSelect(MenuRef menu, SInt16 top, SInt16 left, MenuItemIndex popUpItem)
{
    if (!Valid(menu))
        return 0;
    // gSelecting names this menu for the call and reverts to the outer value afterward, so
    // UpdateInvalidMenuItems from handlers writes into this pop-up's record.
    struct Selecting {
        explicit Selecting(MenuRef menu) : saved(gSelecting) { gSelecting = menu; }
        ~Selecting() { gSelecting = saved; }
        MenuRef saved;
    } selecting(menu);
    // Pushed before the events are sent, so snapshots taken by handlers land in this record.
    Shown().push_back({ menu->id, top, left, popUpItem, {}, {}, {}, {} });
    for (EventKind kind : { kEventMenuEnableItems, kEventMenuOpening })
        SendSimple(menu->target.get(), kEventClassMenu, kind, typeMenuRef, &menu, sizeof menu);
    // Taken after the handlers ran, so enabling done in response to the events is captured.
    RecordItemsShown(menu);
    if (!Lookers().empty()) {
        // One look per pop-up; the menu counts as open only for this block and the outer state
        // returns at its end.
        const OpenWhileTracking open({ menu, top, left, popUpItem });
        // Removed from the queue before it runs, so a look that opens another pop-up hands that
        // pop-up the next look, not itself.
        const auto look = std::move(Lookers().front());
        Lookers().pop_front();
        look();
    }
    if (Choices().empty())
        return 0;
    const ScriptedChoice scripted = Choices().front();
    Choices().pop_front();
    // Each modifier state is set globally and then announced to the menu's target as a raw
    // modifiers-changed event, in queue order, before the choice is checked.
    for (UInt32 modifiers : scripted.modifierChanges) {
        standin::events::SetKeyModifiers(modifiers);
        EventRef event = nullptr;
        CreateEvent(nullptr, kEventClassKeyboard, kEventRawKeyModifiersChanged, 0, 0, &event);
        SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
        SendEventToEventTarget(event, menu->target.get());
        ReleaseEvent(event);
    }
    const MenuItemIndex choice = scripted.item;
    // A disabled, separator or missing item cannot be chosen.
    MenuItem* item = menu->Item(choice);
    if (!item || !item->enabled || (item->attributes & kMenuItemAttrSeparator))
        return 0;
    return (SInt32(menu->id) << 16) | choice;
}

namespace standin::toolkit {

// Ignored for dead menus; a query that tests false returns IsMenuItemEnabled to the stored flags.
void SetMenuItemEnabledQuery(MenuRef menu, MenuItemEnabledQuery query)
{
    if (Valid(menu))
        menu->enabledQuery = std::move(query);
}

// Consumed in order, one per later PopUpMenuSelect call, even when that call rejects the item.
void QueuePopUpChoice(MenuItemIndex item, std::vector<UInt32> modifierChanges)
{
    Choices().push_back({ item, std::move(modifierChanges) });
}
void ClearPopUpChoices() { Choices().clear(); }
const std::vector<PopUpRecord>& PopUpsShown() { return Shown(); }
void ClearPopUpsShown() { Shown().clear(); }

void WhileNextPopUpOpen(std::function<void()> look) { Lookers().push_back(std::move(look)); }

}

namespace standin::toolkit::detail {

// Retains the new menu before releasing the old one, so slot == menu keeps it alive; the slot ends
// up owning one retain.
void HoldMenu(MenuRef& slot, MenuRef menu)
{
    if (menu)
        RetainMenu(menu);
    if (slot)
        ReleaseMenu(slot);
    slot = menu;
}

// Empty when no pop-up is tracked or its menu is gone. Hidden items are skipped but each line
// keeps its full 1-based index, so with item 2 hidden the indices run 1, 3; enabled state goes
// through IsMenuItemEnabled, so any query applies.
std::optional<OpenMenu> OpenPopUpMenu()
{
    if (!Valid(gOpen.menu))
        return std::nullopt;
    OpenMenu open { gOpen.top, gOpen.left, gOpen.popUpItem, {} };
    for (std::size_t i = 0; i < gOpen.menu->items.size(); ++i) {
        const MenuItem& item = gOpen.menu->items[i];
        if (item.attributes & kMenuItemAttrHidden)
            continue;
        open.lines.push_back({ TextOf(item.text), item.mark, IsMenuItemEnabled(gOpen.menu, MenuItemIndex(i + 1)) != 0,
            (item.attributes & kMenuItemAttrSeparator) != 0, MenuItemIndex(i + 1) });
    }
    return open;
}

}
