/*
 * Procedures registered per property ID take the row's PropertyAccessor and dynamic_cast it to the
 * accessor class that registered them. A row that lacks that class gets
 * errDataBrowserPropertyNotSupported; otherwise the procedure calls the row's virtual getter or
 * setter and moves the value through the item-data overloads in detail. Reference-counted values
 * travel in Owned, so each read is released once. The combined accessors (icon and text, menu and
 * text) inherit two value bases that share one PropertyAccessor. They split a cell with the
 * geometry helpers: the leading part is drawn or measured first, and the text goes after it.
 * Within one constructor, base constructors register before derived ones, so the most derived
 * class's procedures are the ones left for its ID.
 */
#pragma once
// Typed column accessors: a row takes one base per column it shows and answers for it through
// virtual operations; the accessors hold no data. Each constructor registers its procedures for
// its property ID, so the accessor type of the row built last decides for that ID.

#include "FlatPopup.h"
#include "databrowser/DBxAccessMethods.h"
#include "databrowser/DBxDrawing.h"
#include "databrowser/DBxOwned.h"

#include <memory>
#include <type_traits>

namespace DBx {

namespace detail {

// The item-data calls of each value type.
inline OSStatus PutItemData(DataBrowserItemDataRef data, CFStringRef value) { return SetDataBrowserItemDataText(data, value); }
inline OSStatus PutItemData(DataBrowserItemDataRef data, IconRef value) { return SetDataBrowserItemDataIcon(data, value); }
inline OSStatus PutItemData(DataBrowserItemDataRef data, MenuRef value) { return SetDataBrowserItemDataMenuRef(data, value); }
// The pointer type picks the overload, so RefCountedPropertyAccessor<T>::SetItemData reaches the
// matching getter just by declaring its local as T.
inline OSStatus TakeItemData(DataBrowserItemDataRef data, CFStringRef* value) { return GetDataBrowserItemDataText(data, value); }
inline OSStatus TakeItemData(DataBrowserItemDataRef data, IconRef* value) { return GetDataBrowserItemDataIcon(data, value); }
inline OSStatus TakeItemData(DataBrowserItemDataRef data, MenuRef* value) { return GetDataBrowserItemDataMenuRef(data, value); }

// Case ignored, numbers by value ("Item 2" before "item 10"); a row without text comes first.
inline SInt16 TextOrder(CFStringRef mine, CFStringRef theirs)
{
    // Null sorts first: a null mine against a set theirs gives -1, a set mine against a null
    // theirs gives 1, and two nulls tie at 0.
    if (!mine || !theirs)
        return SInt16(mine ? 1 : theirs ? -1 : 0);
    // CFStringCompare answers -1, 0 or 1, so the narrowing to SInt16 loses nothing; "Item 2"
    // against "item 10" gives -1.
    return SInt16(CFStringCompare(mine, theirs, kCFCompareCaseInsensitive | kCFCompareNumerically));
}

// Every column text: the views font, left, one line, shortened at its end to fit.
constexpr ThemeFontID kColumnFont = kThemeViewsFont;
constexpr SInt16 kColumnJustification = teFlushDefault;
// Horizontal space between a leading icon or pop-up widget and the text that follows it; TextAfter
// adds it to the text's x.
constexpr CGFloat kIconTextGap = 5.0;
constexpr CGFloat kPopUpTextGap = 2.0;

// QuickDraw order is top, left, bottom, right, each truncated toward zero; origin (10.7, 20.2)
// with size (30, 15) gives top 20, left 10, bottom 35, right 40.
inline Rect QDRect(const CGRect& r)
{
    return Rect { SInt16(r.origin.y), SInt16(r.origin.x), SInt16(r.origin.y + r.size.height),
        SInt16(r.origin.x + r.size.width) };
}

// The square an icon-and-name cell draws its icon in, in the control's coordinates: at the left,
// its bottom on the cell's bottom.
inline CGRect IconSquare(const CGRect& cell)
{
    // Only the size is taken from IconBounds. The square keeps IconBounds' x but is moved down; a
    // cell at y 100 with height 20 and a 16-point square puts the square at y 104.
    const CGRect square = IconBounds(cell, 0);
    return CGRectMake(square.origin.x, cell.origin.y + cell.size.height - square.size.height, square.size.width,
        square.size.height);
}

// What follows a leading part `width` wide: the gap is not taken off the width.
inline CGRect TextAfter(const CGRect& cell, CGFloat width, CGFloat gap)
{
    // A cell at x 0 and 200 wide, with a 16-wide icon and gap 5, gives text at x 21 and 184 wide,
    // so its right edge is at 205.
    return CGRectMake(cell.origin.x + width + gap, cell.origin.y, cell.size.width - width, cell.size.height);
}

// Has the list redraw one column of the row whose accessor this is.
void RefreshCell(const DataBrowser& browser, PropertyAccessor& row, DataBrowserPropertyID property);

// The cell rectangle plays no part: a drop is judged for the row as a whole, and its bool becomes
// flags 1 or 0.
inline DataBrowserDragFlags AcceptDropOnRow(PropertyAccessor& row, DataBrowser& browser, DragRef drag)
{
    return row.AcceptDragItem(browser, drag) ? 1 : 0;
}

}

// A column holding a plain value. When T is unsigned short, it travels as a theme button value;
// any other T travels as a Boolean. Only GetProperty must be supplied; every other operation has a
// default answer.
template <typename T, DataBrowserPropertyID ID>
class GenericPropertyAccessor : public virtual SpecificPropertyAccessor<ID> {
public:
    using Tag = PropertyIDType<ID>;

