// What the pane shows follows the menu-set pop-up and the menu list's single selected row: the list
// targets, the preview, the description field and the lower-left arrangement.

#include "config/orbimenuConfigPane.h"

#include "IconUtils.h"
#include "PaneFind.h"
#include "config/SelectionState.h"
#include "config/orbimenuMenuCmdsMac.h"
#include "config/orbimenuMenuMac.h"
#include "config/orbimenuMenuSetMac.h"
#include "wheel/orbimenuWheelMac.h"

#include <standin/cf.h>
#include <standin/toolkit.h>

namespace {

// A pop-up button's menu (control data).
constexpr OSType kPopupMenuRefTag = 'mhan';
// How far the command list and its header strip move between the two arrangements.
constexpr CGFloat kLowerLeftShift = 18;

// The description field, when the window has one of the right kind.
HIViewRef DescriptionField(WindowRef window)
{
    // Gives null both when no 'desc' view exists and when it is not backed by an EditUnicodeText
    // view object, so callers skip the field in either case.
    HIViewRef field = FindWindowView(window, 'desc', 0);
    if (!field || !dynamic_cast<PPx::EditUnicodeText*>(PPx::View::GetViewObject(field)))
        return nullptr;
    return field;
}

// With shorten the height drops by as much as the top moves, so the bottom edge stays put: a frame
// at y 100 with height 200 moved by 18 ends at y 118 with height 182, bottom still 300. A negative
// `by` reverses both.
void MoveDown(HIViewRef view, CGFloat by, bool shorten)
{
    HIRect frame {};
    HIViewGetFrame(view, &frame);
    frame.origin.y += by;
    if (shorten)
        frame.size.height -= by;
    HIViewSetFrame(view, &frame);
}

}

WindowRef orbimenuConfigPane::Window() const
{
    // The window is reached through the tab view, so mTabView must exist before this is called.
    return HIViewGetWindow(mTabView->GetSysView());
}

DBx::DataBrowser::Item* orbimenuConfigPane::ListTarget(DBID which) const
{
    return mLists[which] ? DBx::DataBrowser::RowOf(mLists[which]->Target()) : nullptr;
}

MenuRef orbimenuConfigPane::MenuSetMenu() const
{
    MenuRef menu = nullptr;
    if (mMenuSetPopup)
        GetControlData(mMenuSetPopup->GetSysView(), 0, kPopupMenuRefTag, sizeof menu, &menu, nullptr);
    return menu;
}

orbimenuMenuSetMac* orbimenuConfigPane::GetMenuSet(UInt16 index) const
{
    MenuRef menu = MenuSetMenu();
    if (!menu)
        return nullptr;
    // An index of 0 or past the last item stands for the pop-up's current value: with three items,
    // GetMenuSet(0) and GetMenuSet(7) both give the chosen set.
    if (index == 0 || index > CountMenuItems(menu))
        index = UInt16(mMenuSetPopup->GetValue());
    URefCon row = 0;
    // An item with no reference gives null, and the dynamic_cast gives null for a row that is not
    // a menu set.
    if (GetMenuItemRefCon(menu, index, &row) != noErr || !row)
        return nullptr;
    return dynamic_cast<orbimenuMenuSetMac*>(reinterpret_cast<DBx::DataBrowser::Item*>(row));
}

orbimenuItemMac* orbimenuConfigPane::SelectedItem(DBID which) const
{
    if (!mLists[which])
        return nullptr;
    return dynamic_cast<orbimenuItemMac*>(SingleSelectedRow(*mLists[which]));
}

bool orbimenuConfigPane::AddUserItem(orbimenuItemMac* row, DBx::DataBrowser& browser, DBx::DataBrowser::Item* container)
{
    if (!row)
        return false;
    DBx::DataBrowser::Item* item = row;
    // The new row is added under the container, made the only selection, then an 'Edit' command
    // sent to the browser's control starts editing it.
    browser.AddItems(1, &item, container, typeWildCard);
    browser.Select(item, kDataBrowserItemsAssign);
    PPx::EventUtils::SendCommandID('Edit', GetControlEventTarget(browser.GetControl()));
    return true;
}

bool orbimenuConfigPane::UpdateDescription(orbimenuUserMenuMac* menu) const
{
    if (!menu)
        return false;
    HIViewRef field = DescriptionField(Window());
    // A disabled field stands for a menu that is not a user menu, so nothing is read from it.
    if (!field || !IsControlEnabled(field))
        return false;
    CFStringRef text = nullptr;
    GetControlData(field, 0, kControlEditTextCFStringTag, sizeof text, &text, nullptr);
    // A field with no text gives an empty description; a copied text is adopted with retain_No.
    const PPx::CFString description = text ? PPx::CFString(text, PPx::retain_No) : PPx::CFString("");
    // Only when SetDescription reports true is the window marked modified.
    if (!menu->SetDescription(description))
        return false;
    SetWindowModified(Window(), true);
    return true;
}

