/*
 * Wraps a Carbon data browser control whose item IDs are the row pointers themselves. IDOf and
 * RowOf therefore convert by cast, and a null row stands for kDataBrowserNoItem. Instance recovers
 * the wrapper from the control's reference after checking the control kind, and the destructor
 * clears that reference. Added rows are queued in one shared AddItemsTimer batch and reach the
 * control later; most other operations call Flush first, and opening or closing a container
 * flushes the batch before acting. Scroll bar auto-hide is kept in mFlags and rechecked when it is
 * switched on or when the user state changes.
 */
#include "databrowser/DBxDataBrowser.h"

#include "AddItemsTimer.h"
#include "databrowser/DBxCallbacks.h"
#include "databrowser/DBxItem.h"
#include "databrowser/DBxSimpleTimer.h"

#include <memory>
#include <vector>

namespace DBx {

namespace {

// Returns an empty vector when rows is null; callers then pass a null ID array instead of the
// vector's data.
std::vector<DataBrowserItemID> IDsOf(ItemCount count, DataBrowser::Item* const* rows)
{
    std::vector<DataBrowserItemID> ids;
    if (rows)
        for (ItemCount i = 0; i < count; ++i)
            ids.push_back(DataBrowser::IDOf(rows[i]));
    return ids;
}

// Opens or closes a container now, or from a zero-delay timer after the rows queued meanwhile.
template <OSStatus (*Action)(ControlRef, DataBrowserItemID)>
class ContainerTimer final : public SimpleTimer {
public:
    ContainerTimer(DataBrowser* browser, DataBrowserItemID container)
        : mBrowser(browser), mControl(browser->GetControl()), mContainer(container)
    {
    }