    // The row's value; the pointer argument is passed null.
    virtual T GetProperty(Tag, const DataBrowser& browser, T* unused) const = 0;
    // By default the column is read-only, so an edit in the list comes back as
    // errDataBrowserPropertyNotSupported.
    virtual OSStatus SetProperty(Tag, const DataBrowser&, const T&) { return errDataBrowserPropertyNotSupported; }
    // The default order is stable within a run but unrelated to the values. A row wanting value
    // order overrides this.
    virtual SInt16 CompareWith(Tag, const GenericPropertyAccessor& other, const DataBrowser&, T*) const
    {
        return AddressOrder(this, &other);
    }
    virtual void Draw(Tag, const DataBrowser&, DataBrowserItemState, const CGRect&, CGContextRef) const {}
    virtual bool HitTest(Tag, const DataBrowser&, const CGRect&, const CGRect&) { return false; }
    virtual DataBrowserTrackingResult Track(Tag, const DataBrowser&, const CGRect&, const CGPoint&, UInt16)
    {
        return kDataBrowserNothingHit;
    }
    virtual void DragRgn(Tag, const DataBrowser&, const CGRect&, RgnHandle) {}
    // Drops go to the row's AcceptDragItem whatever the column or cell.
    virtual DataBrowserDragFlags AcceptDrag(Tag, DataBrowser& browser, const CGRect&, DragRef drag)
    {
        return detail::AcceptDropOnRow(*this, browser, drag);
    }
    // Forwards to the row's ReceiveDragItem; the drag flags are not passed on.
    virtual bool RecieveDrag(Tag, DataBrowser& browser, DataBrowserDragFlags, DragRef drag)
    {
        return this->ReceiveDragItem(browser, drag);
    }
    virtual void HelpContent(Tag, const DataBrowser&, HMContentRequest, HMContentProvidedType*, HMHelpContentRec*) {}

