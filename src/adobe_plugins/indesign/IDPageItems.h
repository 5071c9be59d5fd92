#pragma once
// Questions about the selected page items together, and which attribute of which tool may change.

#include "IDAttributeTable.h"
#include "IDPageItemHelper.h"

namespace trl {

class IDPageItems {
public:
    explicit IDPageItems(const UIDList& items) : _uidList(items) { }
    virtual ~IDPageItems() = default;

    bool areInsideBounds(IDPageItemHelper::BoundsReference reference) const;
    PMPoint center() const;
    // A null layout means the front layout's; 1 when there is none.
    int setRefPointToCenter(ILayoutControlData* layoutData) const;
    bool containSplines() const;
    bool containGeomObjects() const;
    bool areAllNotAnchored() const;
    IDPageItemHelper firstTextFrame() const;
    bool containTextObjects() const;
    bool canModifyAttr(IDToolId tool, IDAttrId attr) const;

private:
    UIDList _uidList;
};

}