    // now is true for a direct run, either on the stack or after a failed install, and false when
    // the installed timer fires; only the fired case deletes the heap object.
    void operator()(bool now) override
    {
        // A wrapper destroyed before the timer fired is not followed.
        if (now || DataBrowser::Instance(mControl) == mBrowser) {
            // A non-zero pre-sort property with no rows makes AddItems flush any pending batch and
            // return, so queued children are in the control before the container opens or closes.
            mBrowser->AddItems(0, nullptr, nullptr, kDataBrowserItemsPreSorted);
            Action(mControl, mContainer);
        }
        if (!now)
            delete this;
    }

private:
    DataBrowser* const mBrowser;
    const ControlRef mControl;
    const DataBrowserItemID mContainer;
};

using Opener = ContainerTimer<OpenDataBrowserContainer>;
using Closer = ContainerTimer<CloseDataBrowserContainer>;

template <class Timer>
void RunContainerTimer(DataBrowser* browser, const DataBrowser::Item* container, bool now)
{
    if (now) {
        Timer timer(browser, DataBrowser::IDOf(container));
        timer(true);
        return;
    }
    // The timer has zero delay and zero interval, and the object deletes itself the first time it
    // fires. If Install fails, the action runs at once and unique_ptr frees the object.
    auto timer = std::make_unique<Timer>(browser, DataBrowser::IDOf(container));
    if (timer->Install(0.0, 0.0) == noErr)
        timer.release();
    else
        (*timer)(true);
}

}

DataBrowser::DataBrowser(ControlRef parent, const Rect& bounds, DataBrowserViewStyle style, bool visible, bool enabled)
    : mControl(Create(parent, bounds, style, visible, enabled))
{
    // A failed creation skips Initialize and leaves mCallbacks null, so AlternateRowStripes
    // reports false and draw callbacks that check mCallbacks return early.
    if (IsValidControlHandle(mControl))
        Initialize();
}

DataBrowser::DataBrowser(ControlRef control) : mControl(control) { Initialize(); }

// A default-constructed wrapper has no control; NullDB keeps one such instance.
DataBrowser::DataBrowser() = default;

DataBrowser::~DataBrowser()
{
    mCallbacks.reset();
    // Late callbacks then find no wrapper instead of this freed one.
    if (IsValidControlHandle(mControl) && GetControlReference(mControl) == reinterpret_cast<SRefCon>(this))
        SetControlReference(mControl, 0);
}

void DataBrowser::Initialize()
{
    mFlags = 0;
    mCallbacks = std::make_unique<Callbacks>(*this);
}

ControlRef DataBrowser::Create(ControlRef parent, const Rect& bounds, DataBrowserViewStyle style, bool visible,
    bool enabled)
{
    ControlRef control = nullptr;
    // The control is created in the parent's owner window and then embedded in the parent; on
    // failure the invalid handle is returned without further setup.
    CreateDataBrowserControl(GetControlOwner(parent), &bounds, style, &control);
    if (!IsValidControlHandle(control))
        return control;
    if (enabled)
        EnableControl(control);
    else
        DisableControl(control);
    EmbedControl(control, parent);
    HIViewSetVisible(control, visible);
    // Column views are sorted by the item self-identity property.
    if (style == kDataBrowserColumnView)
        SetDataBrowserSortProperty(control, kDataBrowserItemSelfIdentityProperty);
    return control;
}

DataBrowser* DataBrowser::Instance(ControlRef control)
{
    ControlKind kind {};
    // A failed kind query, or any control that is not Apple's data browser, gives null, so an
    // unrelated control's reference is never cast to a wrapper.
    if (GetControlKind(control, &kind) != noErr || kind.signature != kControlKindSignatureApple
        || kind.kind != kControlKindDataBrowser)
        return nullptr;
    return reinterpret_cast<DataBrowser*>(GetControlReference(control));
}

DataBrowser& DataBrowser::NullDB()
{
    // Function-local static, built on the first call.
    static DataBrowser none;
    return none;
}

// Pointers and IDs convert both ways by cast, so nullptr and kDataBrowserNoItem, which is 0, map
// to each other.
DataBrowserItemID DataBrowser::IDOf(const Item* row) { return reinterpret_cast<DataBrowserItemID>(row); }

DataBrowser::Item* DataBrowser::RowOf(DataBrowserItemID id) { return reinterpret_cast<Item*>(id); }

DataBrowserItemID DataBrowser::Target() const
{
    DataBrowserItemID target = kDataBrowserNoItem;
    // The getters in this group report kDataBrowserNoItem or 0 when the toolbox call fails,
    // instead of an error.
    return GetDataBrowserTarget(mControl, &target) == noErr ? target : kDataBrowserNoItem;
}

DataBrowserTableViewRowIndex DataBrowser::IndexOf(const Item* row) const
{
    DataBrowserTableViewRowIndex index = 0;
    // The status is not checked; if the call fails, the index stays 0.
    GetDataBrowserTableViewItemRow(mControl, IDOf(row), &index);
    return index;
}

UInt16 DataBrowser::RowHeight() const
{
    UInt16 height = 0;
    return GetDataBrowserTableViewRowHeight(mControl, &height) == noErr ? height : 0;
}

OSStatus DataBrowser::RowHeight(UInt16 height) { return SetDataBrowserTableViewRowHeight(mControl, height); }

DataBrowserPropertyID DataBrowser::SortProperty() const
{
    DataBrowserPropertyID property = 0;
    return GetDataBrowserSortProperty(mControl, &property) == noErr ? property : 0;
}

OSStatus DataBrowser::SortProperty(DataBrowserPropertyID property) { return SetDataBrowserSortProperty(mControl, property); }

DataBrowserPropertyID DataBrowser::ColumnID(DataBrowserTableViewColumnIndex index) const
{
    DataBrowserTableViewColumnID property = 0;
    return GetDataBrowserTableViewColumnProperty(mControl, index, &property) == noErr ? property : 0;
}

UInt16 DataBrowser::ColumnWidth(DataBrowserPropertyID property) const
{
    UInt16 width = 0;
    return GetDataBrowserTableViewNamedColumnWidth(mControl, property, &width) == noErr ? width : 0;
}

UInt32 DataBrowser::NumColumns() const
{
    UInt32 count = 0;
    return GetDataBrowserTableViewColumnCount(mControl, &count) == noErr ? count : 0;
}

OSStatus DataBrowser::UpdateItems(ItemCount count, Item* const* rows, const Item* container, DataBrowserPropertyID property)
{
    const std::vector<DataBrowserItemID> ids = IDsOf(count, rows);
    return UpdateDataBrowserItems(mControl, IDOf(container), count, rows ? ids.data() : nullptr, 0, property);
}

OSStatus DataBrowser::AddListViewColumn(DataBrowserListViewColumnDesc& column, DataBrowserTableViewColumnIndex position)
{
    return AddDataBrowserListViewColumn(mControl, &column, position);
}

OSStatus DataBrowser::AddListViewColumn(CFStringRef title, const ControlFontStyleRec& font, UInt16 minWidth,
    UInt16 maxWidth, UInt16 width, SInt16 justification, const DataBrowserPropertyDesc& property,
    DataBrowserTableViewColumnIndex position)
{
    DataBrowserListViewColumnDesc column {};
    column.propertyDesc = property;
    column.headerBtnDesc.version = kDataBrowserListViewLatestHeaderDesc;
    column.headerBtnDesc.minimumWidth = minWidth;
    column.headerBtnDesc.maximumWidth = maxWidth;
    column.headerBtnDesc.titleOffset = 0;
    column.headerBtnDesc.titleString = title;
    column.headerBtnDesc.initialOrder = 0;
    column.headerBtnDesc.btnFontStyle = font;
    // kControlUseJustMask is OR-ed into the caller's own flags so that the just field set below
    // takes effect.
    column.headerBtnDesc.btnFontStyle.flags |= kControlUseJustMask;
    column.headerBtnDesc.btnFontStyle.just = justification;
    column.headerBtnDesc.btnContentInfo[0] = kControlContentTextOnly;
    // A failed add returns its status without setting the width; otherwise the width is set by
    // property ID once the column exists.
    if (const OSStatus status = AddDataBrowserListViewColumn(mControl, &column, position))
        return status;
    return SetDataBrowserTableViewNamedColumnWidth(mControl, property.propertyID, width);
}

bool DataBrowser::IncludesFrameAndFocus() const
{
    Boolean include = false;
    Size size = 0;
    // The status is not checked; a failed read leaves include false.
    GetControlData(mControl, 0, kControlDataBrowserIncludesFrameAndFocusTag, sizeof include, &include, &size);
    return include;
}

OSStatus DataBrowser::IncludesFrameAndFocus(bool include)
{
    const Boolean value = include;
    return SetControlData(mControl, 0, kControlDataBrowserIncludesFrameAndFocusTag, sizeof value, &value);
}

void DataBrowser::AutoHideHorizontalScrollBar(bool hide)
{
    // Sets or clears only the horizontal bit; other flags keep their values.
    mFlags = hide ? (mFlags | kAutoHideHorizontal) : (mFlags & ~UInt32(kAutoHideHorizontal));
    // Switching auto-hide on applies it at once; switching it off leaves the bar as it is.
    if (hide)
        ShowHorizontalScrollBarIfNeeded();
}

void DataBrowser::AutoHideVerticalScrollBar(bool hide)
{
    // Only the flag changes; nothing in this file reads it.
    mFlags = hide ? (mFlags | kAutoHideVertical) : (mFlags & ~UInt32(kAutoHideVertical));
}

bool DataBrowser::AlternateRowStripes() const { return mCallbacks && mCallbacks->IsRowStripe(); }

void DataBrowser::AlternateRowStripes(bool on)
{
    // Does nothing when the requested mode is already in force, so the callbacks object is not
    // rebuilt.
    if (AlternateRowStripes() == on)
        return;
    // Built while the old one is still in place, then swapped.
    std::unique_ptr<Callbacks> replacement = on ? std::make_unique<RowStripeCallbacks>(*this) : std::make_unique<Callbacks>(*this);
    mCallbacks = std::move(replacement);
    // Forces a redraw so stripes appear or vanish at once.
    HIViewSetNeedsDisplay(mControl, true);
}

DataBrowserPropertyID DataBrowser::ColumnHitBy(SInt16 x) const
{
    UInt32 left = 0;
    // Only the horizontal offset is read; adding it turns a view x into a position within the full
    // content width.
    GetDataBrowserScrollPosition(mControl, nullptr, &left);
    const SInt32 position = SInt32(x) + SInt32(left);
    UInt16 sum = 0;
    const UInt32 count = NumColumns();
    for (UInt32 index = 0; index < count; ++index) {
        const DataBrowserPropertyID property = ColumnID(index);
        // Widths add up from left to right. With columns 100 and 50 wide, x 120 and offset 0, 100
        // is not past 120 but 150 is, so the second column's property is returned. A point past
        // every column gives 0.
        sum = UInt16(sum + ColumnWidth(property));
        if (SInt32(sum) > position)
            return property;
    }
    return 0;
}

void DataBrowser::HandleNotification(DataBrowserItemNotification message, void*)
{
    if (message == kDataBrowserUserStateChanged)
        ShowHorizontalScrollBarIfNeeded();
}

void DataBrowser::ShowHorizontalScrollBarIfNeeded()
{
    // Does nothing unless horizontal auto-hide is on.
    if (!(mFlags & kAutoHideHorizontal))
        return;
    Rect bounds {};
    Rect best {};
    SInt16 baseline = 0;
    if (!GetControlBounds(mControl, &bounds) || GetBestControlRect(mControl, &best, &baseline) != noErr)
        return;
    // The bar is needed when the control is narrower than its best rect, for example 300 wide
    // against a best width of 420.
    const bool needed = (bounds.right - bounds.left) < (best.right - best.left);
    Boolean horizontal = false;
    Boolean vertical = false;
    // Returns early when the scroll bar query fails or the bar is already in the wanted state,
    // which avoids a needless redraw.
    if (GetDataBrowserHasScrollBars(mControl, &horizontal, &vertical) != noErr || bool(horizontal) == needed)
        return;
    // The vertical bar is passed back unchanged.
    SetDataBrowserHasScrollBars(mControl, needed, vertical);
    HIViewSetNeedsDisplay(mControl, true);
}

OSStatus DataBrowser::AddItems(ItemCount count, Item* const* rows, const Item* container,
    DataBrowserPropertyID preSortProperty)
{
    // A container that is the current target is added to as the root instead.
    DataBrowserItemID containerID = IDOf(container);
    if (containerID != kDataBrowserNoItem && containerID == Target())
        containerID = kDataBrowserNoItem;
    // A reference to the one shared slot, so the loop test below reads it again after each flush.
    AddItemsTimer*& pending = AddItemsTimer::currentTimer;
    // A row told it was added may queue rows of its own: the batch is looked at again after each flush.
    while (pending && (preSortProperty != 0 || !pending->Matches(mControl, containerID)))
        AddItemsTimer::AddItemsNow();
    // Zero rows or a null array only flush; nothing is queued.
    if (count == 0 || !rows)
        return noErr;
    // Pre-sorted rows skip the batch and go straight to the control, after any pending batch was
    // flushed above.
    if (preSortProperty != 0) {
        const std::vector<DataBrowserItemID> ids = IDsOf(count, rows);
        return AddDataBrowserItems(mControl, containerID, count, ids.data(), preSortProperty);
    }
    if (!pending) {
        // A new batch is tied to this control and container. Later calls with the same pair join
        // it, and a different pair flushes it first.
        auto batch = std::make_unique<AddItemsTimer>(mControl, containerID);
        // Without a timer nothing would add them: they go in at once.
        if (!batch->Install()) {
            const std::vector<DataBrowserItemID> ids = IDsOf(count, rows);
            return AddDataBrowserItems(mControl, containerID, count, ids.data(), 0);
        }
        // Ownership passes to the shared slot.
        pending = batch.release();
    }
    // Two calls that add 3 and then 2 rows to the same container build one batch of 5, which stays
    // queued until the timer or a flush adds it.
    pending->Append(count, rows);
    return noErr;
}

OSStatus DataBrowser::RemoveItems(ItemCount count, Item* const* rows, const Item* container,
    DataBrowserPropertyID preSortProperty)
{
    // Flush runs before the control is changed or queried, here and in the methods below.
    Flush();
    const std::vector<DataBrowserItemID> ids = IDsOf(count, rows);
    return RemoveDataBrowserItems(mControl, IDOf(container), count, rows ? ids.data() : nullptr, preSortProperty);
}

OSStatus DataBrowser::Select(ItemCount count, Item* const* rows, DataBrowserSetOption mode)
{
    Flush();
    const std::vector<DataBrowserItemID> ids = IDsOf(count, rows);
    return SetDataBrowserSelectedItems(mControl, count, rows ? ids.data() : nullptr, mode);
}

OSStatus DataBrowser::Select(Item* row, DataBrowserSetOption mode)
{
    DataBrowserSelectionFlags flags = 0;
    // Only an assigning selection can empty the set, so only then is the never-empty flag lifted
    // for the call.
    if (mode == kDataBrowserItemsAssign) {
        GetDataBrowserSelectionFlags(mControl, &flags);
        if (flags & kDataBrowserNeverEmptySelectionSet)
            SetDataBrowserSelectionFlags(mControl, flags & ~DataBrowserSelectionFlags(kDataBrowserNeverEmptySelectionSet));
    }
    // The address of row serves as a one-element array.
    const OSStatus status = Select(1, &row, mode);
    // flags stays 0 unless it was read for an assign, so the stored value is restored only in that
    // case.
    if (flags != 0)
        SetDataBrowserSelectionFlags(mControl, flags);
    return status;
}

ItemCount DataBrowser::NumItems(DataBrowserItemState state, const Item* container, bool recurse)
{
    Flush();
    ItemCount count = 0;
    return GetDataBrowserItemCount(mControl, IDOf(container), recurse, state, &count) == noErr ? count : 0;
}

DataBrowser::Item* DataBrowser::operator[](DataBrowserTableViewRowIndex index)
{
    Flush();
    DataBrowserItemID id = kDataBrowserNoItem;
    return GetDataBrowserTableViewItemID(mControl, index, &id) == noErr ? RowOf(id) : nullptr;
}

OSStatus DataBrowser::ForEachItem(const Item* container, bool recurse, DataBrowserItemState state,
    DataBrowserItemProcPtr proc, void* data)
{
    Flush();
    // The UPP is disposed when this scope ends, whatever ForEachDataBrowserItem returns.
    struct UPP {
        DataBrowserItemUPP upp;
        ~UPP() { DisposeDataBrowserItemUPP(upp); }
    } each { NewDataBrowserItemUPP(proc) };
    return ForEachDataBrowserItem(mControl, IDOf(container), recurse, state, each.upp, data);
}

OSStatus DataBrowser::NotifyItems(DataBrowserItemState state, DataBrowserItemNotification message, void* data,
    const Item* container, bool recurse)
{
    // The lambda below captures nothing, so it converts to a plain DataBrowserItemProcPtr;
    // browser, message and data reach it through this struct as the client pointer.
    struct Delivery {
        DataBrowser* browser;
        DataBrowserItemNotification message;
        void* data;
    } delivery { this, message, data };
    Flush();
    return ForEachItem(container, recurse, state, [](DataBrowserItemID item, DataBrowserItemState, void* client) {
        auto* what = static_cast<Delivery*>(client);
        // An item ID of 0 maps to a null row and is skipped.
        if (Item* row = RowOf(item))
            row->HandleNotification(*what->browser, what->message, what->data);
    }, &delivery);
}

OSStatus DataBrowser::Target(Item* row)
{
    Flush();
    return SetDataBrowserTarget(mControl, IDOf(row));
}

OSStatus DataBrowser::Sort(const Item* container, bool sortChildren)
{
    Flush();
    return SortDataBrowserContainer(mControl, IDOf(container), sortChildren);
}

OSStatus DataBrowser::Edit(Item* row, DataBrowserPropertyID property)
{
    Flush();
    return SetDataBrowserEditItem(mControl, IDOf(row), property);
}

// With now true the container opens at once; with now false it opens from a zero-delay timer.
void DataBrowser::Open(const Item* container, bool now) { RunContainerTimer<Opener>(this, container, now); }

void DataBrowser::Close(const Item* container, bool now) { RunContainerTimer<Closer>(this, container, now); }

}