    // The registered get procedure. A null row, or a row without this exact accessor, answers
    // errDataBrowserPropertyNotSupported. The pointer argument of GetProperty is always passed
    // null here.
    static OSStatus GetItemData(PropertyAccessor* row, const DataBrowser& browser, DataBrowserItemDataRef data)
    {
        auto* accessor = row ? dynamic_cast<GenericPropertyAccessor*>(row) : nullptr;
        if (!accessor)
            return errDataBrowserPropertyNotSupported;
        const T value = accessor->GetProperty(Tag(), browser, nullptr);
        // Chosen at compile time, so a T other than unsigned short must convert to Boolean.
        if constexpr (std::is_same_v<T, unsigned short>)
            return SetDataBrowserItemDataButtonValue(data, ThemeButtonValue(value));
        else
            return SetDataBrowserItemDataBooleanValue(data, Boolean(value));
    }
    // The registered set procedure. The status of the item-data read is not checked, so when that
    // read fails, SetProperty receives the 0 or false the local started with.
    static OSStatus SetItemData(PropertyAccessor* row, const DataBrowser& browser, DataBrowserItemDataRef data)
    {
        auto* accessor = row ? dynamic_cast<GenericPropertyAccessor*>(row) : nullptr;
        if (!accessor)
            return errDataBrowserPropertyNotSupported;
        if constexpr (std::is_same_v<T, unsigned short>) {
            ThemeButtonValue value = 0;
            GetDataBrowserItemDataButtonValue(data, &value);
            return accessor->SetProperty(Tag(), browser, T(value));
        } else {
            Boolean value = false;
            GetDataBrowserItemDataBooleanValue(data, &value);
            return accessor->SetProperty(Tag(), browser, T(value));
        }
    }

protected:
    // Runs for every row constructed, not once per type. Each time it registers this class's own
    // GetItemData and SetItemData for ID.
    GenericPropertyAccessor() { RegisterAccessor<GenericPropertyAccessor, GenericPropertyAccessor, ID>(&GetItemData, &SetItemData); }
};

// A column whose value is a reference-counted handle, such as a string, icon or menu, matching the
// ReleaseReference and PutItemData overloads. CopyProperty must return a reference the caller
// owns. GetProperty wraps that reference in Owned, so every read here releases it once.
template <typename T, DataBrowserPropertyID ID>
class RefCountedPropertyAccessor : public virtual SpecificPropertyAccessor<ID> {
public:
    using Tag = PropertyIDType<ID>;

    // An owned reference (the caller releases it), or null; the pointer argument is passed null.
    virtual T CopyProperty(Tag, const DataBrowser& browser, T* unused) const = 0;
    // Subclasses override this and CopyProperty together, pointing both at their own named
    // getters.
    virtual Owned<T> GetProperty(Tag, const DataBrowser& browser, T*) const
    {
        return Owned<T>(CopyProperty(Tag(), browser, nullptr));
    }
    virtual OSStatus SetProperty(Tag, const DataBrowser&, const T&) { return errDataBrowserPropertyNotSupported; }
    virtual SInt16 CompareWith(Tag, const RefCountedPropertyAccessor& other, const DataBrowser&, T*) const
    {
        return AddressOrder(this, &other);
    }
    virtual void Draw(Tag, const DataBrowser&, DataBrowserItemState, const CGRect&, CGContextRef) const {}
    virtual bool HitTest(Tag, const DataBrowser&, const CGRect&, const CGRect&) { return false; }
    virtual DataBrowserTrackingResult Track(Tag, const DataBrowser&, const CGRect&, const CGPoint&, UInt16)
    {
        return kDataBrowserNothingHit;
    }
    virtual void DragRgn(Tag, const DataBrowser&, const CGRect&, RgnHandle) {}
    virtual DataBrowserDragFlags AcceptDrag(Tag, DataBrowser& browser, const CGRect&, DragRef drag)
    {
        return detail::AcceptDropOnRow(*this, browser, drag);
    }
    virtual bool RecieveDrag(Tag, DataBrowser& browser, DataBrowserDragFlags, DragRef drag)
    {
        return this->ReceiveDragItem(browser, drag);
    }
    virtual void HelpContent(Tag, const DataBrowser&, HMContentRequest, HMContentProvidedType*, HMHelpContentRec*) {}

