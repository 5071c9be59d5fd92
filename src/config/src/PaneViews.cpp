// The pane's view table: each control of the window, found by its ID, set up in the table's order.

#include "config/orbimenuConfigPane.h"

#include "IconUtils.h"
#include "QvxMacUtils.h"
#include "wheel/orbimenuWheelMac.h"

#include <standin/cf.h>
#include <standin/icon_files.h>
#include <standin/icons.h>
#include <standin/toolkit.h>
#include <standin/toolkit/buttons.h>

#include <climits>
#include <vector>

namespace {

// Looks up a subview of root by signature and index. A failing lookup throws instead of returning.
HIViewRef FindControl(HIViewRef root, OSType signature, SInt32 number)
{
    HIViewRef control = nullptr;
    PPx::ThrowIfOSError(HIViewFindByID(root, HIViewID { signature, number }, &control), "HIViewFindByID failed");
    return control;
}

// Throws when no PPx view object is attached to the control, so callers can dereference the result
// directly.
PPx::View* ViewOf(HIViewRef control)
{
    PPx::View* view = PPx::View::GetViewObject(control);
    PPx::ThrowIfNilCF(view);
    return view;
}

// The bundle's icon file registered as an icon and set as the button's content; the button keeps
// its own reference, the pane none.
void SetBundleIconContent(HIViewRef button, const char* name)
{
    PPx::CFString resource(name);
    CFURLRef url = CFBundleCopyResourceURL(qvx::GetBundle().UseRef(), resource.Get(), CFSTR("icns"), nullptr);
    PPx::ThrowIfNilCF(url);
    FSRef ref {};
    FSSpec spec {};
    // The resource URL is turned into an FSSpec for RegisterIconRefFromIconFile. The URL is
    // released whether or not that succeeds.
    const bool found = CFURLGetFSRef(url, &ref) && FSGetCatalogInfo(&ref, 0, nullptr, nullptr, &spec, nullptr) == noErr;
    CFRelease(url);
    IconRef icon = nullptr;
    // A missing icon file or a failed registration leaves the button's content unchanged and
    // raises no error.
    if (!found || RegisterIconRefFromIconFile('macs', 0, &spec, &icon) != noErr)
        return;
    ControlButtonContentInfo content {};
    content.contentType = kControlContentIconRef;
    content.u.iconRef = icon;
    SetBevelButtonContentInfo(button, &content);
    ReleaseIconRef(icon);
}

// Out of the layout: clicks go through, nothing drawn, not opaque; right edge on the wheel's left.
void SetUpBackdrop(HIViewRef control, HIViewRef wheel)
{
    HILayoutInfo layout {};
    HIViewGetLayoutInfo(control, &layout);
    layout.binding.right = HISideBinding { wheel, kHILayoutBindMin, 0 };
    HIViewSetLayoutInfo(control, &layout);
    // Two calls are used: the first adds IgnoresClicks, and the second adds DoesNotDraw while
    // clearing IsOpaque.
    HIViewChangeFeatures(control, kHIViewFeatureIgnoresClicks, 0);
    HIViewChangeFeatures(control, kHIViewFeatureDoesNotDraw, kHIViewFeatureIsOpaque);
}

}

void orbimenuConfigPane::SetUpList(DBID which, PPx::View* view)
{
    HIViewRef control = view->GetSysView();
    // The wrapper is owned by the slot for `which`, and any wrapper already there is destroyed.
    mLists[which] = std::make_unique<DBx::DataBrowser>(control);
    mLists[which]->AlternateRowStripes(true);
    // The list's single selected row is kept in its value.
    SetControl32BitMinimum(control, INT_MIN);
    // The full SInt32 range keeps any stored value from being clamped.
    SetControl32BitMaximum(control, INT_MAX);
    view->Invalidate();
    PPx::ControlArbitraryMessageDoer::Install(view->GetSysEventTarget());
    // The list is sorted by its 'ticn' column.
    mLists[which]->SortProperty('ticn');
    SetControlDragTrackingEnabled(control, true);
    PPxAux::DataBrowserItemNotificationDoer::Install(view->GetSysEventTarget());
}

