// The layout model's fixture API: spreads, pages, items, stories, threads and selections.
#include "layout_bosses.h"
#include "model_state.h"
#include "transforms.h"

#include <cstdio>

namespace standin::pagelayout {

namespace {

// Registers the boss in the document's database under its UID and keeps it in layoutBosses with
// the document.
UID Store(DocumentData& doc, Boss* boss)
{
    doc.db->objects[boss->GetUID()] = boss;
    doc.layoutBosses.emplace_back(boss);
    return boss->GetUID();
}

// Uses at(), so the uid must exist; it copies the stored ItemSpec part, so a frame reads back
// scales of 1 and its pre-scaled path, and bounds exclude stroke.
ItemState StateOf(const LayoutData& layout, UID uid)
{
    const ItemData& item = layout.items.at(uid);
    ItemState state;
    static_cast<ItemSpec&>(state) = item;
    state.uid = uid;
    state.spread = SpreadOf(layout, uid);
    state.parent = item.parent;
    state.bounds = ItemBounds(layout, uid, false);
    return state;
}

// Window numbers are 1-based: number 1 is windows[0].
WindowData* FindWindowOf(int32 docId, int32 number)
{
    DocumentData* doc = FindDocument(docId);
    if (!doc || number < 1 || std::size_t(number) > doc->windows.size())
        return nullptr;
    return &doc->windows[std::size_t(number - 1)];
}

}

// Uppercase hex with a 0x prefix, e.g. 255 gives "0xFF"; the largest uint32 needs 11 bytes with
// the terminator.
std::string Hex(uint32 value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

// %g keeps six significant digits: 0.5 gives "0.5" and 1234567 gives "1.23457e+06".
std::string Num(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The UID is written even when no document owns the database.
LayoutData* LayoutOf(const IPMUnknown* boss, UID* uid)
{
    const UIDRef ref = GetUIDRef(boss);
    DocumentData* doc = FindDocumentOfDataBase(ref.GetDataBase());
    if (uid)
        *uid = ref.GetUID();
    return doc ? &doc->layout : nullptr;
}

UID Layout::AddSpread(int32 docId, const PMRect& inner, const PMMatrix& innerToPasteboard)
{
    DocumentData* doc = FindDocument(docId);
    if (!doc)
        return kInvalidUID;
    // Every layout boss takes the next value of nextUID, so UIDs grow in creation order.
    const UID uid = Store(*doc, NewSpreadBoss(doc->db.get(), doc->nextUID++));
    doc->layout.spreads[uid] = { inner, innerToPasteboard, {}, {} };
    return uid;
}

// Returns the spread's own UID on success; pages are kept in the order they are added.
UID Layout::AddPage(int32 docId, UID spread, const PMRect& bounds)
{
    DocumentData* doc = FindDocument(docId);
    if (!doc || !doc->layout.spreads.count(spread))
        return kInvalidUID;
    doc->layout.spreads[spread].pages.push_back(bounds);
    return spread;
}

std::vector<SpreadState> Layout::Spreads(int32 docId)
{
    std::vector<SpreadState> spreads;
    if (DocumentData* doc = FindDocument(docId)) {
        for (const auto& [uid, spread] : doc->layout.spreads)
            spreads.push_back({ uid, spread.inner, spread.innerToPasteboard, spread.pages });
    }
    return spreads;
}

UID Layout::AddItem(int32 docId, UID parent, const ItemSpec& spec)
{
    DocumentData* doc = FindDocument(docId);
    if (!doc)
        return kInvalidUID;
    LayoutData& layout = doc->layout;
    const bool underSpread = layout.spreads.count(parent) != 0;
    const auto group = layout.items.find(parent);
    // The parent must be a spread or a group item; anything else is rejected before any boss is
    // made.
    if (!underSpread && (group == layout.items.end() || group->second.kind != ItemKind::Group))
        return kInvalidUID;
    const UID uid = Store(*doc, NewItemBoss(doc->db.get(), doc->nextUID++, spec.kind));
    ItemData item;
    static_cast<ItemSpec&>(item) = spec;
    item.parent = parent;
    // Frames keep their scaling in their path.
    const bool frame = IsFrameKind(spec.kind);
    item.xScale = frame ? 1 : spec.xScale;
    item.yScale = frame ? 1 : spec.yScale;
    // Frame scales are folded into the path: path 0,0,10,20 with xScale 2 and yScale 3 becomes
    // 0,0,20,60 with both scales 1; groups keep their path unscaled.
    if (frame && spec.kind != ItemKind::Group) {
        item.path = { spec.path.left * spec.xScale, spec.path.top * spec.yScale, spec.path.right * spec.xScale,
            spec.path.bottom * spec.yScale };
    }
    if (spec.kind == ItemKind::Group)
        item.stroke = 0;
    // The text content boss is stored after the item boss, so its UID is one higher; it starts
    // unthreaded with capacity 0.
    if (spec.kind == ItemKind::TextFrame || spec.kind == ItemKind::TextOnPath) {
        item.textContent = Store(*doc, NewTextContentBoss(doc->db.get(), doc->nextUID++, spec.kind == ItemKind::TextOnPath));
        layout.contents[item.textContent] = { uid, kInvalidUID, 0 };
    }
    layout.items[uid] = item;
    (underSpread ? layout.spreads[parent].children : layout.items[parent].children).push_back(uid);
    return uid;
}

UID Layout::AddGroup(int32 doc, UID parent)
{
    ItemSpec spec;
    spec.kind = ItemKind::Group;
    spec.path = {};
    return AddItem(doc, parent, spec);
}

std::optional<ItemState> Layout::Item(int32 docId, UID uid)
{
    DocumentData* doc = FindDocument(docId);
    if (!doc || !doc->layout.items.count(uid))
        return std::nullopt;
    return StateOf(doc->layout, uid);
}

std::vector<ItemState> Layout::Items(int32 docId)
{
    std::vector<ItemState> items;
    if (DocumentData* doc = FindDocument(docId)) {
        for (const auto& [uid, item] : doc->layout.items)
            items.push_back(StateOf(doc->layout, uid));
    }
    return items;
}

// Accepts lengths 0 to 1,000,000 and a positive line length; every character starts with
// kDefaultCharAttrs.
UID Layout::AddStory(int32 docId, int32 length, int32 lineLength)
{
    DocumentData* doc = FindDocument(docId);
    if (!doc || length < 0 || length > 1'000'000 || lineLength <= 0)
        return kInvalidUID;
    const UID uid = Store(*doc, NewStoryBoss(doc->db.get(), doc->nextUID++));
    doc->layout.stories[uid] = { std::vector<CharAttrs>(std::size_t(length), kDefaultCharAttrs), lineLength, {} };
    return uid;
}

bool Layout::Thread(int32 docId, UID story, UID textFrame, int32 capacity)
{
    DocumentData* doc = FindDocument(docId);
    if (!doc || !doc->layout.stories.count(story) || capacity < 0)
        return false;
    const auto item = doc->layout.items.find(textFrame);
    if (item == doc->layout.items.end()
        || (item->second.kind != ItemKind::TextFrame && item->second.kind != ItemKind::TextOnPath))
        return false;
    TextContentData& content = doc->layout.contents[item->second.textContent];
    // A text content object can join only one story; a second Thread call for it fails.
    if (content.story != kInvalidUID)
        return false;
    content.story = story;
    content.capacity = capacity;
    // Thread order is call order: each frame goes to the end of the story's list.
    doc->layout.stories[story].frames.push_back(item->second.textContent);
    return true;
}

bool Layout::PutOnPath(int32 docId, UID textOnPath, UID spline)
{
    DocumentData* doc = FindDocument(docId);
    if (!doc)
        return false;
    const auto item = doc->layout.items.find(textOnPath);
    const auto path = doc->layout.items.find(spline);
    // The spline may be an item of any kind; a later call replaces the earlier spline.
    if (item == doc->layout.items.end() || item->second.kind != ItemKind::TextOnPath || path == doc->layout.items.end())
        return false;
    item->second.onPath = spline;
    return true;
}

bool Layout::SetTextAttribute(int32 docId, UID story, int32 start, int32 end, uint32 attrClass, PMReal value)
{
    DocumentData* doc = FindDocument(docId);
    const int index = TextAttrIndex(attrClass);
    if (!doc || index < 0 || !doc->layout.stories.count(story))
        return false;
    auto& chars = doc->layout.stories[story].chars;
    // The range is half-open [start, end); start equal to end changes nothing and still returns
    // true.
    if (start < 0 || end < start || std::size_t(end) > chars.size())
        return false;
    for (int32 i = start; i < end; ++i)
        chars[std::size_t(i)][std::size_t(index)] = value;
    return true;
}

std::vector<TextRun> Layout::TextRuns(int32 docId, UID story)
{
    std::vector<TextRun> runs;
    DocumentData* doc = FindDocument(docId);
    if (!doc || !doc->layout.stories.count(story))
        return runs;
    const auto& chars = doc->layout.stories[story].chars;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        // Adjacent characters with exactly equal attribute values share a run; setting point size
        // on characters 1..3 of five gives runs {0,1}, {1,2}, {3,2}.
        if (!runs.empty() && std::equal(runs.back().values.begin(), runs.back().values.end(), chars[i].begin())) {
            ++runs.back().length;
            continue;
        }
        runs.push_back({ int32(i), 1, { chars[i].begin(), chars[i].end() } });
    }
    return runs;
}

std::vector<UID> Layout::Stories(int32 docId)
{
    std::vector<UID> stories;
    if (DocumentData* doc = FindDocument(docId)) {
        for (const auto& entry : doc->layout.stories)
            stories.push_back(entry.first);
    }
    return stories;
}

bool Layout::SelectItems(int32 docId, int32 number, const std::vector<UID>& items)
{
    WindowData* window = FindWindowOf(docId, number);
    if (!window)
        return false;
    // Every UID must be an item, or the selection is left as it was; an empty list clears the item
    // selection.
    for (UID uid : items) {
        if (!FindDocument(docId)->layout.items.count(uid))
            return false;
    }
    window->selection = { items, kInvalidUID, -1, -1 };
    // Listeners hear of the change only when this window holds the active selection.
    if (ActiveSelection() == &window->selection)
        NotifySelectionChanged();
    return true;
}

bool Layout::SelectText(int32 docId, int32 number, UID story, int32 start, int32 end)
{
    WindowData* window = FindWindowOf(docId, number);
    if (!window)
        return false;
    const auto it = FindDocument(docId)->layout.stories.find(story);
    if (it == FindDocument(docId)->layout.stories.end() || start < 0 || end < start
        || std::size_t(end) > it->second.chars.size())
        return false;
    // A text selection replaces any item selection in this window.
    window->selection = { {}, story, start, end };
    if (ActiveSelection() == &window->selection)
        NotifySelectionChanged();
    return true;
}

std::optional<Selection> Layout::SelectionOf(int32 docId, int32 number)
{
    const WindowData* window = FindWindowOf(docId, number);
    return window ? std::optional(window->selection) : std::nullopt;
}

Boss* Layout::SelectionBoss() { return TheState().selection.get(); }

void Layout::AddSelectionSuite(PMIID iid, IPMUnknown* implementation, void (*destroy)(IPMUnknown*))
{
    State& state = TheState();
    // Removing first makes a later suite for the same IID replace the earlier one; the IID is also
    // kept in selectionAddIns.
    state.selection->Remove(iid);
    state.selection->Add(iid, implementation, destroy);
    state.selectionAddIns.push_back(iid);
}

}
