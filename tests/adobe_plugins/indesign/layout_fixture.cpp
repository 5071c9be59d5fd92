/*
 * Gives each test a reset page-layout model with one open document holding a spread and its two
 * pages, and helpers that place items, build UID lists, read item state and thread stories through
 * frames. Add places items under the spread unless a parent is given; List takes its database from
 * Db, which asks the front layout, so both depend on that document being in front. TearDown resets
 * the model again.
 */
#include "layout_fixture.h"

void LayoutFixture::SetUp()
{
    Model::Reset();
    doc = Model::OpenDocument("/work/Report.pld");
    // The transform moves the spread by 1000 in x, so its box -612..612 lies at 388..1612 on the
    // pasteboard, where the two pages are placed side by side.
    spread = Layout::AddSpread(doc, { -612, -396, 612, 396 }, { 1, 0, 0, 1, 1000, 0 });
    Layout::AddPage(doc, spread, { 388, -396, 1000, 396 });
    Layout::AddPage(doc, spread, { 1000, -396, 1612, 396 });
}

void LayoutFixture::TearDown() { Model::Reset(); }

UID LayoutFixture::Add(ItemKind kind, PMPoint at, PMPoint size, UID parent)
{
    standin::pagelayout::ItemSpec spec;
    spec.kind = kind;
    // The item's path starts at its own origin, and the translation places that origin at `at`.
    spec.path = { 0, 0, size.x, size.y };
    spec.translation = at;
    // kInvalidUID, the default, means the spread itself.
    return Layout::AddItem(doc, parent == kInvalidUID ? spread : parent, spec);
}

UIDList LayoutFixture::List(const std::vector<UID>& items) const
{
    UIDList list(Db());
    for (UID uid : items)
        list.Append(uid);
    return list;
}

IDataBase* LayoutFixture::Db() const
{
    InterfacePtr<ILayoutControlData> front(Utils<ILayoutUIUtils>()->QueryFrontLayoutData());
    return front ? front->GetDataBase() : nullptr;
}

standin::pagelayout::ItemState LayoutFixture::State(UID item) const
{
    const auto state = Layout::Item(doc, item);
    EXPECT_TRUE(state.has_value());
    // A missing item fails the check yet returns a default state, so the calling test can go on.
    return state.value_or(standin::pagelayout::ItemState());
}

UID LayoutFixture::Story(const std::vector<UID>& frames, int32 length, int32 capacity)
{
    const UID story = Layout::AddStory(doc, length);
    for (UID frame : frames)
        EXPECT_TRUE(Layout::Thread(doc, story, frame, capacity));
    return story;
}