    // A null value is reported as errDataBrowserPropertyNotSupported rather than stored as empty.
    // The Owned releases the reference as soon as this returns, right after PutItemData.
    static OSStatus GetItemData(PropertyAccessor* row, const DataBrowser& browser, DataBrowserItemDataRef data)
    {
        auto* accessor = row ? dynamic_cast<RefCountedPropertyAccessor*>(row) : nullptr;
        if (!accessor)
            return errDataBrowserPropertyNotSupported;
        Owned<T> value = accessor->GetProperty(Tag(), browser, nullptr);
        if (!value)
            return errDataBrowserPropertyNotSupported;
        return detail::PutItemData(data, value.Get());
    }
    // Whatever the read returns is released when value goes out of scope, so SetProperty may use
    // the reference only during the call and must take its own reference to keep it. When the read
    // leaves it null, SetProperty gets null and nothing is released.
    static OSStatus SetItemData(PropertyAccessor* row, const DataBrowser& browser, DataBrowserItemDataRef data)
    {
        auto* accessor = row ? dynamic_cast<RefCountedPropertyAccessor*>(row) : nullptr;
        if (!accessor)
            return errDataBrowserPropertyNotSupported;
        T read = nullptr;
        detail::TakeItemData(data, &read);
        const Owned<T> value(read);
        return accessor->SetProperty(Tag(), browser, read);
    }

protected:
    // Registers this level's get and set procedures. The constructors of derived accessors run
    // later and register again for the same ID.
    RefCountedPropertyAccessor()
    {
        RegisterAccessor<RefCountedPropertyAccessor, RefCountedPropertyAccessor, ID>(&GetItemData, &SetItemData);
    }
};

// Text columns route the generic property calls to CopyText, GetText and SetText, the ones a row
// overrides. Drawing, hit testing and the drag region all use the same font, state and
// justification, so the area that responds matches what is drawn.
template <DataBrowserPropertyID ID, bool = true>
class TextPropertyAccessor : public RefCountedPropertyAccessor<CFStringRef, ID> {
public:
    using Tag = PropertyIDType<ID>;

    CFStringRef CopyProperty(Tag, const DataBrowser& browser, CFStringRef*) const override { return CopyText(Tag(), browser); }
    Owned<CFStringRef> GetProperty(Tag, const DataBrowser& browser, CFStringRef*) const override { return GetText(Tag(), browser); }
    OSStatus SetProperty(Tag, const DataBrowser& browser, const CFStringRef& text) override { return SetText(Tag(), browser, text); }
    // The other row's GetProperty is virtual, so rows that override their text differently still
    // compare by what each one shows.
    SInt16 CompareWith(Tag, const RefCountedPropertyAccessor<CFStringRef, ID>& other, const DataBrowser& browser,
        CFStringRef*) const override
    {
        const Owned<CFStringRef> mine = this->GetProperty(Tag(), browser, nullptr);
        const Owned<CFStringRef> theirs = other.GetProperty(Tag(), browser, nullptr);
        return detail::TextOrder(mine.Get(), theirs.Get());
    }

    // The item state is ignored: the look depends only on DrawState of the list, not on selection.
    void Draw(Tag, const DataBrowser& browser, DataBrowserItemState, const CGRect& cell, CGContextRef context) const override
    {
        const Owned<CFStringRef> text = this->GetProperty(Tag(), browser, nullptr);
        DrawTextBox(text.Get(), detail::kColumnFont, DrawState(browser), false, cell, detail::kColumnJustification, context,
            false);
    }
    // Only the text's drawn bounds count, not the whole cell, so a click in the blank space after
    // a short name misses.
    bool HitTest(Tag, const DataBrowser& browser, const CGRect& cell, const CGRect& mouse) override
    {
        return CGRectIntersectsRect(BoundsOfText(browser, cell), mouse);
    }
    DataBrowserTrackingResult Track(Tag, const DataBrowser&, const CGRect&, const CGPoint&, UInt16) override
    {
        return kDataBrowserContentHit;
    }
    // The region is a single rectangle, the text bounds after QDRect truncation.
    void DragRgn(Tag, const DataBrowser& browser, const CGRect& cell, RgnHandle region) override
    {
        const Rect bounds = detail::QDRect(BoundsOfText(browser, cell));
        RectRgn(region, &bounds);
    }
    // Where the text lands in the cell, shortened as drawn.
    CGRect BoundsOfText(const DataBrowser& browser, const CGRect& cell) const
    {
        // This measures what CopyText returns, while Draw goes through GetProperty and GetText. A
        // row that overrides GetText alone is therefore drawn from one text and measured from
        // another.
        CFStringRef text = CopyText(Tag(), browser);
        const CGRect bounds = TextBoxBounds(text, detail::kColumnFont, DrawState(browser), false, cell,
            detail::kColumnJustification);
        // CFRelease must not be given null, hence the test.
        if (text)
            CFRelease(text);
        return bounds;
    }