void orbimenuConfigPane::ConfigureLowerLeftPane(WindowRef window, bool show)
{
    mTabView->SetVisible(show);
    const SInt32 tab = mTabView->GetValue();
    // Tab 1 shows the 'fndr' picture and tab 2 the command list; when the lower-left pane is
    // hidden, the command list shows whatever the tab.
    SetViewVisible(FindWindowView(window, 'fndr', 0), show && tab == 1);
    ControlRef commands = ListControl(kCommandList);
    HIViewSetVisible(commands, !show || tab == 2);

    // Visibility is set on every call, but the views move only when the arrangement changes;
    // mFirstSetArrangement remembers it, so repeated calls do not shift them again.
    if (show == mFirstSetArrangement)
        return;
    mFirstSetArrangement = show;
    // Going to the first set's arrangement moves the list down 18 and shortens it by 18; going
    // back moves it up 18 and lengthens it.
    const CGFloat shift = show ? kLowerLeftShift : -kLowerLeftShift;
    MoveDown(commands, shift, true);
    if (HIViewRef strip = FindWindowView(window, 'hdr ', 1)) {
        HIViewSetVisible(strip, !show || tab == 2);
        MoveDown(strip, shift, false);
    }
}

void orbimenuConfigPane::ShowChosenMenuSet()
{
    // The pop-up's check mark is on the chosen item alone.
    if (MenuRef menu = MenuSetMenu(); menu && mMenuSetPopup) {
        const SInt32 chosen = mMenuSetPopup->GetValue();
        for (MenuItemIndex item = CountMenuItems(menu); item > 0; --item)
            CheckMenuItem(menu, item, item == chosen);
    }
    orbimenuMenuSetMac* set = SelectedMenuSet();
    DBx::DataBrowser::Item* row = set;
    // Only when the chosen set differs from the menu list's target is the set opened and the
    // pop-up sent the kSelectionChangedMessage that DoControlArbitraryMessage reads to retarget
    // the lists.
    if (row != ListTarget(kMenuList) && mMenuSetPopup) {
        if (row)
            row->HandleNotification(DBx::DataBrowser::NullDB(), DBx::kItemNotificationOpen, nullptr);
        SendControlMessage(mMenuSetPopup->GetSysView(), kSelectionChangedMessage, row);
    }

    WindowRef window = Window();
    HIViewRef panel = FindWindowView(window, 'pane', 0);
    // With a set, the 'main' view shows; with none, the 'pane' panel shows instead and the window
    // slides to fit it.
    SetViewVisible(FindWindowView(window, 'main', 0), row != nullptr);
    SetViewVisible(panel, row == nullptr);
    if (row || !panel)
        return;
    Rect bounds {};
    GetWindowBounds(window, kWindowGlobalPortRgn, &bounds);
    HIRect frame {};
    HIViewGetFrame(panel, &frame);
    // The window's new size is the panel's frame measured from the window's top-left: a top of 50
    // and a panel maxY of 300 give a bottom of 350.
    bounds.bottom = SInt16(bounds.top + CGRectGetMaxY(frame));
    bounds.right = SInt16(bounds.left + CGRectGetMaxX(frame));
    TransitionWindow(window, kWindowSlideTransitionEffect, kWindowResizeTransitionAction, &bounds);
}

OSStatus orbimenuConfigPane::DoControlValueFieldChanged(PPx::SysCarbonEvent& ioEvent, ControlRef)
{
    // The default handler runs first so that the pop-up's value is already the new one when
    // ShowChosenMenuSet reads it.
    const OSStatus result = ioEvent.CallNextHandler();
    ShowChosenMenuSet();
    return result;
}

