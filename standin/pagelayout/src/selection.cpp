// The abstract selection of the front layout window and its suites.
#include "layout_utilities.h"

#include "transforms.h"

#include "standin/pagelayout/utilities.h"

#include <algorithm>

namespace standin::pagelayout {

namespace {

// Class of the single boss that BuildSelection fills with the selection manager and the four
// suites.
constexpr ClassID kSelectionBoss { 0x7F11A };

// A snapshot of the front document, its front window's selection and that selection's items
// expanded to non-group leaves; doc can be set while selection stays null.
struct Active {
    DocumentData* doc = nullptr;
    const Selection* selection = nullptr;
    std::vector<UID> leaves;
};

Active CurrentSelection()
{
    Active active;
    active.selection = ActiveSelection(&active.doc);
    // Leaves drops UIDs missing from the layout and replaces groups with their descendants, so
    // leaves may be empty even with items selected.
    if (active.selection)
        active.leaves = Leaves(active.doc->layout, active.selection->items);
    return active;
}

// Rebuilds the snapshot on every call; a pure text selection or a selection of empty groups counts
// as no items.
bool HasItems() { return !CurrentSelection().leaves.empty(); }

// A numbered capability query of a suite: logged, true when items are selected.
bool16 LoggedHasItems(PMIID suite, int32 operation)
{
    // The suite id and operation number are recorded, with an empty argument, before the answer is
    // worked out.
    Model::RecordEffect(suite.Get(), operation, "");
    return HasItems();
}

// The text the selection holds: its range, or the whole stories of its text frames.
std::vector<TextRange> TextRanges(const Active& active)
{
    std::vector<TextRange> ranges;
    if (!active.selection)
        return ranges;
    const LayoutData& layout = active.doc->layout;
    // A text selection wins: its story range is returned alone and no frame stories are added.
    if (active.selection->story != kInvalidUID) {
        ranges.push_back({ active.selection->story, active.selection->start, active.selection->end });
        return ranges;
    }
    for (UID uid : active.leaves) {
        // at cannot throw here because Leaves keeps only UIDs present in items; frames whose
        // content is not found or has no story are skipped.
        const ItemData& item = layout.items.at(uid);
        const auto content = layout.contents.find(item.textContent);
        if (content == layout.contents.end() || content->second.story == kInvalidUID)
            continue;
        const UID story = content->second.story;
        // Each story is listed once: two threaded frames on story 7 of 120 characters give one
        // range {7, 0, 120}.
        const bool listed = std::any_of(ranges.begin(), ranges.end(), [story](const TextRange& r) { return r.story == story; });
        if (!listed)
            ranges.push_back({ story, 0, int32(layout.stories.at(story).chars.size()) });
    }
    return ranges;
}

class SelectionManager final : public CPMUnknown<ISelectionManager> {
public:
    using CPMUnknown::CPMUnknown;
    bool16 SelectionExists(ClassID, int32) const override
    {
        const Active active = CurrentSelection();
        // Unlike HasItems, any selected item counts, even a group with no leaves, and so does a
        // text selection; both arguments are ignored.
        return active.selection && (!active.selection->items.empty() || active.selection->story != kInvalidUID);
    }
};

class GeometrySuite final : public CPMUnknown<IGeometrySuite_New> {
public:
    using CPMUnknown::CPMUnknown;
    bool16 CanGetGeometry() const override { return LoggedHasItems(kDefaultIID, 3); }
    bool16 CanApplyGeometry() const override { return LoggedHasItems(kDefaultIID, 4); }
    bool16 CanResize() const override { return LoggedHasItems(kDefaultIID, 5); }
    bool16 CanMove() const override { return LoggedHasItems(kDefaultIID, 6); }
    bool16 CanApplyProportionally() const override { return LoggedHasItems(kDefaultIID, 7); }
    // The position queries use the same test without recording anything.
    bool16 CanGetHorizontalPosition() const override { return HasItems(); }
    bool16 CanSetHorizontalPosition() const override { return HasItems(); }
    bool16 CanGetVerticalPosition() const override { return HasItems(); }
    bool16 CanSetVerticalPosition() const override { return HasItems(); }
};

class TransformSuite final : public CPMUnknown<ITransformSuite> {
public:
    using CPMUnknown::CPMUnknown;
    bool16 CanRotate() const override { return LoggedHasItems(kDefaultIID, 14); }
    bool16 CanScale() const override { return LoggedHasItems(kDefaultIID, 16); }
    bool16 CanSkew() const override { return LoggedHasItems(kDefaultIID, 17); }
    ErrorCode ScaleTo(const PMPoint& ref, PMReal xScale, PMReal yScale) override
    {
        // Recorded before the check, so a call that fails is logged too.
        Model::RecordEffect(kDefaultIID.Get(), 25, Num(xScale) + "," + Num(yScale) + " at " + Num(ref.x) + "," + Num(ref.y));
        const Active active = CurrentSelection();
        if (active.leaves.empty())
            return kFailure;
        // The selected items, not the leaves, go into the command, which expands them again when
        // it runs.
        CommandData command = ScaleToCommand(active.doc->id, active.selection->items, ref, xScale, yScale);
        return Process(command);
    }
};

class GraphicAttributeSuite final : public CPMUnknown<IGraphicAttributeSuite> {
public:
    using CPMUnknown::CPMUnknown;
    bool16 HasStrokeWeight() const override { return LoggedHasItems(kDefaultIID, 3); }
    PMReal GetStrokeWeight() const override
    {
        Model::RecordEffect(kDefaultIID.Get(), 5, "");
        const Active active = CurrentSelection();
        // The first leaf's stroke stands for the whole selection; with no leaves the answer is 0.
        return active.leaves.empty() ? 0 : active.doc->layout.items.at(active.leaves.front()).stroke;
    }
    bool16 IsStrokeWeightSingleValued() const override
    {
        Model::RecordEffect(kDefaultIID.Get(), 6, "");
        const Active active = CurrentSelection();
        // No leaves counts as a single value.
        if (active.leaves.empty())
            return true;
        const auto& items = active.doc->layout.items;
        // Each leaf is compared with the first, so one differing stroke makes the answer false.
        return std::all_of(active.leaves.begin(), active.leaves.end(),
            [&](UID uid) { return items.at(uid).stroke == items.at(active.leaves.front()).stroke; });
    }
};

class TextAttributeSuite final : public CPMUnknown<ITextAttributeSuite> {
public:
    using CPMUnknown::CPMUnknown;
    bool16 CanApplyAttributes() const override
    {
        Model::RecordEffect(kDefaultIID.Get(), 19, "");
        // Applying and getting share one test: some text range must exist, from a text selection
        // or from a frame with a story.
        return !TextRanges(CurrentSelection()).empty();
    }
    bool16 CanGetAttributes() const override
    {
        Model::RecordEffect(kDefaultIID.Get(), 20, "");
        return !TextRanges(CurrentSelection()).empty();
    }
    ErrorCode ApplyRealNumberAttribute(ClassID attrBoss, PMReal value) override
    {
        Model::RecordEffect(kDefaultIID.Get(), 28, Hex(attrBoss.Get()) + " " + Num(value));
        const Active active = CurrentSelection();
        auto ranges = TextRanges(active);
        // Fails without building a command when there is no text or the attribute class has no
        // index.
        if (ranges.empty() || TextAttrIndex(attrBoss.Get()) < 0)
            return kFailure;
        CommandData command = TextAttributeCommand(active.doc->id, std::move(ranges), attrBoss.Get(), value);
        return Process(command);
    }
    bool16 GetRealNumberAttribute(ClassID attrBoss, PMReal& value) const override
    {
        Model::RecordEffect(kDefaultIID.Get(), 29, Hex(attrBoss.Get()));
        const Active active = CurrentSelection();
        const int index = TextAttrIndex(attrBoss.Get());
        if (index < 0)
            return false;
        std::optional<PMReal> found;
        for (const TextRange& range : TextRanges(active)) {
            const auto& chars = active.doc->layout.stories.at(range.story).chars;
            // The range is clamped to the story: {-3, 500} on a 100-character story reads
            // characters 0 to 99.
            for (int32 i = std::max(range.start, 0); i < range.end && std::size_t(i) < chars.size(); ++i) {
                const PMReal v = chars[std::size_t(i)][std::size_t(index)];
                // Two different values make the attribute mixed: false, with value left as it was.
                if (found && *found != v)
                    return false;
                found = v;
            }
        }
        // No characters read, as with empty ranges, also gives false with value untouched.
        if (!found)
            return false;
        value = *found;
        return true;
    }
};

class SelectionUtils final : public CPMUnknown<ISelectionUtils> {
public:
    using CPMUnknown::CPMUnknown;
    ISelectionManager* QueryActiveSelection() const override
    {
        return static_cast<ISelectionManager*>(QuerySuite(ISelectionManager::kDefaultIID));
    }
    IPMUnknown* QuerySuite(PMIID iid) const override
    {
        DocumentData* doc = FrontDocument();
        // No suite without a front document that has a window; otherwise every query goes to the
        // one shared selection boss, so BuildSelection must have run.
        if (!doc || !FrontWindow(*doc))
            return nullptr;
        return TheState().selection->QueryInterface(iid);
    }
};

}

void BuildSelection(State& state)
{
    // One boss per State carries every interface above, so a suite reached through QueryInterface
    // reads the same front selection as the manager.
    state.selection = BossRef(Boss::Create(kSelectionBoss));
    state.selection->Add<SelectionManager>(ISelectionManager::kDefaultIID);
    state.selection->Add<GeometrySuite>(IGeometrySuite_New::kDefaultIID);
    state.selection->Add<TransformSuite>(ITransformSuite::kDefaultIID);
    state.selection->Add<GraphicAttributeSuite>(IGraphicAttributeSuite::kDefaultIID);
    state.selection->Add<TextAttributeSuite>(ITextAttributeSuite::kDefaultIID);
    AddIntegratorTarget(*state.selection.get());
}

void AddSelectionUtilities(Boss& utilities) { utilities.Add<SelectionUtils>(ISelectionUtils::kDefaultIID); }

DocumentData* FrontDocument()
{
    auto& documents = TheState().documents;
    // The front document is the first in the list; none when the list is empty.
    return documents.empty() ? nullptr : documents.front().get();
}

WindowData* FrontWindow(DocumentData& doc)
{
    if (doc.windows.empty())
        return nullptr;
    // The front window is the one with the greatest activated value; on a tie max_element keeps
    // the first.
    return &*std::max_element(doc.windows.begin(), doc.windows.end(),
        [](const WindowData& a, const WindowData& b) { return a.activated < b.activated; });
}

const Selection* ActiveSelection(DocumentData** owner)
{
    DocumentData* doc = FrontDocument();
    WindowData* window = doc ? FrontWindow(*doc) : nullptr;
    // owner is set even when the document has no window, so a caller may get a document with a
    // null selection.
    if (owner)
        *owner = doc;
    return window ? &window->selection : nullptr;
}

}
