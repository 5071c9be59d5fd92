/*
 * Gives every concrete suite its shared answers and its selection bookkeeping. Each subclass
 * supplies GetTarget, and the methods here derive bounds, leading and the available tools from it.
 * The change handlers update the IDComputeSelectionUtils singleton and the adjustment hooks.
 */
#include "TrelvoSuiteCSB.h"

#include "IDComputeSelectionUtils.h"
#include "IDDocHelper.h"
#include "IDPageItemHelper.h"
#include "IDPageItems.h"
#include "IDZephrinManagerHooks.h"

#include "QvxUtils.h"

#include <cstdio>

TrelvoSuiteCSB::TrelvoSuiteCSB(IPMUnknown* boss) : CPMUnknown(boss) { }

TrelvoSuiteCSB::~TrelvoSuiteCSB() = default;

// Bounds are available only when there is a front document with at least one spread and front
// layout data backed by a database.
bool16 TrelvoSuiteCSB::CanGetGeomXYBounds()
{
    Utils<ILayoutUIUtils> layoutUtils;
    IDocument* document = layoutUtils ? layoutUtils->GetFrontDocument() : nullptr;
    if (!document)
        return false;
    InterfacePtr<ISpreadList> spreads { document };
    if (!spreads || spreads->GetSpreadCount() < 1)
        return false;
    InterfacePtr<ILayoutControlData> layout { layoutUtils->QueryFrontLayoutData() };
    return layout && layout->GetDataBase() != nullptr;
}

ErrorCode TrelvoSuiteCSB::GetGeomXYBounds(PMRect& outBounds)
{
    // The result is preset to a 1200-unit square around the origin, so the caller still gets a
    // rectangle on the error returns: 2 for an empty target, 1 for no database or no spread.
    outBounds = { -600, -600, 600, 600 };
    const UIDList target = GetTarget();
    if (target.Length() == 0)
        return 2;
    IDataBase* db = target.GetDataBase();
    if (!db)
        return 1;
    const UID item = target.At(0);
    InterfacePtr<ISpread> spread { db, trl::IDPageItemHelper(db, item).getSpreadUID() };
    if (!spread) {
        std::fprintf(stderr, "%s: [%d] ISpread is NULL for elemUID=%lu; classId=%lu\n", kOurProductName, __LINE__,
            static_cast<unsigned long>(item), static_cast<unsigned long>(db->GetClass(item).Get()));
        return 1;
    }
    outBounds = spread->GetPagesBounds();
    return 0;
}

// Returns -1 here; TrelvoSuiteTextCSB overrides it with the focus span.
int64 TrelvoSuiteCSB::GetTextSelectionLength() { return -1; }

PMReal TrelvoSuiteCSB::GetTextLeading()
{
    const trl::IDPageItemHelper frame = trl::IDPageItems(GetTarget()).firstTextFrame();
    // Returns -1 when the target holds no text frame.
    if (!frame.db() || frame.uid() == kInvalidUID)
        return -1.0;
    return frame.getTextLeadingForFrame();
}

std::unique_ptr<ProtocolCollection> TrelvoSuiteCSB::CreateObserverProtocolCollection()
{
    return std::make_unique<ProtocolCollection>();
}

bool TrelvoSuiteCSB::IntersectsTarget(const UIDList& itemList)
{
    const UIDList target = GetTarget();
    // Items from another database never match, even when their UIDs are equal.
    if (itemList.GetDataBase() != target.GetDataBase())
        return false;
    for (int32 i = 0; i < itemList.Length(); ++i) {
        for (int32 j = 0; j < target.Length(); ++j) {
            if (itemList.At(i) == target.At(j))
                return true;
        }
    }
    return false;
}

void TrelvoSuiteCSB::SelectionChanged(SuiteBroadcastData*, PMIID, void*)
{
    // Any running adjustment is ended before the bookkeeping is rebuilt; selectionChanged is
    // called only after the tools, the stored selection and the flow state are set.
    qvx::zephrin::endAttributeAdjustment();
    auto& utils = qvx::IDComputeSelectionUtils::instance();
    // The tool list must be cleared before GetTarget runs, because the layout suite's GetTarget
    // adds the geometry tool itself.
    utils._toolIdsAvailableToSelection.clear();
    utils._currWindowId = qvx::IDDocHelper(nullptr).frontWindowId();
    const UIDList target = GetTarget();
    utils._selItems.insert_or_assign(utils._currWindowId, target);
    if (trl::IDPageItems(target).containTextObjects())
        utils.addAvailableToolId(kCorvantIDTextTool);
    utils._navUserFlow = qvx::IDComputeSelectionUtils::kSelectingAnotherObject;
    qvx::zephrin::selectionChanged();
}

void TrelvoSuiteCSB::SelectionAttributeChanged(SuiteBroadcastData* broadcastData, PMIID messageID, void* message)
{
    const UIDList target = GetTarget();
    // The feedback view is refreshed for any attribute message while no value is being adjusted,
    // before the message type is checked.
    if (qvx::zephrin::isFeedbackViewShown() && !qvx::zephrin::isAdjustingValue())
        qvx::zephrin::selectionAttrChanged();
    if (!(messageID == kDocumentBroadcastProtocol) || !message || !broadcastData)
        return;
    ICommand* command = static_cast<IDocumentBroadcastMsg*>(message)->GetCommand();
    if (!command)
        return;
    const ICommand::CommandState state = command->GetCommandState();
    // Only commands that are done, undone or redone count; commands in any other state are
    // ignored.
    if (state != ICommand::kDone && state != ICommand::kUndone && state != ICommand::kRedone)
        return;
    if (IntersectsTarget(command->GetItemList()) && !HasSuiteEntry(*broadcastData, ITrelvoSuite::kDefaultIID))
        InsertSuiteEntry(*broadcastData, ITrelvoSuite::kDefaultIID, std::make_shared<SelectionSuiteData>());
}