OSStatus orbimenuConfigPane::DoControlArbitraryMessage(PPx::SysCarbonEvent& ioEvent, ControlRef inControl)
{
    const OSStatus result = ioEvent.CallNextHandler();
    SInt16 message = 0;
    ioEvent.TryGetParameter(kEventParamControlMessage, typeSInt16, message);
    // Any other message keeps just the default handler's result.
    if (message != kSelectionChangedMessage)
        return result;
    void* parameter = nullptr;
    ioEvent.TryGetParameter(kEventParamControlParam, typeVoidPtr, parameter);
    auto* row = static_cast<DBx::DataBrowser::Item*>(parameter);

    ControlID id {};
    GetControlID(inControl, &id);
    const SInt32 chosen = mMenuSetPopup ? mMenuSetPopup->GetValue() : 0;
    WindowRef window = GetControlOwner(inControl);

    // The message from the pop-up retargets both lists: the set's palette is loaded first, then it
    // becomes the command list's target; choosing item 1 gives the first set's arrangement.
    if (id.id == -1) {
        ConfigureLowerLeftPane(window, chosen == 1);
        auto* set = dynamic_cast<orbimenuMenuSetMac*>(row);
        if (set) {
            orbimenuMenuCmds* palette = set->Palette();
            if (palette)
                palette->Load();
            mLists[kMenuList]->Target(set);
            // A palette that is not an orbimenuMenuCmdsMac leaves the command list with no target.
            mLists[kCommandList]->Target(dynamic_cast<orbimenuMenuCmdsMac*>(palette));
        } else {
            mLists[kMenuList]->Target(nullptr);
            mLists[kCommandList]->Target(nullptr);
        }
    } else if (id.id == kMenuList) {
        auto* set = dynamic_cast<orbimenuMenuSet*>(ListTarget(kMenuList));
        orbimenuMenuCmds* palette = set ? set->Palette() : nullptr;
        auto* menu = dynamic_cast<orbimenuMenuMac*>(row);
        mWheel->LoadMenu(menu, palette);

        if (HIViewRef field = DescriptionField(window)) {
            // Only user menus can be described; other rows show their text in a disabled field, or
            // an empty one.
            HIViewSetEnabled(field, dynamic_cast<orbimenuUserMenu*>(menu) != nullptr);
            CFStringRef text = menu ? menu->CopyText(orbimenuMenuMac::TextTag(), *mLists[kMenuList]) : nullptr;
            CFStringRef shown = text ? text : CFSTR("");
            SetControlData(field, 0, kControlEditTextCFStringTag, sizeof shown, &shown);
            // The copy from CopyText is released once the field has been given it.
            if (text)
                CFRelease(text);
        }

        auto* editable = dynamic_cast<DBx::DataBrowser::EditableItem*>(row);
        const bool canEdit = editable && editable->IsEditable();
        // The 'inst' view shows only outside the first set and only for an editable row.
        SetViewVisible(FindWindowView(window, 'inst', 0), chosen != 1 && canEdit);
        if (chosen != 1) {
            HIViewSetNeedsDisplay(ListControl(kCommandList), true);
        } else {
            // In the first set the tab view shows only for editable rows, and the picture stands
            // in for it otherwise.
            mTabView->SetVisible(canEdit);
            HIViewRef picture = FindWindowView(window, 'fndr', 0);
            SetViewVisible(picture, !canEdit || mTabView->GetValue() == 1);
            // The command list and its header strip stand over the tab view's second page rather than
            // inside it: they go with the tab view, or the picture would cover them.
            const bool commandsShown = canEdit && mTabView->GetValue() == 2;
            HIViewSetVisible(ListControl(kCommandList), commandsShown);
            SetViewVisible(FindWindowView(window, 'hdr ', 1), commandsShown);
            if (picture)
                SetImageViewImage(picture, canEdit ? CFSTR("Finder") : CFSTR("FinderDefault"), false);
        }
    }
    return result;
}

void orbimenuConfigPane::HandleNotification(DBx::ItemNotificationType<kDataBrowserSelectionSetChanged>,
    DBx::DataBrowser& browser, void*)
{
    // A change of selection set only updates the selection state; the contents follow from the
    // selection-changed message.
    UpdateSelectionState(browser);
}

OSStatus orbimenuConfigPane::DoDataBrowserItemNotification(PPx::SysCarbonEvent&, ControlRef, DataBrowserItemID inItem,
    DataBrowserItemNotification inMessage, DataBrowserItemDataRef)
{
    // Leaving a user menu writes the description field's text into it, which is when the typed
    // edits are kept.
    if (inMessage == kDataBrowserItemDeselected)
        UpdateDescription(dynamic_cast<orbimenuUserMenuMac*>(DBx::DataBrowser::RowOf(inItem)));
    return eventNotHandledErr;
}

OSStatus orbimenuConfigPane::DoTextInputUnicodeForKeyEvent(PPx::SysCarbonEvent&, const UniChar*, UInt32)
{
    // Marked even when the key changes nothing: the field's text is read only when the menu is left.
    SetWindowModified(Window(), true);
    // eventNotHandledErr lets the key go on to the field that is being typed in.
    return eventNotHandledErr;
}