    virtual DataBrowserPropertyType DataType() const { return kDataBrowserTextType; }
    // By default the property ID as a string, so an unoverridden 'text' column shows "text".
    virtual CFStringRef CopyText(Tag, const DataBrowser&) const { return CreateTypeStringWithOSType(ID); }
    // The chain is GetProperty, then GetText, then CopyProperty, then CopyText. An override
    // anywhere in it must not call back into GetProperty, or the calls recurse without end.
    virtual Owned<CFStringRef> GetText(Tag, const DataBrowser& browser) const
    {
        return Owned<CFStringRef>(this->CopyProperty(Tag(), browser, nullptr));
    }
    // Not editable unless a row says so.
    virtual OSStatus SetText(Tag, const DataBrowser&, const CFStringRef&) { return errDataBrowserPropertyNotSupported; }

protected:
    // Registration happens in RefCountedPropertyAccessor's constructor; this class adds none.
    TextPropertyAccessor() = default;
};

// Icon columns: the row must supply CopyIcon, and may supply a transform. The icon is drawn at the
// cell's left. The hit area and drag outline follow the icon's own shape centred in the given
// rectangle.
template <DataBrowserPropertyID ID, bool = true>
class IconPropertyAccessor : public RefCountedPropertyAccessor<IconRef, ID> {
public:
    using Tag = PropertyIDType<ID>;
    using IconBase = RefCountedPropertyAccessor<IconRef, ID>;

    IconRef CopyProperty(Tag, const DataBrowser& browser, IconRef*) const override { return CopyIcon(Tag(), browser); }
    Owned<IconRef> GetProperty(Tag, const DataBrowser& browser, IconRef*) const override { return GetIcon(Tag(), browser); }
    OSStatus SetProperty(Tag, const DataBrowser& browser, const IconRef& icon) override { return SetIcon(Tag(), browser, icon); }

    // The rectangle DrawIconIn returns is not used here; IconAndTextPropertyAccessor uses it to
    // place its text.
    void Draw(Tag, const DataBrowser& browser, DataBrowserItemState, const CGRect& cell, CGContextRef context) const override
    {
        DrawIconIn(browser, cell, context);
    }
    // Both rectangles go to QuickDraw form, and Icon Services tests the mouse rectangle against
    // the icon's shape. A null icon is passed on as it is.
    bool HitTest(Tag, const DataBrowser& browser, const CGRect& rect, const CGRect& mouse) override
    {
        const Owned<IconRef> icon = GetIcon(Tag(), browser);
        const Rect test = detail::QDRect(mouse);
        const Rect iconRect = detail::QDRect(rect);
        return RectInIconRef(&test, &iconRect, kAlignAbsoluteCenter, kIconServicesNormalUsageFlag, icon.Get());
    }
    DataBrowserTrackingResult Track(Tag, const DataBrowser&, const CGRect&, const CGPoint&, UInt16) override
    {
        return kDataBrowserContentHit;
    }
    // Fills the region with the icon's outline, aligned as HitTest aligns it, so the dragged shape
    // and the clickable shape agree.
    void DragRgn(Tag, const DataBrowser& browser, const CGRect& rect, RgnHandle region) override
    {
        const Owned<IconRef> icon = GetIcon(Tag(), browser);
        const Rect iconRect = detail::QDRect(rect);
        IconRefToRgn(region, &iconRect, kAlignAbsoluteCenter, kIconServicesNormalUsageFlag, icon.Get());
    }

    virtual DataBrowserPropertyType DataType() const { return kDataBrowserIconType; }
    virtual IconTransformType GetIconTransform(Tag, const DataBrowser&) const { return kTransformNone; }
    virtual IconRef CopyIcon(Tag, const DataBrowser& browser) const = 0;
    virtual Owned<IconRef> GetIcon(Tag, const DataBrowser& browser) const
    {
        return Owned<IconRef>(this->CopyProperty(Tag(), browser, nullptr));
    }
    virtual OSStatus SetIcon(Tag, const DataBrowser&, const IconRef&) { return errDataBrowserPropertyNotSupported; }