void orbimenuConfigPane::SetUpViews(HIViewRef root)
{
    // The wheel is found first, because both backdrops bind their right edge to it further down.
    HIViewRef wheelControl = FindControl(root, 'Wdgt', 0);

    HIViewRef url = FindControl(root, 'url ', 0);
    PPx::ControlClickDoer::Install(ViewOf(url)->GetSysEventTarget());
    // The URL view is made clickable by clearing IgnoresClicks; the arrow gets the opposite
    // treatment.
    HIViewChangeFeatures(url, 0, kHIViewFeatureIgnoresClicks);

    SetImageViewImage(FindControl(root, 'logo', 0), CFSTR("Trelvo"), true);

    HIViewRef arrow = FindControl(root, 'arow', 0);
    HIViewChangeFeatures(arrow, kHIViewFeatureIgnoresClicks, 0);
    SetImageViewImage(arrow, CFSTR("Drag'n'drop ARROW"), false);

    mTabView = ViewOf(FindControl(root, 'tab ', 0));
    PPx::ControlClickDoer::Install(mTabView->GetSysEventTarget());

    // The result is unused. The call only makes setup throw when the 'fndr' control is absent.
    FindControl(root, 'fndr', 0);

    SetBundleIconContent(FindControl(root, 'Mod+', 0), "Plus");

    PPx::TextInputUnicodeForKeyEventDoer::Install(ViewOf(FindControl(root, 'desc', 0))->GetSysEventTarget());

    HIViewRef gear = FindControl(root, 'actn', 0);
    SetBundleIconContent(gear, "Gear");
    // The menu is reset to null so that a failed GetControlData leaves it null. The enabling
    // handler is installed only for a real menu.
    mGearMenu = nullptr;
    GetControlData(gear, 0, kControlBevelButtonMenuRefTag, sizeof mGearMenu, &mGearMenu, nullptr);
    if (mGearMenu)
        PPx::MenuEnableItemsDoer::Install(GetMenuEventTarget(mGearMenu));

    PPx::View* popup = ViewOf(FindControl(root, 'menu', -1));
    PopulateMenuSets(popup);
    HIViewRef popupControl = popup->GetSysView();
    HILayoutInfo layout {};
    HIViewGetLayoutInfo(popupControl, &layout);
    // A null view in the position centers the popup horizontally in its superview.
    layout.position.x = HIAxisPosition { nullptr, kHILayoutPositionCenter, 0 };
    HIViewSetLayoutInfo(popupControl, &layout);
    MenuRef popupMenu = nullptr;
    GetControlData(popupControl, 0, kControlPopupButtonMenuRefTag, sizeof popupMenu, &popupMenu, nullptr);
    // An empty or missing menu still gets the valid range 1 to 1. With 3 items the range is 1 to
    // 3, and item 1 is checked and selected.
    const SInt32 items = popupMenu ? CountMenuItems(popupMenu) : 0;
    if (popupMenu && items > 0)
        CheckMenuItem(popupMenu, 1, true);
    SetControl32BitMinimum(popupControl, 1);
    SetControl32BitMaximum(popupControl, std::max<SInt32>(items, 1));
    SetControl32BitValue(popupControl, 1);
    PPx::ControlArbitraryMessageDoer::Install(popup->GetSysEventTarget());
    PPx::ControlValueFieldChangedDoer::Install(popup->GetSysEventTarget());
    // The chosen menu set opens once the window runs.
    EventRef changed = nullptr;
    // The event is posted, not sent, so it is handled only after setup returns and the event loop
    // runs. The post target sends it to the popup's own handlers.
    CreateEvent(nullptr, kEventClassControl, kEventControlValueFieldChanged, GetCurrentEventTime(), 0, &changed);
    SetEventParameter(changed, kEventParamDirectObject, typeControlRef, sizeof popupControl, &popupControl);
    EventTargetRef popupTarget = popup->GetSysEventTarget();
    SetEventParameter(changed, kEventParamPostTarget, typeEventTargetRef, sizeof popupTarget, &popupTarget);
    PostEventToQueue(GetMainEventQueue(), changed, kEventPriorityStandard);
    // The queue keeps its own reference, so the local one is released right after posting.
    ReleaseEvent(changed);

    PPx::View* menuList = ViewOf(FindControl(root, 'DB  ', kMenuList));
    SetUpList(kMenuList, menuList);
    // Only the menu list loses the 'chbx' column and gets a drag-leave handler.
    RemoveDataBrowserTableViewColumn(menuList->GetSysView(), 'chbx');
    PPx::ControlDragLeaveDoer::Install(menuList->GetSysEventTarget());
    SetDataBrowserSelectionFlags(menuList->GetSysView(), 0x49);

    PPx::View* commandList = ViewOf(FindControl(root, 'DB  ', kCommandList));
    SetUpList(kCommandList, commandList);
    SetDataBrowserSelectionFlags(commandList->GetSysView(), 9);
    // The default inset is 12 when DataBrowserGetMetric is missing at run time. Checking for it by
    // name avoids calling an absent function.
    float inset = 12;
    if (standin::toolkit::RunTimeLookupPresent("DataBrowserGetMetric"))
        DataBrowserGetMetric(commandList->GetSysView(), kDataBrowserMetricCellContentInset, nullptr, &inset);
    DataBrowserListViewHeaderDesc header {};
    if (GetDataBrowserListViewHeaderDesc(commandList->GetSysView(), 'edit', &header) == noErr) {
        // The header title moves left by the cell inset; an inset of 12 gives titleOffset -12.
        header.titleOffset = SInt16(-inset);
        SetDataBrowserListViewHeaderDesc(commandList->GetSysView(), 'edit', &header);
        // The title string that GetDataBrowserListViewHeaderDesc returned is released here.
        if (header.titleString)
            CFRelease(header.titleString);
    }

    SetUpBackdrop(FindControl(root, 'cmds', 0), wheelControl);
    SetUpBackdrop(FindControl(root, 'inst', 0), wheelControl);

    // The wheel object wraps the control only after the backdrops are bound to it. It loads its
    // skin from a default-constructed FSObject.
    mWheel = std::make_unique<orbimenuWheelMac>(wheelControl);
    PPx::FSObject defaultSkin;
    mWheel->LoadSkin(defaultSkin);

    HIViewRef header1 = FindControl(root, 'hdr ', 1);
    PPx::View* headerView = ViewOf(header1);
    PPx::ControlClickDoer::Install(headerView->GetSysEventTarget());
    PPx::ControlContextualMenuClickDoer::Install(headerView->GetSysEventTarget());
    SInt32 headerHeight = 0;
    // The header's height is set to the theme's list header height, keeping its origin and width.
    GetThemeMetric(kThemeMetricListHeaderHeight, &headerHeight);
    HIRect frame {};
    HIViewGetFrame(header1, &frame);
    frame.size.height = headerHeight;
    HIViewSetFrame(header1, &frame);
    UInt32 columns = 0;
    GetDataBrowserTableViewColumnCount(header1, &columns);
    // With more than one column, the header's 'ticn' width is copied from the command list so the
    // two line up.
    if (columns > 1) {
        UInt16 width = 0;
        GetDataBrowserTableViewNamedColumnWidth(commandList->GetSysView(), 'ticn', &width);
        SetDataBrowserTableViewNamedColumnWidth(header1, 'ticn', width);
    }
    // Zeroed callback tables leave the header browser with no data or custom drawing callbacks.
    const DataBrowserCallbacks noCallbacks {};
    SetDataBrowserCallbacks(header1, &noCallbacks);
    const DataBrowserCustomCallbacks noCustom {};
    SetDataBrowserCustomCallbacks(header1, &noCustom);
}
