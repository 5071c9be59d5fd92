/*
 * Climbs from a text frame up its parent chain to the first graphic frame; text on a path answers
 * with its main spline before any climbing. The walk returns kInvalidUID at the root or when a
 * hierarchy or database is missing.
 */
#include "TrelvoHelper.h"

UID TrelvoHelper::FindAssociatedGraphicFrame(InterfacePtr<ITextFrame>& textFrame)
{
    if (!textFrame)
        return kInvalidUID;
    if (InterfacePtr<ITOPFrameData> onPath { textFrame.get() })
        return onPath->GetMainSplineItemUID();
    IDataBase* db = ::GetDataBase(textFrame.get());
    InterfacePtr<IHierarchy> hierarchy { textFrame.get() };
    while (hierarchy && db) {
        const UID parent = hierarchy->GetParentUID();
        if (parent == kInvalidUID)
            return kInvalidUID;
        if (InterfacePtr<IGraphicFrameData> frame { db, parent })
            return parent;
        hierarchy.reset(static_cast<IHierarchy*>(db->Instantiate(parent, IHierarchy::kDefaultIID)));
    }
    return kInvalidUID;
}