    // The icon, then its transform.
    static OSStatus GetItemData(PropertyAccessor* row, const DataBrowser& browser, DataBrowserItemDataRef data)
    {
        // Any failure, such as a null icon, returns at once, and then no transform is set.
        if (const OSStatus status = IconBase::GetItemData(row, browser, data))
            return status;
        // The base already found this row to be an icon row of ID. A row that has that base
        // without this class keeps its icon and answers noErr.
        auto* accessor = dynamic_cast<IconPropertyAccessor*>(row);
        if (!accessor)
            return noErr;
        return SetDataBrowserItemDataIconTransform(data, accessor->GetIconTransform(Tag(), browser));
    }

protected:
    // Plots the icon at the cell's left in the flipped context, inside a saved graphics state;
    // answers where, in the flipped coordinates.
    CGRect DrawIconIn(const DataBrowser& browser, const CGRect& cell, CGContextRef context) const
    {
        // Whatever the transform changes in the context is undone by the restore. Later drawing in
        // the same context, such as the text IconAndTextPropertyAccessor draws next, is then
        // unaffected.
        CGContextSaveGState(context);
        const Owned<IconRef> icon = GetIcon(Tag(), browser);
        const CGRect flipped = TransformContextAndBounds(browser.GetControl(), context, cell);
        const CGRect drawn = DrawIcon(icon.Get(), flipped, 0, GetIconTransform(Tag(), browser), nullptr, context);
        CGContextRestoreGState(context);
        return drawn;
    }

    // Only a get procedure is passed: an icon column offers no edit path of its own.
    IconPropertyAccessor() { RegisterAccessor<IconPropertyAccessor, IconPropertyAccessor, ID>(&GetItemData, nullptr); }
};

// Both value bases share one SpecificPropertyAccessor<ID> and PropertyAccessor through virtual
// inheritance, so the list sees one row part. The row supplies CopyIcon and CopyText separately,
// and the text sits after the icon.
template <DataBrowserPropertyID ID, bool = true>
class IconAndTextPropertyAccessor : public IconPropertyAccessor<ID, true>, public TextPropertyAccessor<ID, true> {
public:
    using Tag = PropertyIDType<ID>;
    using TextBase = RefCountedPropertyAccessor<CFStringRef, ID>;

    using IconPart = IconPropertyAccessor<ID, true>;
    using TextPart = TextPropertyAccessor<ID, true>;

    // One override serves both bases' DataType, which removes the ambiguity between them.
    DataBrowserPropertyType DataType() const override { return kDataBrowserIconAndTextType; }
    // The text starts after the width the icon was actually drawn at; a 16-wide icon in a cell at
    // x 0 puts the text at x 21.
    void Draw(Tag, const DataBrowser& browser, DataBrowserItemState state, const CGRect& cell, CGContextRef context) const override
    {
        const CGRect icon = this->DrawIconIn(browser, cell, context);
        TextPart::Draw(Tag(), browser, state, detail::TextAfter(cell, icon.size.width, detail::kIconTextGap), context);
    }
    // A click counts if it hits either the icon's shape in IconSquare or the text placed after
    // that square.
    bool HitTest(Tag, const DataBrowser& browser, const CGRect& cell, const CGRect& mouse) override
    {
        const CGRect square = detail::IconSquare(cell);
        return IconPart::HitTest(Tag(), browser, square, mouse)
            || TextPart::HitTest(Tag(), browser, detail::TextAfter(cell, square.size.width, detail::kIconTextGap), mouse);
    }
    DataBrowserTrackingResult Track(Tag, const DataBrowser&, const CGRect&, const CGPoint&, UInt16) override
    {
        return kDataBrowserContentHit;
    }
    // The icon's outline joined with the text's rectangle.
    void DragRgn(Tag, const DataBrowser& browser, const CGRect& cell, RgnHandle region) override
    {
        const CGRect square = detail::IconSquare(cell);
        IconPart::DragRgn(Tag(), browser, square, region);
        // The temporary region is disposed of on every exit, exceptions included.
        const std::unique_ptr<OpaqueRgnHandle, void (*)(RgnHandle)> text(NewRgn(), DisposeRgn);
        TextPart::DragRgn(Tag(), browser, detail::TextAfter(cell, square.size.width, detail::kIconTextGap), text.get());
        // The union is written back into region, so the caller's region ends up holding both
        // shapes.
        UnionRgn(region, text.get(), region);
    }
    // Each of these same-signature functions overrides the icon base's and the text base's version
    // at once, so the list gets one answer whichever base it calls through.
    DataBrowserDragFlags AcceptDrag(Tag, DataBrowser& browser, const CGRect&, DragRef drag) override
    {
        return detail::AcceptDropOnRow(*this, browser, drag);
    }
    bool RecieveDrag(Tag, DataBrowser& browser, DataBrowserDragFlags, DragRef drag) override
    {
        return this->ReceiveDragItem(browser, drag);
    }
    void HelpContent(Tag, const DataBrowser&, HMContentRequest, HMContentProvidedType*, HMHelpContentRec*) override {}

