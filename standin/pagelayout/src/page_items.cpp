// The bosses of spreads, page items, text content objects and stories, each serving the layout
// data of its document by UID.
#include "layout_bosses.h"

#include "model_state.h"

#include "standin/pagelayout/selection_suites.h"
#include "standin/pagelayout/utilities.h"

namespace standin::pagelayout {

namespace {

constexpr ClassID kSpreadBoss { 0x7F116 };
constexpr ClassID kTextContentBoss { 0x7F117 };
constexpr ClassID kStoryBoss { 0x7F118 };
constexpr ClassID kTextAttributeBoss { 0x7F119 };

// The switch covers every ItemKind. A value outside the enum falls through to a
// default-constructed ClassID.
ClassID ItemClass(ItemKind kind)
{
    switch (kind) {
    case ItemKind::GraphicFrame: return ClassID(0x7F110);
    case ItemKind::TextFrame: return ClassID(0x7F111);
    case ItemKind::Spline: return kSplineItemBoss;
    case ItemKind::Group: return ClassID(0x7F113);
    case ItemKind::PlacedContent: return ClassID(0x7F114);
    case ItemKind::TextOnPath: return ClassID(0x7F115);
    }
    return ClassID();
}

// Base of the layout objects' implementations: their data, found afresh by UID at every call.
UID ChildAt(const std::vector<UID>& children, int32 index)
{
    // A negative index, or one at or past the end, gives kInvalidUID. With 3 children, index 3
    // gives kInvalidUID.
    return index < 0 || std::size_t(index) >= children.size() ? kInvalidUID : children[std::size_t(index)];
}

template <class I>
class LayoutImpl : public CPMUnknown<I> {
public:
    using CPMUnknown<I>::CPMUnknown;

protected:
    // LayoutOf also writes this boss's UID into m_uid, which is why m_uid is mutable.
    LayoutData* Layout() const { return LayoutOf(this->Boss(), &m_uid); }
    UID Uid() const
    {
        // The result is discarded. The call only fills m_uid before it is read.
        Layout();
        return m_uid;
    }
    const ItemData* Item() const
    {
        LayoutData* layout = Layout();
        if (!layout)
            return nullptr;
        // The returned pointers point into the layout's maps, so callers use them at once and do
        // not keep them.
        const auto it = layout->items.find(m_uid);
        return it == layout->items.end() ? nullptr : &it->second;
    }
    // Takes an explicit UID because text frames reach their story through their content's `story`
    // field, while story bosses pass their own Uid().
    const StoryData* Story(UID story) const
    {
        LayoutData* layout = Layout();
        if (!layout)
            return nullptr;
        const auto it = layout->stories.find(story);
        return it == layout->stories.end() ? nullptr : &it->second;
    }
    const SpreadData* Spread() const
    {
        LayoutData* layout = Layout();
        if (!layout)
            return nullptr;
        const auto it = layout->spreads.find(m_uid);
        return it == layout->spreads.end() ? nullptr : &it->second;
    }
    const TextContentData* Content() const
    {
        LayoutData* layout = Layout();
        if (!layout)
            return nullptr;
        const auto it = layout->contents.find(m_uid);
        return it == layout->contents.end() ? nullptr : &it->second;
    }

private:
    mutable UID m_uid = kInvalidUID;
};

class ItemHierarchy final : public LayoutImpl<IHierarchy> {
public:
    using LayoutImpl::LayoutImpl;
    int32 GetChildCount() const override
    {
        const ItemData* item = Item();
        return item ? int32(item->children.size()) : 0;
    }
    UID GetChildUID(int32 index) const override
    {
        const ItemData* item = Item();
        return item ? ChildAt(item->children, index) : kInvalidUID;
    }
    UID GetParentUID() const override
    {
        const ItemData* item = Item();
        return item ? item->parent : kInvalidUID;
    }
    UID GetSpreadUID() const override
    {
        const LayoutData* layout = Layout();
        // The spread is found by searching the layout for this item's UID, so an item outside any
        // spread gives whatever SpreadOf reports for no match.
        return layout ? SpreadOf(*layout, Uid()) : kInvalidUID;
    }
};

// A group's geometry is the box around its children on the pasteboard.
class ItemGeometry final : public LayoutImpl<IGeometry> {
public:
    using LayoutImpl::LayoutImpl;
    PMRect GetPathBoundingBox() const override
    {
        const ItemData* item = Item();
        if (item && item->kind == ItemKind::Group)
            return ItemBounds(*Layout(), Uid(), false);
        return item ? item->path : PMRect();
    }
    PMRect GetPathBoundingBox(const PMMatrix& m) const override
    {
        const ItemData* item = Item();
        if (item && item->kind == ItemKind::Group)
            return BoxOf(ItemBounds(*Layout(), Uid(), false), m);
        return item ? BoxOf(item->path, m) : PMRect();
    }
    PMRect GetStrokeBoundingBox(const PMMatrix& m) const override
    {
        const ItemData* item = Item();
        if (!item)
            return {};
        if (item->kind == ItemKind::Group)
            return BoxOf(ItemBounds(*Layout(), Uid(), true), m);
        const PMRect box = BoxOf(item->path, m);
        // Half the stroke weight is added on every side. With a box of {0,0,10,10} and a stroke of
        // 2, the result is {-1,-1,11,11}.
        const PMReal half = item->stroke / 2;
        return { box.left - half, box.top - half, box.right + half, box.bottom + half };
    }
    PMMatrix GetInnerToPasteboardMatrix() const override
    {
        const ItemData* item = Item();
        // Groups get a default matrix, since their bounds are already built from the children's
        // pasteboard boxes.
        return item && item->kind != ItemKind::Group ? ItemMatrix(*item) : PMMatrix();
    }
};

class GraphicFrameData final : public LayoutImpl<IGraphicFrameData> {
public:
    using LayoutImpl::LayoutImpl;
    UID GetTextContentUID() const override
    {
        const ItemData* item = Item();
        return item ? item->textContent : kInvalidUID;
    }
};

class GraphicStyleData final : public LayoutImpl<IGraphicStyleData> {
public:
    using LayoutImpl::LayoutImpl;
    PMReal GetStrokeWeight() const override
    {
        const ItemData* item = Item();
        return item ? item->stroke : 0;
    }
};

class SpreadHierarchy final : public LayoutImpl<IHierarchy> {
public:
    using LayoutImpl::LayoutImpl;
    int32 GetChildCount() const override
    {
        const SpreadData* spread = Spread();
        return spread ? int32(spread->children.size()) : 0;
    }
    UID GetChildUID(int32 index) const override
    {
        const SpreadData* spread = Spread();
        return spread ? ChildAt(spread->children, index) : kInvalidUID;
    }
    // A spread is the root of its hierarchy, so it has no parent and is its own spread.
    UID GetParentUID() const override { return kInvalidUID; }
    UID GetSpreadUID() const override { return Uid(); }

};

class SpreadImpl final : public LayoutImpl<ISpread> {
public:
    using LayoutImpl::LayoutImpl;
    int32 GetNumPages() const override
    {
        const SpreadData* spread = Spread();
        return spread ? int32(spread->pages.size()) : 0;
    }
    PMRect GetPagesBounds() const override
    {
        const SpreadData* spread = Spread();
        if (!spread || spread->pages.empty())
            return {};
        // Starts from the first page and unions in every page. Re-including the first one leaves
        // the box unchanged.
        PMRect box = spread->pages.front();
        for (const PMRect& page : spread->pages)
            box = Union(box, page);
        return box;
    }

};

class SpreadGeometry final : public LayoutImpl<IGeometry> {
public:
    using LayoutImpl::LayoutImpl;
    PMRect GetPathBoundingBox() const override { return Inner(); }
    PMRect GetPathBoundingBox(const PMMatrix& m) const override { return BoxOf(Inner(), m); }
    // The stroke box ignores stroke weight and equals the transformed path box.
    PMRect GetStrokeBoundingBox(const PMMatrix& m) const override { return BoxOf(Inner(), m); }
    PMMatrix GetInnerToPasteboardMatrix() const override
    {
        const SpreadData* spread = Spread();
        return spread ? spread->innerToPasteboard : PMMatrix();
    }

private:
    PMRect Inner() const
    {
        const SpreadData* spread = Spread();
        return spread ? spread->inner : PMRect();
    }
};

class ColumnSizer final : public LayoutImpl<ITextColumnSizer> {
public:
    using LayoutImpl::LayoutImpl;
    // Text frames here are always single-column.
    int32 GetNumberOfColumns() const override { return 1; }
};

class TextFrameImpl final : public LayoutImpl<ITextFrame> {
public:
    using LayoutImpl::LayoutImpl;
    int32 TextStart() const override { return Range().first; }
    int32 TextSpan() const override { return Range().second; }
    int32 GetFirstFrameIndex() const override
    {
        const TextContentData* content = Content();
        const StoryData* story = content ? Story(content->story) : nullptr;
        // This is the frame's position in its story's frame thread, or -1 when the frame has no
        // content or no story.
        return story ? FrameIndex(*story, Uid()) : -1;
    }
    // Each frame is one parcel, so the first and last indices are the same.
    int32 GetLastFrameIndex() const override { return GetFirstFrameIndex(); }
    IFrameList* QueryFrameList() const override
    {
        return static_cast<IFrameList*>(QueryStory(IFrameList::kDefaultIID));
    }
    ITextModel* QueryTextModel() const override
    {
        return static_cast<ITextModel*>(QueryStory(ITextModel::kDefaultIID));
    }

private:
    std::pair<int32, int32> Range() const
    {
        const TextContentData* content = Content();
        const StoryData* story = content ? Story(content->story) : nullptr;
        // The pair is (start, span) in story characters. Without content or a story it is {-1, 0}.
        return story ? FrameRange(*Layout(), *story, Uid()) : std::pair<int32, int32> { -1, 0 };
    }
    IPMUnknown* QueryStory(PMIID iid) const
    {
        const TextContentData* content = Content();
        IDataBase* db = ::GetDataBase(Boss());
        // The story boss is reached through the database by the content's story UID. A missing
        // content, database or story gives null.
        return content && db && content->story != kInvalidUID ? db->Instantiate(content->story, iid) : nullptr;
    }
};

// A text content object sits inside its frame.
class TextContentHierarchy final : public LayoutImpl<IHierarchy> {
public:
    using LayoutImpl::LayoutImpl;
    // Content objects are leaves, and their place in the tree comes from the frame that holds
    // them.
    int32 GetChildCount() const override { return 0; }
    UID GetChildUID(int32) const override { return kInvalidUID; }
    UID GetParentUID() const override
    {
        const TextContentData* content = Content();
        return content ? content->frame : kInvalidUID;
    }
    UID GetSpreadUID() const override
    {
        const LayoutData* layout = Layout();
        const TextContentData* content = Content();
        return layout && content ? SpreadOf(*layout, content->frame) : kInvalidUID;
    }
};

class TOPFrameData final : public LayoutImpl<ITOPFrameData> {
public:
    using LayoutImpl::LayoutImpl;
    UID GetMainSplineItemUID() const override
    {
        const LayoutData* layout = Layout();
        const TextContentData* content = Content();
        if (!layout || !content)
            return kInvalidUID;
        const auto item = layout->items.find(content->frame);
        // The main spline is read from the frame item's `onPath` field, not from the content
        // object itself.
        return item == layout->items.end() ? kInvalidUID : item->second.onPath;
    }
};

// Each frame of the thread is one parcel.
class ParcelListImpl final : public LayoutImpl<IParcelList> {
public:
    using LayoutImpl::LayoutImpl;
    ParcelKey GetLastParcelKey() const override
    {
        const StoryData* story = Story(Uid());
        // This is frames.size() - 1, so a story with no frames and a missing story both give -1.
        return { story ? int32(story->frames.size()) - 1 : -1 };
    }
    ParcelIterator begin(ParcelKey first) const override { return ParcelIterator(first.index); }
    // Iteration covers indices first through last inclusive, because end is one past `last`.
    ParcelIterator end(ParcelKey last) const override { return ParcelIterator(last.index + 1); }
    ITextFrame* QueryParcelFrame(ParcelKey key) const override
    {
        const StoryData* story = Story(Uid());
        IDataBase* db = ::GetDataBase(Boss());
        // A negative key or one past the last frame gives null rather than indexing out of range.
        if (!story || !db || key.index < 0 || std::size_t(key.index) >= story->frames.size())
            return nullptr;
        return static_cast<ITextFrame*>(db->Instantiate(story->frames[std::size_t(key.index)], ITextFrame::kDefaultIID));
    }
};

class TextParcelListImpl final : public LayoutImpl<ITextParcelList> {
public:
    using LayoutImpl::LayoutImpl;
    // The frame whose range holds `index`; the end of the text belongs to the last frame with text.
    ParcelKey GetParcelContaining(int32 index) const override
    {
        const StoryData* story = Story(Uid());
        if (!story || index < 0)
            return {};
        // Holds the last frame whose text ends exactly at `index`, for when no frame's range
        // contains it.
        ParcelKey atEnd;
        for (std::size_t i = 0; i < story->frames.size(); ++i) {
            const auto [start, span] = FrameRange(*Layout(), *story, story->frames[i]);
            // With frame ranges (0,10), (10,5) and (15,0), index 12 returns frame 1. Index 15
            // falls in no range, but it is the end of frame 1, so frame 1 is returned because the
            // empty frame 2 is never chosen.
            if (index >= start && index < start + span)
                return { int32(i) };
            if (span > 0 && index == start + span)
                atEnd = { int32(i) };
        }
        // An index past all text, a negative index or a missing story gives a default ParcelKey.
        return atEnd;
    }
    IParcelList* QueryParcelList() const override
    {
        return static_cast<IParcelList*>(Boss()->QueryInterface(IParcelList::kDefaultIID));
    }
};

class FrameListImpl final : public LayoutImpl<IFrameList> {
public:
    using LayoutImpl::LayoutImpl;
    int32 GetFrameCount() const override
    {
        const StoryData* story = Story(Uid());
        return story ? int32(story->frames.size()) : 0;
    }
};

class TextModelImpl final : public LayoutImpl<ITextModel> {
public:
    using LayoutImpl::LayoutImpl;
    int32 TotalLength() const override
    {
        const StoryData* story = Story(Uid());
        return story ? int32(story->chars.size()) : 0;
    }
    IPMUnknown* QueryStrand(ClassID strand, PMIID iid) const override
    {
        // Only the frame-list strand is served, and it is served by the story boss itself.
        return strand == kFrameListBoss ? Boss()->QueryInterface(iid) : nullptr;
    }
    ITextParcelList* QueryTextParcelList(int32 index) const override
    {
        // Every non-negative index gets the same parcel list, because the story has only one.
        return index < 0 ? nullptr : static_cast<ITextParcelList*>(Boss()->QueryInterface(ITextParcelList::kDefaultIID));
    }
};

class TextAttrRealNumber final : public CPMUnknown<ITextAttrRealNumber> {
public:
    TextAttrRealNumber(IPMUnknown* boss, PMReal value) : CPMUnknown(boss), m_value(value) { }
    PMReal GetRealNumber() const override { return m_value; }

private:
    PMReal m_value;
};

class ComposeScanner final : public LayoutImpl<IComposeScanner> {
public:
    using LayoutImpl::LayoutImpl;
    IPMUnknown* QueryAttributeAt(int32 start, int32 end, ClassID attrBoss) const override
    {
        const StoryData* story = Story(Uid());
        // TextAttrIndex maps the attribute boss to a column of each character's attribute array. A
        // negative result means the attribute is not stored.
        const int index = TextAttrIndex(attrBoss.Get());
        // Only the character at `start` is read. `end` only serves to reject empty or reversed
        // ranges.
        if (!story || index < 0 || start < 0 || end <= start || std::size_t(start) >= story->chars.size())
            return nullptr;
        ::standin::pagelayout::Boss* attribute = ::standin::pagelayout::Boss::Create(kTextAttributeBoss);
        attribute->Add(ITextAttrRealNumber::kDefaultIID,
            new TextAttrRealNumber(attribute, story->chars[std::size_t(start)][std::size_t(index)]),
            [](IPMUnknown* p) { delete static_cast<TextAttrRealNumber*>(p); });
        return attribute;
    }
};

class WaxLine final : public IWaxLine {
public:
    explicit WaxLine(PMReal leading) : m_leading(leading) { }
    PMReal GetLeading() const override { return m_leading; }

private:
    PMReal m_leading;
};

class WaxIterator final : public IWaxIterator {
public:
    // The iterator keeps copies of the story and layout, so it works from the data as it was when
    // created, whatever happens to the model afterwards.
    WaxIterator(StoryData story, LayoutData layout) : m_story(std::move(story)), m_layout(std::move(layout)) { }
    IWaxLine* GetFirstWaxLine(int32 index) override
    {
        for (UID frame : m_story.frames) {
            const auto [start, span] = FrameRange(m_layout, m_story, frame);
            if (index < start || index >= start + span)
                continue;
            // The line start is `index` rounded down to a multiple of lineLength, counted from the
            // frame's start. With start 10, lineLength 8 and index 27, (27-10)/8 is 2, so the line
            // starts at 26.
            const int32 first = start + (index - start) / m_story.lineLength * m_story.lineLength;
            const CharAttrs& attrs = m_story.chars[std::size_t(first)];
            const PMReal leading = attrs[std::size_t(TextAttrIndex(kLeadingAttr))];
            // A leading of zero or less falls back to 1.2 times the point size, so 10 pt text
            // gives 12.
            m_line.emplace(leading > 0 ? leading : 1.2 * attrs[std::size_t(TextAttrIndex(kPointSizeAttr))]);
            // Each call replaces the held line, so the returned pointer belongs to the iterator
            // and refers to the latest line.
            return &*m_line;
        }
        return nullptr;
    }

private:
    StoryData m_story;
    LayoutData m_layout;
    std::optional<WaxLine> m_line;
};

class WaxStrand final : public LayoutImpl<IWaxStrand> {
public:
    using LayoutImpl::LayoutImpl;
    std::unique_ptr<IWaxIterator> NewWaxIterator() const override
    {
        const StoryData* story = Story(Uid());
        if (!story)
            return nullptr;
        LayoutData contents;
        // Only the text contents are copied into the snapshot, because they are all the iterator
        // passes to FrameRange. The other maps stay empty.
        contents.contents = Layout()->contents;
        return std::make_unique<WaxIterator>(*story, std::move(contents));
    }
};

template <class Impl>
void AddImpl(Boss* boss, PMIID iid)
{
    boss->Add<Impl>(iid);
}

}

Boss* NewSpreadBoss(IDataBase* db, UID uid)
{
    Boss* boss = Boss::Create(kSpreadBoss, db, uid);
    AddImpl<SpreadHierarchy>(boss, IHierarchy::kDefaultIID);
    AddImpl<SpreadImpl>(boss, ISpread::kDefaultIID);
    AddImpl<SpreadGeometry>(boss, IGeometry::kDefaultIID);
    return boss;
}

Boss* NewItemBoss(IDataBase* db, UID uid, ItemKind kind)
{
    Boss* boss = Boss::Create(ItemClass(kind), db, uid);
    AddImpl<ItemHierarchy>(boss, IHierarchy::kDefaultIID);
    AddImpl<ItemGeometry>(boss, IGeometry::kDefaultIID);
    // Only graphic and text frames expose the UID of their text content.
    if (kind == ItemKind::GraphicFrame || kind == ItemKind::TextFrame)
        AddImpl<GraphicFrameData>(boss, IGraphicFrameData::kDefaultIID);
    // Groups and placed content get no stroke data, so their stroke weight cannot be asked for
    // through IGraphicStyleData.
    if (kind != ItemKind::Group && kind != ItemKind::PlacedContent)
        AddImpl<GraphicStyleData>(boss, IGraphicStyleData::kDefaultIID);
    return boss;
}

Boss* NewTextContentBoss(IDataBase* db, UID uid, bool onPath)
{
    Boss* boss = Boss::Create(kTextContentBoss, db, uid);
    AddImpl<TextContentHierarchy>(boss, IHierarchy::kDefaultIID);
    // Only text-on-path content answers ITOPFrameData.
    if (onPath)
        AddImpl<TOPFrameData>(boss, ITOPFrameData::kDefaultIID);
    AddImpl<ColumnSizer>(boss, ITextColumnSizer::kDefaultIID);
    AddImpl<TextFrameImpl>(boss, ITextFrame::kDefaultIID);
    return boss;
}

Boss* NewStoryBoss(IDataBase* db, UID uid)
{
    Boss* boss = Boss::Create(kStoryBoss, db, uid);
    AddImpl<TextModelImpl>(boss, ITextModel::kDefaultIID);
    AddImpl<FrameListImpl>(boss, IFrameList::kDefaultIID);
    AddImpl<ComposeScanner>(boss, IComposeScanner::kDefaultIID);
    AddImpl<WaxStrand>(boss, IWaxStrand::kDefaultIID);
    AddImpl<TextParcelListImpl>(boss, ITextParcelList::kDefaultIID);
    AddImpl<ParcelListImpl>(boss, IParcelList::kDefaultIID);
    return boss;
}

}
