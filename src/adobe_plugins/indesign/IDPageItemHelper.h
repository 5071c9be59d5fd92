/*
 * Declares a helper bound to one page item by database and UID. A default-constructed helper holds
 * kInvalidUID and a null database. IDPageItems::firstTextFrame returns one to mean no item found.
 */
#pragma once
// Questions about one page item: its kind, spread, text, bounds and whether it lies inside its
// pages or spread.

#include "standin/pagelayout.h"

namespace trl {

class IDPageItemHelper {
public:
    // isInsideBounds handles only the first two; kPasteboardBounds yields false.
    enum BoundsReference { kPagesBounds = 0, kSpreadBounds = 1, kPasteboardBounds = 2 };
    enum CoordinateSystem { kInner = 0, kPasteboard = 1 };
    enum TextSpan { kTextFrameSpan = 0, kOneCharSpan = 1 };

    // The range holds its own reference to the model. start and end are -1 until a text frame
    // fills them, and end is exclusive.
    struct TextRange {
        InterfacePtr<ITextModel> model;
        int32 start = -1;
        int32 end = -1;
    };

    IDPageItemHelper() = default;
    // `_itemRef` and `_item` always name the same item.
    IDPageItemHelper(IDataBase* db, UID item) : _item(item), _itemRef(db, item), _db(db) { }
    virtual ~IDPageItemHelper() = default;

    UID uid() const { return _item; }
    IDataBase* db() const { return _db; }

    UID getSpreadUID() const;
    UID getFirstNonGroupElemFromGroup() const;
    bool isSpline() const;
    bool isTextFrame() const;
    bool isFrame() const;
    bool isAnchored() const;
    UID getTextContentUID() const;
    bool isThreadedTextFrame() const;
    TextRange getTextRange(TextSpan span) const;
    PMReal getTextAttrForFrame(ClassID attrBoss) const;
    PMReal getTextLeadingForFrame() const;
    // 0, or 1 when the item has no hierarchy or geometry.
    ErrorCode bounds(PMRect& out, bool includeStroke) const;
    ErrorCode spreadBounds(PMRect& out, CoordinateSystem system) const;
    // A negative count selects each reference's default: 3 for pages and 0 for the spread.
    bool isInsideBounds(BoundsReference reference, short numPointsAllowedOutside) const;
    static bool isInsideBounds(const PMRect& included, const PMRect& enclosing, unsigned short numPointsAllowedOutside);

private:
    UID _item = kInvalidUID;
    UIDRef _itemRef;
    IDataBase* _db = nullptr;
};

}