    // Icon and transform (their status unused), then the text, whose status counts.
    static OSStatus GetItemData(PropertyAccessor* row, const DataBrowser& browser, DataBrowserItemDataRef data)
    {
        IconPropertyAccessor<ID, true>::GetItemData(row, browser, data);
        // Example: a row with no icon but a name gets errDataBrowserPropertyNotSupported from the
        // icon step, which is dropped, and then noErr from the text.
        return TextBase::GetItemData(row, browser, data);
    }

protected:
    IconAndTextPropertyAccessor()
    {
        // Editing goes through TextBase::SetItemData and so reaches SetText; the icon has no set
        // path here.
        RegisterAccessor<IconAndTextPropertyAccessor, TextPropertyAccessor<ID, true>, ID>(&GetItemData, &TextBase::SetItemData);
    }
};

// The menu's CompareWith, CopyProperty and GetProperty hide the text accessor's on purpose: the
// row's property is its menu, and a call with a null pointer or another menu row must find them alone.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverloaded-virtual"
template <DataBrowserPropertyID ID>
class MenuPropertyAccessor : public TextPropertyAccessor<ID, true>, public RefCountedPropertyAccessor<MenuRef, ID> {
public:
    using Tag = PropertyIDType<ID>;
    using MenuBase = RefCountedPropertyAccessor<MenuRef, ID>;

    // The menu is the property and its current item's text is what is drawn; the row supplies
    // CopyMenu, GetValue and SetValue.
    DataBrowserPropertyType DataType() const override { return kDataBrowserPopupMenuType; }
    // The pop-up arrows (light ones for a selected row in an active list), then the current text.
    void Draw(Tag, const DataBrowser& browser, DataBrowserItemState state, const CGRect& cell, CGContextRef context) const override
    {
        const CGRect widget = DrawFlatPopupMenuWidget(DrawState(browser), cell, state & kDataBrowserItemIsSelected, context);
        TextPropertyAccessor<ID, true>::Draw(Tag(), browser, state,
            detail::TextAfter(cell, widget.size.width, detail::kPopUpTextGap), context);
    }
    // Every click inside the cell counts as a hit, so Track is reached from anywhere in the cell.
    bool HitTest(Tag, const DataBrowser&, const CGRect&, const CGRect&) override { return true; }
    // Pops the menu up at the cell with the current item checked; a choice, even the current item,
    // goes to SetValue and refreshes the cell. Tracking stops either way.
    DataBrowserTrackingResult Track(Tag, const DataBrowser& browser, const CGRect& cell, const CGPoint&, UInt16) override
    {
        // The MenuRef* cast selects the menu overload of CopyProperty rather than the text base's
        // CFStringRef* one.
        const Owned<MenuRef> menu(CopyProperty(Tag(), browser, static_cast<MenuRef*>(nullptr)));
        if (!IsValidMenu(menu.Get()))
            return kDataBrowserNothingHit;
        // A result of 0 is treated as no choice, and then nothing is set or refreshed.
        const UInt16 chosen = TrackFlatPopupMenu(menu.Get(), cell.origin, GetValue(Tag(), browser), browser.GetControl());
        if (chosen != 0 && SetValue(Tag(), browser, chosen) == noErr)
            detail::RefreshCell(browser, *this, 'hotk');
        return kDataBrowserStopTracking;
    }
    // Adds nothing to the region: a menu cell has no drag outline.
    void DragRgn(Tag, const DataBrowser&, const CGRect&, RgnHandle) override {}
    DataBrowserDragFlags AcceptDrag(Tag, DataBrowser& browser, const CGRect&, DragRef drag) override
    {
        return detail::AcceptDropOnRow(*this, browser, drag);
    }
    bool RecieveDrag(Tag, DataBrowser& browser, DataBrowserDragFlags, DragRef drag) override
    {
        return this->ReceiveDragItem(browser, drag);
    }
    void HelpContent(Tag, const DataBrowser&, HMContentRequest, HMContentProvidedType*, HMHelpContentRec*) override {}

