/*
 * Supplies the target for three kinds of selection: the defaults object itself, the layout's
 * selected page items, or the graphic frames that the selected text runs through. The text suite
 * also answers the selection length and the leading of the first line at the caret, returning -1
 * when any needed interface is missing.
 */
#include "TrelvoSuiteConcrete.h"

#include "IDComputeSelectionUtils.h"
#include "TrelvoHelper.h"
#include "TrelvoID.h"

TrelvoSuiteDefaultCSB::TrelvoSuiteDefaultCSB(IPMUnknown* boss) : TrelvoSuiteCSB(boss) { }

// The defaults object the suite is attached to.
UIDList TrelvoSuiteDefaultCSB::GetTarget()
{
    const UIDRef self = ::GetUIDRef(this);
    UIDList list(self.GetDataBase());
    list.Append(self.GetUID());
    return list;
}

TrelvoSuiteLayoutCSB::TrelvoSuiteLayoutCSB(IPMUnknown* boss) : TrelvoSuiteCSB(boss) { }

UIDList TrelvoSuiteLayoutCSB::GetTarget()
{
    InterfacePtr<ILayoutTarget> target { this };
    if (!target)
        return UIDList();
    // This is a side effect on every call: the geometry tool is marked available whenever page
    // items are selected.
    if (target->HasPageItems())
        qvx::IDComputeSelectionUtils::instance().addAvailableToolId(kCorvantIDGeometryTool);
    return target->GetItemList(1, 0);
}

TrelvoSuiteTextCSB::TrelvoSuiteTextCSB(IPMUnknown* boss) : TrelvoSuiteCSB(boss) { }

int64 TrelvoSuiteTextCSB::GetTextSelectionLength()
{
    InterfacePtr<ITextTarget> target { this };
    InterfacePtr<ITextFocus> focus { target ? target->QueryTextFocus() : nullptr };
    if (!focus)
        return -1;
    return int64(uint32(focus->GetSpan()));
}

PMReal TrelvoSuiteTextCSB::GetTextLeading()
{
    InterfacePtr<ITextTarget> target { this };
    if (!target)
        return -1.0;
    InterfacePtr<ITextModel> model { target->QueryTextModel() };
    InterfacePtr<ITextFocus> focus { target->QueryTextFocus() };
    if (!model || !focus)
        return -1.0;
    // A start of -1 means there is no text position, so the wax lines are never walked.
    const int32 start = focus->GetStart();
    if (start == -1)
        return -1.0;
    InterfacePtr<IWaxStrand> strand { static_cast<IWaxStrand*>(model->QueryStrand(kFrameListBoss, IWaxStrand::kDefaultIID)) };
    if (!strand)
        return -1.0;
    const std::unique_ptr<IWaxIterator> iterator = strand->NewWaxIterator();
    // The leading is taken from the first wax line at the focus's start index.
    IWaxLine* line = iterator ? iterator->GetFirstWaxLine(start) : nullptr;
    return line ? line->GetLeading() : -1.0;
}

// The graphic frames the selected text runs through, in parcel order.
UIDList TrelvoSuiteTextCSB::GetTarget()
{
    InterfacePtr<ITextTarget> target { this };
    InterfacePtr<ITextModel> model { target ? target->QueryTextModel() : nullptr };
    UIDList list(model ? ::GetDataBase(model.get()) : nullptr);
    InterfacePtr<ITextFocus> focus { target ? target->QueryTextFocus() : nullptr };
    // On any missing piece, an empty list is returned, tied to the model's database when there is
    // one.
    if (!model || !focus || focus->GetStart() == -1)
        return list;
    InterfacePtr<ITextParcelList> textParcels { model->QueryTextParcelList(focus->GetStart()) };
    InterfacePtr<IParcelList> parcels { textParcels ? textParcels->QueryParcelList() : nullptr };
    if (!parcels)
        return list;
    const ParcelKey first = textParcels->GetParcelContaining(focus->GetStart());
    if (!first.IsValid())
        return list;
    // With no end position, the range runs to the last parcel; for example, a caret in parcel 2
    // with an end of -1 covers parcel 2 through the last parcel.
    const ParcelKey last = focus->GetEnd() == -1 ? parcels->GetLastParcelKey()
                                                 : textParcels->GetParcelContaining(focus->GetEnd());
    // If the last parcel comes before the first, no frames are returned.
    if (!last.IsValid() || last.index < first.index)
        return list;
    for (auto it = parcels->begin(first); it != parcels->end(last); ++it) {
        InterfacePtr<ITextFrame> frame { parcels->QueryParcelFrame(*it) };
        // Frames are appended in parcel order, and text frames with no graphic frame above them
        // are skipped. Nothing removes duplicates, so a graphic frame reached from several parcels
        // is appended each time.
        const UID graphicFrame = TrelvoHelper::FindAssociatedGraphicFrame(frame);
        if (graphicFrame != kInvalidUID)
            list.Append(graphicFrame);
    }
    return list;
}

// Each concrete suite is registered twice: once on its own and once wrapped in SelectionExt.
CREATE_PMINTERFACE(TrelvoSuiteLayoutCSB, kTrelvoSuiteLayoutCSBImpl)
CREATE_PMINTERFACE(SelectionExt<TrelvoSuiteLayoutCSB>, kTrelvoSuiteLayoutSelectionExtImpl)
CREATE_PMINTERFACE(TrelvoSuiteTextCSB, kTrelvoSuiteTextCSBImpl)
CREATE_PMINTERFACE(SelectionExt<TrelvoSuiteTextCSB>, kTrelvoSuiteTextSelectionExtImpl)
CREATE_PMINTERFACE(TrelvoSuiteDefaultCSB, kTrelvoSuiteDefaultCSBImpl)
CREATE_PMINTERFACE(SelectionExt<TrelvoSuiteDefaultCSB>, kTrelvoSuiteDefaultSelectionExtImpl)
