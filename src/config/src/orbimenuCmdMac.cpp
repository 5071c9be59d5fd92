/*
 * Gives a command its row in a data-browser list. The row has a short-name cell with an edit
 * button, a name cell drawn as an icon and adornment beside text, drag flavors, help tags and
 * renaming. Draw, HitTest and DragRgn all get the name cell's geometry from LayOutName, so
 * drawing, clicks and drag outlines agree on one icon square and one text rectangle. SetText
 * stores a short-name override, or renames a user command through its palette, and then marks the
 * owning window as modified. The edit button's picture is a single IconRef shared by every row.
 */
#include "config/orbimenuCmdMac.h"

#include "config/RowDrawing.h"
#include "config/orbimenuMenuCmdsMac.h"
#include "FlatPopup.h"
#include "IconUtils.h"
#include "URLCommand.h"
#include "menus/seams/Text.h"
#include "standin/ppxui.h"

#include <algorithm>

RefCountUtils::Reference<IconRef> orbimenuCmdMac::sEditShortNameWidgetIcon;

namespace {

void MarkWindowModified(const DBx::DataBrowser& browser)
{
    // The window that owns the list's control is marked modified, which shows the edit as unsaved.
    SetWindowModified(GetControlOwner(browser.GetControl()), true);
}

bool HasImage(const orbimenu::ImageToken* image)
{
    return image && image->HasImage();
}

Rect QDRect(const CGRect& rect)
{
    // A QuickDraw Rect is top, left, bottom, right, with each value truncated to SInt16. For
    // example, x 10.7, y 3.2, width 20, height 20 gives {3, 10, 23, 30}.
    return Rect { SInt16(CGRectGetMinY(rect)), SInt16(CGRectGetMinX(rect)), SInt16(CGRectGetMaxY(rect)),
        SInt16(CGRectGetMaxX(rect)) };
}

}

orbimenuCmdMac::orbimenuCmdMac(CommandSet::c_CommandType* record, orbimenuCmdSet* parent) : orbimenuCmd(record, parent)
{
    // Only a construction that finds the icon empty fetches it. If the fetch fails, the icon stays
    // empty and the next construction tries again.
    if (!sEditShortNameWidgetIcon.AsConstRef())
        GetIconRef(kOnSystemDisk, 'macs', 'writ', sEditShortNameWidgetIcon.AsPtr());
}

orbimenuCmdMac::orbimenuCmdMac(CFURLRef url) : orbimenuCmd(nullptr, nullptr)
{
    // A URL command has no record and no parent, so what it does comes from the URLCommand proxy
    // installed here.
    SetProxy(std::make_unique<URLCommand>(url));
}

void orbimenuCmdMac::HandleNotification(DBx::ItemNotificationType<kDataBrowserItemSelected>, DataBrowser& browser, void*)
{
    // A selection starts editing the short-name column through EditIfClicked, the same as a double
    // click does.
    EditIfClicked(browser, kShortNameColumn);
}

void orbimenuCmdMac::HandleNotification(DBx::ItemNotificationType<kDataBrowserItemDoubleClicked>, DataBrowser& browser, void*)
{
    EditIfClicked(browser, kShortNameColumn);
}

IconRef orbimenuCmdMac::Icon() const
{
    const orbimenu::ImageToken* image = GetIconImage(kNormalIcon);
    // A command without a normal image gives a null IconRef.
    return image ? IconRef(*image) : nullptr;
}

PPx::CFString orbimenuCmdMac::Name() const
{
    return orbimenuCmd::Name();
}

CFStringRef orbimenuCmdMac::CopyText(ShortTag, const DataBrowser&) const
{
    const PPx::CFString shortName = ShortName();
    CFStringRef text = shortName.UseRef();
    const PPx::CFString name = Name();
    // When the short name equals the full name, the cell shows empty text. Because the caller
    // releases the result, a fresh empty string is created here, and the other path retains.
    if (name.IsValid() && CFStringCompare(text, name.Get(), 0) == kCFCompareEqualTo)
        return CFStringCreateWithCString(nullptr, "", kCFStringEncodingUTF8);
    CFRetain(text);
    return text;
}

OSStatus orbimenuCmdMac::SetText(ShortTag, const DataBrowser& browser, const CFStringRef& text)
{
    // The cell shows nothing while the short name is the name, so typing the name means no override.
    const PPx::CFString name = Name();
    const bool isName = text && name.IsValid() && CFStringCompare(text, name.Get(), 0) == kCFCompareEqualTo;
    if (ShortName(isName ? PPx::CFString("") : PPx::CFString(text, PPx::retain_Yes))) {
        // The command ID is sent only when something besides this row also holds the command
        // (use_count above 1).
        if (use_count() > 1)
            PPx::EventUtils::SendCommandID('sNam', GetWindowEventTarget(GetControlOwner(browser.GetControl())));
        MarkWindowModified(browser);
    }
    return noErr;
}

