#pragma once
// The wrapper's procedures in the list control's callback table, chained to the control's earlier
// ones: rows answer for data, order, notifications, help and drags. While the wrapper exists the
// control's reference value names it, which is how every procedure finds it; with none, each gives
// the answer of a control without a wrapper. No exception leaves a procedure. The object also keeps
// the context of the control's draw event in progress, for the custom cells drawn inside it.

#include "databrowser/DBxDataBrowser.h"

namespace DBx {

class DataBrowser::Callbacks {
public:
    explicit Callbacks(DataBrowser& browser);
    // Removes this object's draw handler.
    virtual ~Callbacks();
    Callbacks(const Callbacks&) = delete;
    Callbacks& operator=(const Callbacks&) = delete;

    // Every notification the control reports, after the wrapper's own and before the row's.
    virtual void RespondToNotification(DataBrowser* browser, DataBrowserItemID item, DataBrowserItemNotification message,
        void* data);
    // Before each custom cell is drawn; by default nothing.
    virtual void DrawCustomDBBkgd(DataBrowser* browser, Item* row, DataBrowserPropertyID property,
        DataBrowserItemState state, const CGRect& cell, CGContextRef context);
    // Whether this is the kind that draws alternating row stripes.
    virtual bool IsRowStripe() const { return false; }
    // A press on a custom cell; by default the row's tracking of that column.
    virtual DataBrowserTrackingResult TrackCustomDBItem(DataBrowser* browser, Item* row, DataBrowserPropertyID property,
        const CGRect& cell, const CGPoint& start, UInt16 modifiers);

    // The wrapper's tables, built once.
    static void Initialize();
    static const DataBrowserCallbacks& sStdCallbacks();
    static const DataBrowserCustomCallbacks& sCustomCallbacks();
    // The control's draw event: its context is the drawing context while the control draws itself.
    static OSStatus DrawHandler(EventHandlerCallRef call, EventRef event, void* userData) noexcept;

    static OSStatus DBCallbackItemData(ControlRef control, DataBrowserItemID item, DataBrowserPropertyID property,
        DataBrowserItemDataRef itemData, Boolean setValue) noexcept;
    static Boolean DBCallbackCompare(ControlRef control, DataBrowserItemID one, DataBrowserItemID two,
        DataBrowserPropertyID sortProperty) noexcept;
    static void DBCallbackItemNotification(ControlRef control, DataBrowserItemID item, DataBrowserItemNotification message,
        DataBrowserItemDataRef data) noexcept;
    static Boolean DBCallbackAddDragItem(ControlRef control, DragRef drag, DataBrowserItemID item,
        DragItemRef* ioItemRef) noexcept;
    static Boolean DBCallbackAcceptDrag(ControlRef control, DragRef drag, DataBrowserItemID item) noexcept;
    static Boolean DBCallbackReceiveDrag(ControlRef control, DragRef drag, DataBrowserItemID item) noexcept;
    static void DBCallbackPostProcessDrag(ControlRef control, DragRef drag, OSStatus trackDragResult) noexcept;
    static void DBCallbackGetHelpContent(ControlRef control, DataBrowserItemID item, DataBrowserPropertyID property,
        HMContentRequest request, HMContentProvidedType* outProvided, HMHelpContentPtr content) noexcept;
    static void DBCallbackGetContextualMenu(ControlRef control, MenuRef* outMenu, UInt32* outHelpType,
        CFStringRef* outHelpItem, void* selection) noexcept;
    static void DBCallbackSelectContextualMenu(ControlRef control, MenuRef menu, UInt32 selectionType, SInt16 menuID,
        MenuItemIndex menuItem) noexcept;
    static void DBCallbackDrawItem(ControlRef control, DataBrowserItemID item, DataBrowserPropertyID property,
        DataBrowserItemState state, const Rect* cell, SInt16 depth, Boolean colorDevice) noexcept;
    static Boolean DBCallbackEditItem(ControlRef control, DataBrowserItemID item, DataBrowserPropertyID property,
        CFStringRef text, Rect* maxEditTextRect, Boolean* shrinkToFit) noexcept;
    static Boolean DBCallbackHitTest(ControlRef control, DataBrowserItemID item, DataBrowserPropertyID property,
        const Rect* cell, const Rect* mouse) noexcept;
    static DataBrowserTrackingResult DBCallbackTracking(ControlRef control, DataBrowserItemID item,
        DataBrowserPropertyID property, const Rect* cell, Point start, UInt32 modifiers) noexcept;
    static void DBCallbackItemDragRgn(ControlRef control, DataBrowserItemID item, DataBrowserPropertyID property,
        const Rect* cell, RgnHandle region) noexcept;
    static DataBrowserDragFlags DBCallbackItemAcceptDrag(ControlRef control, DataBrowserItemID item,
        DataBrowserPropertyID property, const Rect* cell, DragRef drag) noexcept;
    static Boolean DBCallbackItemReceiveDrag(ControlRef control, DataBrowserItemID item, DataBrowserPropertyID property,
        DataBrowserDragFlags flags, DragRef drag) noexcept;

protected:
    // For the kind that draws stripes.
    Callbacks(DataBrowser& browser, bool rowStripes);

    DataBrowser& mBrowser;

private:
    CGContextRef mContext = nullptr; // not owned; only inside a draw event
    EventHandlerRef mDrawHandler = nullptr;
    DataBrowserCallbacks mPrevious {};
    DataBrowserCustomCallbacks mPreviousCustom {};
};

// Alternating row colours on.
class DataBrowser::RowStripeCallbacks : public Callbacks {
public:
    explicit RowStripeCallbacks(DataBrowser& browser) : Callbacks(browser, true) {}
    bool IsRowStripe() const override { return true; }
};

// The drag flavour through which the list finds its own rows again: a row's item ID.
enum : FlavorType { kDBxItemFlavor = 'item' };

}