    // The text of the row's current menu item; null when it cannot be had.
    CFStringRef CopyText(Tag, const DataBrowser& browser) const override
    {
        // The menu is released on return, and the text is a copy owned by the caller. With value
        // 3, the text is that of the third item; a null menu or an item that cannot be read gives
        // null.
        const Owned<MenuRef> menu = GetMenu(Tag(), browser);
        CFStringRef text = nullptr;
        if (CopyMenuItemTextAsCFString(menu.Get(), GetValue(Tag(), browser), &text) != noErr)
            return nullptr;
        return text;
    }

    // The texts of the two rows' current menu items.
    SInt16 CompareWith(Tag, const MenuBase& other, const DataBrowser& browser, MenuRef*) const override
    {
        // other may be any row with a menu base for ID. Rows without this class fall back to
        // address order.
        auto* otherMenu = dynamic_cast<const MenuPropertyAccessor*>(&other);
        if (!otherMenu)
            return AddressOrder(static_cast<const MenuBase*>(this), &other);
        const Owned<CFStringRef> mine(CopyText(Tag(), browser));
        const Owned<CFStringRef> theirs(otherMenu->CopyText(Tag(), browser));
        return detail::TextOrder(mine.Get(), theirs.Get());
    }
    virtual MenuRef CopyMenu(Tag, const DataBrowser& browser) const = 0;
    // The row's current choice, 1-based.
    virtual UInt16 GetValue(Tag, const DataBrowser& browser) const = 0;
    virtual Owned<MenuRef> GetMenu(Tag, const DataBrowser& browser) const
    {
        // The chain is GetMenu, then the MenuRef overload of CopyProperty, then CopyMenu; an
        // override must not loop back into GetMenu.
        return Owned<MenuRef>(CopyProperty(Tag(), browser, static_cast<MenuRef*>(nullptr)));
    }
    virtual OSStatus SetValue(Tag, const DataBrowser& browser, UInt16 item) = 0;
    MenuRef CopyProperty(Tag, const DataBrowser& browser, MenuRef*) const override { return CopyMenu(Tag(), browser); }
    Owned<MenuRef> GetProperty(Tag, const DataBrowser& browser, MenuRef*) const override { return GetMenu(Tag(), browser); }

    // The menu, then the current item number.
    static OSStatus GetItemData(PropertyAccessor* row, const DataBrowser& browser, DataBrowserItemDataRef data)
    {
        // A null menu returns at once, and then the current item number is not stored.
        if (const OSStatus status = MenuBase::GetItemData(row, browser, data))
            return status;
        auto* accessor = dynamic_cast<MenuPropertyAccessor*>(row);
        if (!accessor)
            return noErr;
        return SetDataBrowserItemDataValue(data, accessor->GetValue(Tag(), browser));
    }
    // Only the low 16 bits of the value name the item.
    static OSStatus SetItemData(PropertyAccessor* row, const DataBrowser& browser, DataBrowserItemDataRef data)
    {
        // Example: a stored value of 0x00010003 selects item 3, and -1 becomes 65535.
        auto* accessor = row ? dynamic_cast<MenuPropertyAccessor*>(row) : nullptr;
        if (!accessor)
            return errDataBrowserPropertyNotSupported;
        SInt32 value = 0;
        GetDataBrowserItemDataValue(data, &value);
        return accessor->SetValue(Tag(), browser, UInt16(value & 0xFFFF));
    }

protected:
    // This runs after both value bases' constructors have registered for ID, so the menu
    // procedures are the ones left in place.
    MenuPropertyAccessor() { RegisterAccessor<MenuPropertyAccessor, MenuPropertyAccessor, ID>(&GetItemData, &SetItemData); }
};
#pragma GCC diagnostic pop

}