IconRef orbimenuCmdMac::CopyIcon(EditTag, const DataBrowser&) const
{
    IconRef icon = sEditShortNameWidgetIcon.AsConstRef();
    // Each caller gets its own reference, while the shared one is kept. With no icon, the result
    // is null.
    if (icon)
        AcquireIconRef(icon);
    return icon;
}

bool orbimenuCmdMac::AddDragFlavors(DataBrowser& browser, DragRef drag, DragItemRef* ioItem) const
{
    orbimenuItemMac::AddDragFlavors(browser, drag, ioItem);
    const orbimenuItemMac* self = this;
    // The flavor's data is this row's pointer value, sizeof self bytes, which means something only
    // inside this process.
    AddDragItemFlavor(drag, *ioItem, 'fntb', &self, sizeof self, 0);
    // With isLocal false, this allows no action for a drop outside the application.
    SetDragAllowableActions(drag, kDragActionNothing, false);
    return true;
}

orbimenuCmdMac::NameLayout orbimenuCmdMac::LayOutName(const CGRect& cell, bool withAdornment,
    DataBrowserItemState state) const
{
    // HitTest and DragRgn pass withAdornment false, so only the normal icon counts there; drawing
    // checks the rollover icon and the adornment.
    const bool icon = HasImage(GetIconImage(withAdornment ? kRolloverIcon : kNormalIcon));
    const bool adornment = withAdornment
        && HasImage(GetAdornment((state & kDataBrowserItemIsSelected) ? kSelectedAdornment : kUnselectedAdornment));
    const bool picture = icon || adornment;
    const CGFloat indent = HierarchyIndent(Depth(), !picture);
    const CGFloat x = cell.origin.x + indent;
    const CGFloat w = cell.size.width - indent;
    const CGFloat h = cell.size.height;
    // For example, a cell 200 wide and 18 high at x 0 with an indent of 30 gives w 170, side 18
    // and gap 23: the icon square is (30, y, 18, 18) and the text is (53, y, 147, 18). Without a
    // picture, side and gap are 0 and the text starts at the indent.
    const CGFloat side = picture ? std::min(w, h) : 0;
    const CGFloat gap = picture ? side + 5.0 : 0;
    return { CGRectMake(x, cell.origin.y, side, side), CGRectMake(x + gap, cell.origin.y, w - gap, h) };
}

void orbimenuCmdMac::Draw(NameTag, const DataBrowser& browser, DataBrowserItemState state, const CGRect& cell,
    CGContextRef context) const
{
    const orbimenu::ImageToken* icon = GetIconImage(kRolloverIcon);
    const orbimenu::ImageToken* adornment
        = GetAdornment((state & kDataBrowserItemIsSelected) ? kSelectedAdornment : kUnselectedAdornment);
    const NameLayout layout = LayOutName(cell, true, state);
    const CGRect& square = layout.iconSquare;
    // The graphics state is saved and restored around the pictures, so the text below is drawn
    // with the caller's state.
    CGContextSaveGState(context);
    if (HasImage(icon))
        icon->Draw(context, square);
    if (HasImage(adornment)) {
        const CGFloat aw = CGFloat(adornment->Width());
        const CGFloat ah = CGFloat(adornment->Height());
        const CGFloat y = cell.origin.y + cell.size.height / 2 - ah / 2;
        // With an icon, the adornment sits one point to its left; without one, it is centred in
        // the square. It is always centred vertically in the cell. For example, with square x 30,
        // width 18 and an adornment 8 wide, x is 21 beside an icon and 35 without one.
        const CGFloat x = HasImage(icon) ? square.origin.x - (aw + 1) : square.origin.x + square.size.width / 2 - aw / 2;
        adornment->Draw(context, CGRectMake(x, y, aw, ah));
    }
    CGContextRestoreGState(context);
    DBx::TextPropertyAccessor<kIconAndNameColumn, true>::Draw(NameTag(), browser, state, layout.text, context);
}

bool orbimenuCmdMac::HitTest(NameTag, const DataBrowser& browser, const CGRect& cell, const CGRect& mouse)
{
    const NameLayout layout = LayOutName(cell, false, 0);
    // A square of width 0 means there is no picture, so it is never hit.
    if (layout.iconSquare.size.width > 0 && CGRectIntersectsRect(layout.iconSquare, mouse))
        return true;
    return DBx::TextPropertyAccessor<kIconAndNameColumn, true>::HitTest(NameTag(), browser, layout.text, mouse);
}

