/*
 * Answers questions about one page item held as a database and UID. Each method queries the item's
 * interfaces afresh. When a query fails it returns a neutral result: kInvalidUID, false, -1.0,
 * kFailure or an empty range. Text questions go from the frame's text content UID to its
 * ITextFrame and text model. Bounds checks compare the item's stroke bounds with its pages or
 * spread bounds and allow a given number of corners outside.
 */
#include "IDPageItemHelper.h"

namespace trl {

namespace {

// Corners within 1e-8 outside an edge still count as inside.
constexpr double kTolerance = 1e-8;
constexpr int32 kBoundsOption = 1;

}

UID IDPageItemHelper::getSpreadUID() const
{
    InterfacePtr<IHierarchy> hierarchy(_itemRef);
    return hierarchy ? hierarchy->GetSpreadUID() : kInvalidUID;
}

// Follows the first child down through nested groups until it reaches an item that is not a group.
// The item itself is returned when it is no group, when the type utilities are missing, or when a
// group has no hierarchy.
UID IDPageItemHelper::getFirstNonGroupElemFromGroup() const
{
    Utils<IPageItemTypeUtils> types;
    UID current = _item;
    while (types && types->IsGroup(UIDRef(_db, current))) {
        InterfacePtr<IHierarchy> hierarchy(_db, current);
        if (!hierarchy)
            break;
        current = hierarchy->GetChildUID(0);
    }
    return current;
}

bool IDPageItemHelper::isSpline() const
{
    InterfacePtr<IHierarchy> hierarchy(_itemRef);
    InterfacePtr<IBossIdentity> identity(hierarchy.get());
    return identity && identity->GetClass() == kSplineItemBoss;
}

bool IDPageItemHelper::isTextFrame() const
{
    Utils<IPageItemTypeUtils> types;
    if (types && types->IsTextFrame(_itemRef))
        return true;
    return isThreadedTextFrame();
}

bool IDPageItemHelper::isFrame() const
{
    Utils<IPageItemTypeUtils> types;
    if (!types)
        return false;
    // Groups and splines count as frames, as do text and graphic frames.
    return isTextFrame() || types->IsGraphicFrame(_itemRef) || types->IsGroup(_itemRef) || isSpline();
}

bool IDPageItemHelper::isAnchored() const
{
    Utils<IPageItemTypeUtils> types;
    return types && types->IsInline(_itemRef);
}

UID IDPageItemHelper::getTextContentUID() const
{
    InterfacePtr<IGraphicFrameData> frameData(_itemRef);
    return frameData ? frameData->GetTextContentUID() : kInvalidUID;
}

// A frame is threaded when it is not the only frame of its frame list. That is the case when its
// first frame index is above 0 or its last index is below count-1: in a list of 3, frame 1..1 is
// threaded.
bool IDPageItemHelper::isThreadedTextFrame() const
{
    const UID content = getTextContentUID();
    if (content == kInvalidUID)
        return false;
    InterfacePtr<ITextColumnSizer> sizer(_db, content);
    InterfacePtr<ITextFrame> frame(sizer.get());
    InterfacePtr<IFrameList> frameList(frame ? frame->QueryFrameList() : nullptr);
    if (!sizer || !frame || !frameList)
        return false;
    return frame->GetFirstFrameIndex() > 0 || frame->GetLastFrameIndex() < frameList->GetFrameCount() - 1;
}

// Covers only frames the type utilities call text frames. The range starts at the frame's first
// character and ends after the frame's whole span, or after one character.
IDPageItemHelper::TextRange IDPageItemHelper::getTextRange(TextSpan span) const
{
    TextRange range;
    Utils<IPageItemTypeUtils> types;
    if (!types || !types->IsTextFrame(_itemRef))
        return range;
    InterfacePtr<ITextColumnSizer> sizer(_db, getTextContentUID());
    InterfacePtr<ITextFrame> frame(sizer.get());
    InterfacePtr<ITextModel> model(frame ? frame->QueryTextModel() : nullptr);
    if (!sizer || !frame || !model)
        return range;
    range.start = frame->TextStart();
    range.end = range.start + (span == kTextFrameSpan ? frame->TextSpan() : 1);
    // Ownership of the model moves into the returned range.
    range.model.reset(model.forget());
    return range;
}

PMReal IDPageItemHelper::getTextAttrForFrame(ClassID attrBoss) const
{
    const TextRange range = getTextRange(kTextFrameSpan);
    // -1.0 marks every failure: no text range, no scanner, or no real-number attribute over that
    // span.
    if (!range.model || range.start == -1 || range.end == -1)
        return -1.0;
    InterfacePtr<IComposeScanner> scanner(range.model.get());
    if (!scanner)
        return -1.0;
    InterfacePtr<IPMUnknown> report(scanner->QueryAttributeAt(range.start, range.end, attrBoss));
    InterfacePtr<ITextAttrRealNumber> value(report.get());
    return value ? value->GetRealNumber() : -1.0;
}

PMReal IDPageItemHelper::getTextLeadingForFrame() const
{
    const TextRange range = getTextRange(kTextFrameSpan);
    if (!range.model || range.start == -1)
        return -1.0;
    // The leading of the first wax line at the frame's text start, or -1.0 when there is no
    // strand, iterator or line.
    InterfacePtr<IWaxStrand> strand(static_cast<IWaxStrand*>(range.model->QueryStrand(kFrameListBoss, IWaxStrand::kDefaultIID)));
    if (!strand)
        return -1.0;
    const auto iterator = strand->NewWaxIterator();
    IWaxLine* line = iterator ? iterator->GetFirstWaxLine(range.start) : nullptr;
    return line ? line->GetLeading() : -1.0;
}

// Stroke bounds or path-only bounds, both with option 1. An item without a hierarchy fails here,
// even though only its geometry is measured.
ErrorCode IDPageItemHelper::bounds(PMRect& out, bool includeStroke) const
{
    InterfacePtr<IHierarchy> hierarchy(_itemRef);
    InterfacePtr<IGeometry> geometry(_itemRef);
    Utils<IBoundsUtils> boundsUtils;
    if (!hierarchy || !geometry || !boundsUtils)
        return kFailure;
    out = includeStroke ? boundsUtils->GetStrokeBounds(geometry, kBoundsOption)
                        : boundsUtils->GetPathBounds(geometry, kBoundsOption);
    return kSuccess;
}

// The stroke bounding box of the item's spread. The pasteboard matrix is used when asked for;
// otherwise the identity matrix gives inner coordinates.
ErrorCode IDPageItemHelper::spreadBounds(PMRect& out, CoordinateSystem system) const
{
    InterfacePtr<IHierarchy> hierarchy(_itemRef);
    if (!hierarchy)
        return kFailure;
    const UID spreadUID = hierarchy->GetSpreadUID();
    InterfacePtr<ISpread> spread(_db, spreadUID);
    InterfacePtr<IGeometry> geometry(_db, spreadUID);
    if (!spread || !geometry)
        return kFailure;
    out = geometry->GetStrokeBoundingBox(system == kPasteboard ? geometry->GetInnerToPasteboardMatrix() : PMMatrix());
    return kSuccess;
}

bool IDPageItemHelper::isInsideBounds(BoundsReference reference, short numPointsAllowedOutside) const
{
    PMRect item;
    PMRect enclosing;
    switch (reference) {
    // By default 3 of the 4 corners may lie outside the pages, so one corner on them is enough.
    case kPagesBounds: {
        if (numPointsAllowedOutside < 0)
            numPointsAllowedOutside = 3;
        InterfacePtr<ISpread> spread(_db, getSpreadUID());
        if (!spread || bounds(item, true) != kSuccess)
            return false;
        enclosing = spread->GetPagesBounds();
        break;
    }
    case kSpreadBounds:
        // By default all four corners must lie inside the spread.
        if (numPointsAllowedOutside < 0)
            numPointsAllowedOutside = 0;
        if (bounds(item, true) != kSuccess || spreadBounds(enclosing, kPasteboard) != kSuccess)
            return false;
        break;
    // kPasteboardBounds and any other value are never inside.
    default:
        return false;
    }
    // The count is not negative by now, so the cast keeps its value.
    return isInsideBounds(item, enclosing, static_cast<unsigned short>(numPointsAllowedOutside));
}

bool IDPageItemHelper::isInsideBounds(const PMRect& included, const PMRect& enclosing, unsigned short numPointsAllowedOutside)
{
    const PMPoint corners[] = { { included.left, included.top }, { included.right, included.top },
        { included.left, included.bottom }, { included.right, included.bottom } };
    unsigned short outside = 0;
    // The loop stops once the count passes the allowance. With an allowance of 0, a first corner
    // outside ends it with the answer false.
    for (int tested = 0; tested < 4 && outside <= numPointsAllowedOutside; ++tested) {
        const PMPoint& p = corners[tested];
        const bool inside = enclosing.left - kTolerance <= p.x && p.x <= enclosing.right + kTolerance
            && enclosing.top - kTolerance <= p.y && p.y <= enclosing.bottom + kTolerance;
        if (!inside)
            ++outside;
    }
    return outside <= numPointsAllowedOutside;
}

}
