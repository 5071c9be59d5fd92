// The host's utilities over page items: kinds, bounds, reference point, values, transforms and
// the commands they build.
#include "layout_utilities.h"

#include "transforms.h"

#include "standin/pagelayout/documents.h"
#include "standin/pagelayout/utilities.h"

#include <algorithm>
#include <cmath>

namespace standin::pagelayout {

namespace {

// Resolves a reference to its item record in two steps: it finds the document that owns the
// reference's database, then looks the UID up in that document's layout. It returns null when
// either lookup fails.
const ItemData* FindItem(const UIDRef& ref)
{
    DocumentData* doc = FindDocumentOfDataBase(ref.GetDataBase());
    if (!doc)
        return nullptr;
    const auto it = doc->layout.items.find(ref.GetUID());
    return it == doc->layout.items.end() ? nullptr : &it->second;
}

// Joins the list's UIDs with commas for the effect records. UIDs 5 and 9 give "5,9", and an empty
// list gives an empty string.
std::string Args(const UIDList& list)
{
    std::string text;
    for (int32 i = 0; i < list.Length(); ++i)
        text.append(i ? "," : "").append(std::to_string(list.At(i)));
    return text;
}

// The first non-group item of the list, null when none.
const ItemData* FirstLeaf(const UIDList& list)
{
    DocumentData* doc = FindDocumentOfDataBase(list.GetDataBase());
    if (!doc)
        return nullptr;
    // Leaves expands the groups among the listed items, so a list holding only a group yields the
    // first item inside it. The result is also null when the database belongs to no document.
    const auto leaves = Leaves(doc->layout, ItemsOf(list));
    return leaves.empty() ? nullptr : &doc->layout.items[leaves.front()];
}

// Unites the bounds of the listed items that exist in the document's layout and skips unknown
// UIDs. It returns nullopt when the database has no document or no UID is known, and callers read
// that as "no value". withStroke is passed on to ItemBounds unchanged.
std::optional<PMRect> BoundsOf(const UIDList& list, bool withStroke)
{
    DocumentData* doc = FindDocumentOfDataBase(list.GetDataBase());
    if (!doc)
        return std::nullopt;
    std::optional<PMRect> box;
    for (UID uid : ItemsOf(list)) {
        if (!doc->layout.items.count(uid))
            continue;
        const PMRect b = ItemBounds(doc->layout, uid, withStroke);
        // The first known item seeds the box, and each later item widens it by union.
        box = box ? Union(*box, b) : b;
    }
    return box;
}

// Writes the value into the first slot of the list, appending it when the list is empty and
// leaving any later entries as they were. Without a value it fails and leaves the list untouched.
ErrorCode Fill(PMRealList& values, std::optional<PMReal> value)
{
    if (!value)
        return kFailure;
    if (values.empty())
        values.push_back(*value);
    else
        values[0] = *value;
    return kSuccess;
}

// Answers each kind question by looking the reference up in its document. An unknown reference or
// document answers false to every question.
class PageItemTypeUtils final : public CPMUnknown<IPageItemTypeUtils> {
public:
    using CPMUnknown::CPMUnknown;
    bool16 IsGroup(const UIDRef& ref) const override { return Is(ref, ItemKind::Group); }
    bool16 IsTextFrame(const UIDRef& ref) const override { return Is(ref, ItemKind::TextFrame); }
    bool16 IsGraphicFrame(const UIDRef& ref) const override { return Is(ref, ItemKind::GraphicFrame); }
    // Inline is decided by the item record's anchored flag alone, whatever the item's kind.
    bool16 IsInline(const UIDRef& ref) const override
    {
        const ItemData* item = FindItem(ref);
        return item && item->anchored;
    }

private:
    static bool16 Is(const UIDRef& ref, ItemKind kind)
    {
        const ItemData* item = FindItem(ref);
        return item && item->kind == kind;
    }
};

class BoundsUtils final : public CPMUnknown<IBoundsUtils> {
public:
    using CPMUnknown::CPMUnknown;
    PMRect GetStrokeBounds(const IGeometry* geometry, int32) const override
    {
        // Measures through the geometry's inner-to-pasteboard matrix, so the box is in pasteboard
        // coordinates. A null geometry gives an empty rectangle, and the int32 argument is not
        // used.
        return geometry ? geometry->GetStrokeBoundingBox(geometry->GetInnerToPasteboardMatrix()) : PMRect();
    }
    PMRect GetPathBounds(const IGeometry* geometry, int32) const override
    {
        return geometry ? geometry->GetPathBoundingBox(geometry->GetInnerToPasteboardMatrix()) : PMRect();
    }
    // Gives the path bounds, without stroke, of the known items, or an empty rectangle when no
    // listed item is known.
    PMRect GetBounds(const UIDList& items, int32) const override { return BoundsOf(items, false).value_or(PMRect()); }
};

class RefPointUIUtils final : public CPMUnknown<IRefPointUIUtils> {
public:
    using CPMUnknown::CPMUnknown;
    // For the nine box positions up to kBottomRight, the point is recomputed from the window's
    // current selection box, so it follows the selection when items move. When there is no
    // selection box, the stored point stands. The call fails only when the layout belongs to no
    // window.
    ErrorCode GetReferencePoint(const ILayoutControlData* layout, PMPoint& point,
        ReferencePointPosition& position) const override
    {
        const WindowData* window = WindowOf(layout);
        if (!window)
            return kFailure;
        position = window->refPosition;
        point = window->refPoint;
        if (position <= kBottomRight) {
            if (const auto box = SelectionBox(*window)) {
                // The positions form a row-major 3 by 3 grid. Position 5 picks column 5 % 3 = 2
                // and row 5 / 3 = 1, which is the middle of the right edge.
                const PMReal xs[] = { box->left, (box->left + box->right) / 2, box->right };
                const PMReal ys[] = { box->top, (box->top + box->bottom) / 2, box->bottom };
                point = { xs[position % 3], ys[position / 3] };
            }
        }
        return kSuccess;
    }
    ErrorCode SetReferencePoint(ILayoutControlData* layout, ReferencePointPosition position,
        const PMPoint& point) override
    {
        WindowData* window = const_cast<WindowData*>(WindowOf(layout));
        // The call is recorded before the window check, so even a failing call leaves an effect.
        Model::RecordEffect(kDefaultIID.Get(), 0, "set " + std::to_string(position) + " " + Num(point.x) + "," + Num(point.y));
        if (!window)
            return kFailure;
        window->refPosition = position;
        window->refPoint = point;
        return kSuccess;
    }

private:
    // Maps the layout control data to its boss through IBossIdentity, and that boss to the window
    // it belongs to. Returns null when either step fails.
    static const WindowData* WindowOf(const ILayoutControlData* layout)
    {
        InterfacePtr<IBossIdentity> identity(layout);
        return identity ? FindWindowOfBoss(identity.get()) : nullptr;
    }
    // Builds a UID list in the owning document's database from the window's selection and measures
    // it without stroke. The result is empty when the window's document cannot be found or no
    // selected item is known.
    static std::optional<PMRect> SelectionBox(const WindowData& window)
    {
        const DocumentData* owner = nullptr;
        FindWindowOfBoss(window.boss.get(), &owner);
        if (!owner)
            return std::nullopt;
        UIDList list(owner->db.get());
        for (UID uid : window.selection.items)
            list.Append(uid);
        return BoundsOf(list, false);
    }
};

class GeometryFacade final : public CPMUnknown<IGeometryFacade> {
public:
    using CPMUnknown::CPMUnknown;
    // Width and height can be read and set exactly when at least one listed item is known, that
    // is, when a bounds box exists.
    bool16 CanGetWidth(const UIDList& items) const override { return Known(items); }
    bool16 CanSetWidth(const UIDList& items) const override { return Known(items); }
    bool16 CanGetHeight(const UIDList& items) const override { return Known(items); }
    bool16 CanSetHeight(const UIDList& items) const override { return Known(items); }

private:
    static bool16 Known(const UIDList& items) { return BoundsOf(items, false).has_value(); }
};

class TransformFacade final : public CPMUnknown<ITransformFacade> {
public:
    using CPMUnknown::CPMUnknown;
    // Each transform is allowed exactly when the list still holds a non-group item after groups
    // are expanded.
    bool16 CanScaleX(const UIDList& items) const override { return FirstLeaf(items) != nullptr; }
    bool16 CanScaleY(const UIDList& items) const override { return FirstLeaf(items) != nullptr; }
    bool16 CanRotate(const UIDList& items) const override { return FirstLeaf(items) != nullptr; }
    bool16 CanSkew(const UIDList& items) const override { return FirstLeaf(items) != nullptr; }
};

class GeometryUtils final : public CPMUnknown<IGeometryUtils> {
public:
    using CPMUnknown::CPMUnknown;
    ErrorCode GetHeight(const UIDList& items, PMRealList& values) const override
    {
        // Height and width come from the union box of the whole list, not from the first item. The
        // operation number only tags the recorded effect.
        Model::RecordEffect(kDefaultIID.Get(), 14, Args(items));
        const auto box = BoundsOf(items, false);
        return Fill(values, box ? std::optional(box->Height()) : std::nullopt);
    }
    ErrorCode GetWidth(const UIDList& items, PMRealList& values) const override
    {
        Model::RecordEffect(kDefaultIID.Get(), 15, Args(items));
        const auto box = BoundsOf(items, false);
        return Fill(values, box ? std::optional(box->Width()) : std::nullopt);
    }
    ErrorCode GetLength(const UIDList& items, PMRealList& values) const override
    {
        // Length is the diagonal of the first leaf's path box under its item matrix: a 30 by 40
        // box gives hypot(30, 40) = 50.
        Model::RecordEffect(kDefaultIID.Get(), 16, Args(items));
        const ItemData* item = FirstLeaf(items);
        if (!item)
            return kFailure;
        const PMRect box = BoxOf(item->path, ItemMatrix(*item));
        return Fill(values, std::hypot(box.Width(), box.Height()));
    }
};

class TransformUtils final : public CPMUnknown<ITransformUtils> {
public:
    using CPMUnknown::CPMUnknown;
    ErrorCode GetRotation(const UIDList& items, PMRealList& values) const override
    {
        // Each getter reports the stored value of the first leaf only, even when the list holds
        // several items.
        return Read(7, items, values, [](const ItemData& i) { return i.rotation; });
    }
    ErrorCode GetShear(const UIDList& items, PMRealList& values) const override
    {
        return Read(8, items, values, [](const ItemData& i) { return i.shear; });
    }
    ErrorCode GetXScale(const UIDList& items, PMRealList& values) const override
    {
        return Read(9, items, values, [](const ItemData& i) { return i.xScale; });
    }
    ErrorCode GetYScale(const UIDList& items, PMRealList& values) const override
    {
        return Read(10, items, values, [](const ItemData& i) { return i.yScale; });
    }
    ErrorCode RotateTo(const UIDList& items, PMReal angle, const PMPoint& ref) override
    {
        // Builds a rotate command for the whole list about ref and runs it through Process, whose
        // status is returned.
        Model::RecordEffect(kDefaultIID.Get(), 21, Args(items) + " " + Num(angle));
        CommandData command = RotateCommand(DocumentOf(items.GetDataBase()), ItemsOf(items), ref, angle);
        return Process(command);
    }
    ErrorCode Move(const UIDList& items, const PMPoint& delta, bool16 flag) override
    {
        // Builds a move command that shifts the listed items by delta and returns the processor's
        // status.
        Model::RecordEffect(kDefaultIID.Get(), 30, Args(items) + " " + Num(delta.x) + "," + Num(delta.y) + (flag ? " true" : " false"));
        CommandData command = MoveCommand(DocumentOf(items.GetDataBase()), ItemsOf(items), delta);
        return Process(command);
    }

private:
    // Shared body of the four getters. It records the call, takes the first leaf and stores the
    // field chosen by get, and it fails when the list has no leaf.
    template <class Get>
    static ErrorCode Read(int32 operation, const UIDList& items, PMRealList& values, Get get)
    {
        Model::RecordEffect(kDefaultIID.Get(), operation, Args(items));
        const ItemData* item = FirstLeaf(items);
        return Fill(values, item ? std::optional(get(*item)) : std::nullopt);
    }
};

class TransformCmdUtils final : public CPMUnknown<ITransformCmdUtils> {
public:
    using CPMUnknown::CPMUnknown;
    ICommand* CreateScaleCmd(const UIDList& items, const PMPoint& ref, PMReal fx, PMReal fy) const override
    {
        // Creates the command without processing it: the command starts in the not-done state and
        // the caller decides when to run it.
        Model::RecordEffect(kDefaultIID.Get(), 18, Args(items) + " " + Num(fx) + "," + Num(fy));
        return static_cast<ICommand*>(NewCommand(ScaleCommand(DocumentOf(items.GetDataBase()), ItemsOf(items), ref, fx, fy)));
    }
    ICommand* CreateShearCmd(const UIDList& items, const PMPoint& ref, PMReal angle) const override
    {
        Model::RecordEffect(kDefaultIID.Get(), 28, Args(items) + " " + Num(angle));
        return static_cast<ICommand*>(NewCommand(ShearCommand(DocumentOf(items.GetDataBase()), ItemsOf(items), ref, angle)));
    }
};

class RotationBoundsUtils final : public CPMUnknown<IRotationBoundsUtils> {
public:
    using CPMUnknown::CPMUnknown;
    // Predicts rotated bounds without touching the document. It applies a rotate command to a copy
    // of the layout, then unites the stroke bounds of the listed items in that copy. The result is
    // an empty rectangle when there is no document or no known item.
    PMRect PredictRotatedBounds(const UIDList& items, PMReal angle, const PMPoint& ref) const override
    {
        Model::RecordEffect(kDefaultIID.Get(), 48, Args(items) + " " + Num(angle));
        DocumentData* doc = FindDocumentOfDataBase(items.GetDataBase());
        if (!doc)
            return {};
        LayoutData trial = doc->layout;
        RotateCommand(doc->id, ItemsOf(items), ref, angle).apply(trial);
        std::optional<PMRect> box;
        for (UID uid : ItemsOf(items)) {
            if (!trial.items.count(uid))
                continue;
            const PMRect b = ItemBounds(trial, uid, true);
            box = box ? Union(*box, b) : b;
        }
        return box.value_or(PMRect());
    }
};

class StrokeUtils final : public CPMUnknown<IStrokeUtils> {
public:
    using CPMUnknown::CPMUnknown;
    // Both getters read the item's single stroke field, so the style weight always equals the
    // item's weight here.
    ErrorCode GetStrokeWeight(const UIDRef& ref, PMReal& weight) const override { return Read(3, ref, weight); }
    ErrorCode GetStyleStrokeWeight(const UIDRef& ref, PMReal& weight) const override { return Read(4, ref, weight); }
    ICommand* CreateStrokeWeightCmd(const UIDList& items, PMReal weight) const override
    {
        Model::RecordEffect(kDefaultIID.Get(), 7, Args(items) + " " + Num(weight));
        return static_cast<ICommand*>(NewCommand(StrokeCommand(DocumentOf(items.GetDataBase()), ItemsOf(items), weight)));
    }

private:
    // Fails for an unknown reference and leaves weight as it was.
    static ErrorCode Read(int32 operation, const UIDRef& ref, PMReal& weight)
    {
        Model::RecordEffect(kDefaultIID.Get(), operation, std::to_string(ref.GetUID()));
        const ItemData* item = FindItem(ref);
        if (!item)
            return kFailure;
        weight = item->stroke;
        return kSuccess;
    }
};

class LayoutUIUtils final : public CPMUnknown<ILayoutUIUtils> {
public:
    using CPMUnknown::CPMUnknown;
    // Asks the front window of the front document for its layout control data. Returns null
    // without a document or a window.
    ILayoutControlData* QueryFrontLayoutData() const override
    {
        Model::RecordEffect(kDefaultIID.Get(), 3, "");
        DocumentData* doc = FrontDocument();
        WindowData* window = doc ? FrontWindow(*doc) : nullptr;
        return window ? static_cast<ILayoutControlData*>(window->boss->QueryInterface(ILayoutControlData::kDefaultIID))
                      : nullptr;
    }
    IDocument* GetFrontDocument() const override
    {
        DocumentData* doc = FrontDocument();
        if (!doc)
            return nullptr;
        InterfacePtr<IDocument> document(doc->boss.get());
        return document.get();
    }
    // Uses the same front-window lookup as QueryFrontLayoutData but queries a different interface
    // ID.
    IPMUnknown* QueryFrontLayoutControl() const override
    {
        Model::RecordEffect(kDefaultIID.Get(), 6, "");
        DocumentData* doc = FrontDocument();
        WindowData* window = doc ? FrontWindow(*doc) : nullptr;
        return window ? window->boss->QueryInterface(PMIID(0x612)) : nullptr;
    }
};

}

// Registers each utility implementation on the given boss under its interface's default ID.
void AddLayoutUtilities(Boss& utilities)
{
    utilities.Add<PageItemTypeUtils>(IPageItemTypeUtils::kDefaultIID);
    utilities.Add<BoundsUtils>(IBoundsUtils::kDefaultIID);
    utilities.Add<RefPointUIUtils>(IRefPointUIUtils::kDefaultIID);
    utilities.Add<GeometryFacade>(IGeometryFacade::kDefaultIID);
    utilities.Add<TransformFacade>(ITransformFacade::kDefaultIID);
    utilities.Add<GeometryUtils>(IGeometryUtils::kDefaultIID);
    utilities.Add<TransformUtils>(ITransformUtils::kDefaultIID);
    utilities.Add<TransformCmdUtils>(ITransformCmdUtils::kDefaultIID);
    utilities.Add<RotationBoundsUtils>(IRotationBoundsUtils::kDefaultIID);
    utilities.Add<StrokeUtils>(IStrokeUtils::kDefaultIID);
    utilities.Add<LayoutUIUtils>(ILayoutUIUtils::kDefaultIID);
}

}