void orbimenuCmdMac::DragRgn(NameTag, const DataBrowser& browser, const CGRect& cell, RgnHandle region)
{
    const NameLayout layout = LayOutName(cell, false, 0);
    if (layout.iconSquare.size.width <= 0) {
        DBx::TextPropertyAccessor<kIconAndNameColumn, true>::DragRgn(NameTag(), browser, layout.text, region);
        return;
    }
    const orbimenu::ImageToken* icon = GetIconImage(kNormalIcon);
    // An icon with an IconRef gets the icon accessor's outline. Otherwise the whole square is
    // added as a rectangle.
    if (IconRef(*icon))
        DBx::IconPropertyAccessor<kIconAndNameColumn, true>::DragRgn(NameTag(), browser, layout.iconSquare, region);
    else {
        const Rect square = QDRect(layout.iconSquare);
        RgnHandle iconRegion = NewRgn();
        RectRgn(iconRegion, &square);
        UnionRgn(region, iconRegion, region);
        DisposeRgn(iconRegion);
    }
    RgnHandle text = NewRgn();
    DBx::TextPropertyAccessor<kIconAndNameColumn, true>::DragRgn(NameTag(), browser, layout.text, text);
    // The text outline is built in its own region, joined into region and then freed, so region
    // ends up holding both the icon and the text.
    UnionRgn(region, text, region);
    DisposeRgn(text);
}

void orbimenuCmdMac::HelpContent(NameTag, const DataBrowser&, HMContentRequest, HMContentProvidedType* outProvided,
    HMHelpContentRec* content)
{
    const PPx::CFString name = Name();
    bool provided = false;
    // Each of the two help slots is tried. A tooltip that is missing or equals the name adds no
    // tag there.
    for (UInt16 index : { UInt16(kHMMinimumContentIndex), UInt16(kHMMaximumContentIndex) }) {
        const PPx::CFString tip = Tooltip(index);
        if (!tip.IsValid() || (name.IsValid() && CFStringCompare(tip.Get(), name.Get(), 0) == kCFCompareEqualTo))
            continue;
        content->content[index].contentType = kHMCFStringContent;
        // The help record gets its own retained reference, because the tip wrapper releases its
        // reference at the end of each pass.
        content->content[index].u.tagCFString = static_cast<CFStringRef>(CFRetain(tip.Get()));
        provided = true;
    }
    // The content is reported as provided only if at least one slot was filled.
    if (provided && outProvided)
        *outProvided = kHMContentProvided;
}

void orbimenuCmdMac::Draw(EditTag, const DataBrowser& browser, DataBrowserItemState state, const CGRect& cell,
    CGContextRef context) const
{
    // The edit button is drawn only on a selected row.
    if (state & kDataBrowserItemIsSelected)
        DBx::IconPropertyAccessor<kEditButtonColumn, true>::Draw(EditTag(), browser, state, RmInset(cell), context);
}

bool orbimenuCmdMac::HitTest(EditTag, const DataBrowser& browser, const CGRect& cell, const CGRect& mouse)
{
    return DBx::IconPropertyAccessor<kEditButtonColumn, true>::HitTest(EditTag(), browser, RmInset(cell), mouse);
}

DataBrowserTrackingResult orbimenuCmdMac::Track(EditTag, const DataBrowser& browser, const CGRect& cell,
    const CGPoint& start, UInt16 modifiers)
{
    // Like any button, it acts on a release over it: the press is tracked to its end, so the
    // release is not left over to swallow the next press in the window.
    if (TrackControlRect(this, browser.GetControl(), cell, start, modifiers)) {
        // The list hands its handle over const; editing is what the button is for.
        const_cast<DataBrowser&>(browser).Edit(this, kShortNameColumn);
    }
    // Tracking always ends here, whether or not the release was over the button.
    return kDataBrowserStopTracking;
}

orbimenuUserCmdMac::orbimenuUserCmdMac(CommandSet::c_CommandType* record, orbimenuCmdSet* parent)
    : orbimenuCmd(record, parent), orbimenuCmdMac(record, parent), orbimenuUserCmd(record, parent)
{
}

void orbimenuUserCmdMac::Clear()
{
    // Clearing a user command only beeps and changes nothing.
    SysBeep(1);
}

OSStatus orbimenuUserCmdMac::SetText(NameTag, const DataBrowser& browser, const CFStringRef& text)
{
    // If the browser's target row is not the menu-commands palette, or there is no record, the
    // rename is ignored and noErr is still returned.
    auto* palette = dynamic_cast<orbimenuMenuCmdsMac*>(DataBrowser::RowOf(browser.Target()));
    CommandSet::c_CommandType* record = Proxy() ? Proxy()->GetCommand() : nullptr;
    if (palette && record && palette->Rename(this, PPx::CFString(text, PPx::retain_Yes))) {
        // The record's name is set only after the palette accepts the rename, so a refused name
        // leaves the record and the window's modified mark as they were.
        record->set_Name(orbimenu::WideText(text));
        MarkWindowModified(browser);
    }
    return noErr;
}

void orbimenuUserCmdMac::HandleNotification(DBx::ItemNotificationType<kDataBrowserItemDoubleClicked>, DataBrowser& browser,
    void*)
{
    EditIfClicked(browser, kShortNameColumn);
}
