/*
 * Tests the table of per-property procedures: Register stores procedures under a four-character
 * property ID, null slots get the Base defaults, and a row's dispatch methods such as GetData,
 * Track and IsLessThan look the property up and call through. Stub procedures return fixed values,
 * so a check can tell whether a registered stub or a default ran. Registrations go into the table
 * reached through DBx::propertyTable(), so each test uses its own IDs, and a second Register for
 * one ID replaces the first. The last test pins down AddressOrder's arithmetic on pointer values.
 */
#include "browser_fixture.h"

namespace {

using DBx::DataBrowser;
using DBx::PropertyAccessMethods;
using DBx::PropertyAccessor;

// A row with no columns of its own that says yes to every drop.
struct PlainRow : DataBrowser::Item {
    // Answering true for every drag item lets the drag checks see the row's own answers rather
    // than a property's.
    bool AcceptDragItem(DataBrowser&, DragRef, DragItemRef) const override { return true; }
    bool ReceiveDragItem(DataBrowser&, DragRef, DragItemRef) override { return true; }
    using Item::AcceptDragItem;
    using Item::ReceiveDragItem;
};

// Each stub returns a distinct value (1, 2, 7, true) so that a result identifies which procedure
// ran.
OSStatus GetProc(PropertyAccessor*, const DataBrowser&, DataBrowserItemDataRef) { return 1; }
OSStatus SetProc(PropertyAccessor*, const DataBrowser&, DataBrowserItemDataRef) { return 2; }
SInt16 CompareZero(const PropertyAccessor*, const PropertyAccessor*, const DataBrowser&, DataBrowserPropertyID) { return 0; }
SInt16 CompareLess(const PropertyAccessor*, const PropertyAccessor*, const DataBrowser&, DataBrowserPropertyID) { return -1; }
void RenderProc(const PropertyAccessor*, const DataBrowser&, DataBrowserItemState, const CGRect&, CGContextRef) {}
DataBrowserTrackingResult TrackProc(PropertyAccessor*, const DataBrowser&, const CGRect&, const CGPoint&, UInt16) { return 1; }
Boolean HitProc(PropertyAccessor*, const DataBrowser&, const CGRect&, const CGRect&) { return true; }
void HelpProc(PropertyAccessor*, const DataBrowser&, HMContentRequest, HMContentProvidedType*, HMHelpContentRec*) {}
void RgnProc(PropertyAccessor*, const DataBrowser&, const CGRect&, RgnHandle) {}
DataBrowserDragFlags AcceptProc(PropertyAccessor*, DataBrowser&, const CGRect&, DragRef) { return 7; }
Boolean ReceiveProc(PropertyAccessor*, DataBrowser&, DataBrowserDragFlags, DragRef) { return true; }

TEST(PropertyRegistry, RegisterTakesItsOwnArgumentOrderAndDefaultsForNulls)
{
    // Register takes get, set, compare, then render, while the table fields are checked by name,
    // so a swapped pair in Register would show up here.
    PropertyAccessMethods::Register('ord1', GetProc, SetProc, CompareZero, RenderProc, TrackProc, HitProc, HelpProc,
        RgnProc, AcceptProc, ReceiveProc);
    const PropertyAccessMethods& full = DBx::propertyTable()['ord1'];
    EXPECT_EQ(full.get, &GetProc);
    EXPECT_EQ(full.set, &SetProc);
    EXPECT_EQ(full.rendering, &RenderProc);
    EXPECT_EQ(full.tracking, &TrackProc);
    EXPECT_EQ(full.hitTest, &HitProc);
    EXPECT_EQ(full.compare, &CompareZero);
    EXPECT_EQ(full.helpContent, &HelpProc);
    EXPECT_EQ(full.dragRgn, &RgnProc);
    EXPECT_EQ(full.acceptDrag, &AcceptProc);
    EXPECT_EQ(full.receiveDrag, &ReceiveProc);

    // Registering again overwrites; nulls take the defaults.
    PropertyAccessMethods::Register('ord1', GetProc, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr);
    // Read again after the second Register, which left only get non-null.
    const PropertyAccessMethods& sparse = DBx::propertyTable()['ord1'];
    EXPECT_EQ(sparse.get, &GetProc);
    EXPECT_EQ(sparse.set, &PropertyAccessMethods::BaseAccessMethod);
    EXPECT_EQ(sparse.tracking, &PropertyAccessMethods::BaseTrackingMethod);
    EXPECT_EQ(sparse.compare, &PropertyAccessMethods::BaseCompareMethod);
    EXPECT_EQ(sparse.receiveDrag, &PropertyAccessMethods::BaseRecieveDragMethod);
}

TEST(PropertyRegistry, RowDispatchFallsBackToTheDefaults)
{
    // Rows are dispatched against NullDB, so no real control is involved.
    DataBrowser& none = DataBrowser::NullDB();
    PlainRow row;
    PlainRow other;
    PropertyAccessMethods::Register('ntrk', GetProc, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr);
    const CGRect cell = CGRectMake(0, 0, 100, 16);
    DragRef drag = nullptr;
    // One item with reference 1 is added, so the drag is not empty for the accept and receive
    // checks.
    NewDrag(&drag);
    AddDragItemFlavor(drag, 1, 'TEXT', "x", 1, 0);

    struct Case {
        DataBrowserPropertyID property;
        OSStatus get;
    } cases[] = { { 'nreg', errDataBrowserPropertyNotSupported }, { 'ntrk', 1 } };
    // 'nreg' is never registered and 'ntrk' has only get, so both must fall back to defaults
    // everywhere else.
    for (const Case& c : cases) {
        // Labels failures with the four bytes of the property ID.
        SCOPED_TRACE(std::string(reinterpret_cast<const char*>(&c.property), 4));
        EXPECT_EQ(row.GetData(none, c.property, nullptr), c.get);
        EXPECT_EQ(row.SetData(none, c.property, nullptr), errDataBrowserPropertyNotSupported);
        // A null tracking slot hits nothing.
        EXPECT_EQ(row.Track(none, c.property, cell, CGPointMake(5, 5), 0), kDataBrowserNothingHit);
        EXPECT_FALSE(row.HitTest(none, c.property, cell, cell));
        // A null context is passed; the check is only that drawing through the default returns.
        row.Draw(none, c.property, 0, cell, nullptr);
        // Drops go to the row's own answers.
        EXPECT_EQ(row.AcceptDrag(none, c.property, cell, drag), 1u);
        // Receiving likewise reaches PlainRow's ReceiveDragItem, which answers true.
        EXPECT_TRUE(row.ReceiveDrag(none, c.property, 0, drag));
        // Sorting falls back to a stable order of the rows' addresses: one way only.
        EXPECT_NE(row.IsLessThan(none, other, c.property), other.IsLessThan(none, row, c.property));
    }
    // The drag was made with NewDrag, so it is disposed here.
    DisposeDrag(drag);
}

TEST(PropertyRegistry, IsLessThanOnlyForANegativeCompare)
{
    DataBrowser& none = DataBrowser::NullDB();
    PlainRow a;
    PlainRow b;
    PropertyAccessMethods::Register('cmp0', nullptr, nullptr, CompareZero, nullptr, nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr);
    // A zero compare means neither row is less, in either order.
    EXPECT_FALSE(a.IsLessThan(none, b, 'cmp0'));
    EXPECT_FALSE(b.IsLessThan(none, a, 'cmp0'));
    PropertyAccessMethods::Register('cmp-', nullptr, nullptr, CompareLess, nullptr, nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr);
    // A negative compare makes the first row less.
    EXPECT_TRUE(a.IsLessThan(none, b, 'cmp-'));
}

TEST(PropertyRegistry, AddressOrderIsTheShiftedDifferenceIn16Bits)
{
    // These pointers are made from plain numbers and are never dereferenced; only their values are
    // compared.
    const auto* base = reinterpret_cast<const PropertyAccessor*>(std::uintptr_t(0x100000));
    auto at = [&](std::intptr_t offset) { return reinterpret_cast<const PropertyAccessor*>(std::uintptr_t(0x100000) + offset); };
    // The difference 16 shifted right by 2 gives 4, and swapping the arguments gives -4.
    EXPECT_EQ(DBx::AddressOrder(at(16), base), 4);
    EXPECT_EQ(DBx::AddressOrder(base, at(16)), -4);
    EXPECT_EQ(DBx::AddressOrder(base, base), 0);
    // Rows 256 KB apart look equal; farther ones may come out either way.
    EXPECT_EQ(DBx::AddressOrder(at(0x40000), base), 0);
    // 0x40000 shifted by 2 is 0x10000, whose low 16 bits are 0; 0x20000 gives 0x8000, which as
    // SInt16 is -32768, so the higher address comes out less.
    EXPECT_EQ(DBx::AddressOrder(at(0x20000), base), SInt16(0x8000));
}

}
