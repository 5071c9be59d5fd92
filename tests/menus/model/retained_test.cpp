/*
 * Tests trl::auto_retained, a holder that counts holds on an orbimenuItem and deletes the item
 * when the last hold ends. It also tests the base item's Clear, SaveChanges and PrepForDeletion.
 * Probe and EditableRow raise a counter from their destructors, so each test can see exactly when
 * deletion happens and through which type.
 */
#include "menus/orbimenuItem.h"
#include "menus/retained.h"

#include "standin/core.h"

#include <gtest/gtest.h>

namespace {

// Counts destructions of the most derived object.
struct Probe : orbimenuItem {
    explicit Probe(int* destroyed) : mDestroyed(destroyed) {}
    ~Probe() override { ++*mDestroyed; }
    PPx::CFString Name() const override { return PPx::CFString("probe"); }
    int* mDestroyed;
};

// A row-like class that combines an editable item with another base, as the list rows do.
struct RowBase {
    virtual ~RowBase() = default;
};
// SaveChanges counts saves and clears the dirty mark, which is what lets a second PrepForDeletion
// skip saving.
struct EditableRow : orbimenuUserItem, RowBase {
    explicit EditableRow(int* destroyed) : mDestroyed(destroyed) {}
    ~EditableRow() override { ++*mDestroyed; }
    PPx::CFString Name() const override { return PPx::CFString("row"); }
    bool SaveChanges() override
    {
        ++mSaves;
        ClearDirty();
        return true;
    }
    int* mDestroyed;
    int mSaves = 0;
};

TEST(AutoRetained, ResetToTheHeldObjectKeepsIt)
{
    int destroyed = 0;
    trl::auto_retained<Probe> holder(new Probe(&destroyed));
    // Resetting to the pointer already held must not drop the only hold first, or the count would
    // reach zero and delete the object. The count stays at 1.
    holder.reset(holder.get());
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(holder->use_count(), 1u);
}

TEST(AutoRetained, ResetGivesUpTheOldObjectBeforeHoldingTheNew)
{
    int destroyedA = 0, destroyedB = 0;
    trl::auto_retained<Probe> holder(new Probe(&destroyedA));
    Probe* b = new Probe(&destroyedB);
    // The old object is deleted at this reset, and the new one has exactly one hold.
    holder.reset(b);
    EXPECT_EQ(destroyedA, 1);
    EXPECT_EQ(destroyedB, 0);
    EXPECT_EQ(b->use_count(), 1u);
    holder.reset(nullptr);
    EXPECT_EQ(destroyedB, 1);
    EXPECT_FALSE(holder);
}

TEST(AutoRetained, CopiesShareOneCountAndTheLastHoldDeletesTheMostDerivedObject)
{
    int destroyed = 0;
    {
        trl::auto_retained<orbimenuItem> outer;
        {
            trl::auto_retained<EditableRow> row(new EditableRow(&destroyed));
            // Holds taken through a const base and through a plain base share the row's one count,
            // so it reads 3 here. When row and asConst go, outer's single hold still keeps the
            // object alive, and its end runs EditableRow's destructor.
            trl::auto_retained<const orbimenuItem> asConst = row;
            outer = row;
            EXPECT_EQ(row->use_count(), 3u);
        }
        EXPECT_EQ(destroyed, 0);
        EXPECT_EQ(outer->use_count(), 1u);
    }
    EXPECT_EQ(destroyed, 1);
}

// An object starts without holds: nothing deletes it until its first holder lets it go.
TEST(AutoRetained, AnObjectNeverHeldStaysAliveUntilItsFirstHoldEnds)
{
    int destroyed = 0, destroyedOther = 0;
    Probe* probe = new Probe(&destroyed);
    // A fresh object has count 0. It is not deleted by holders of other objects or by resetting an
    // empty holder to null.
    EXPECT_EQ(probe->use_count(), 0u);
    {
        trl::auto_retained<Probe> empty;
        empty.reset(nullptr);
        trl::auto_retained<Probe> other(new Probe(&destroyedOther));
    }
    EXPECT_EQ(destroyedOther, 1);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(probe->use_count(), 0u);
    {
        trl::auto_retained<Probe> first(probe);
        EXPECT_EQ(probe->use_count(), 1u);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(ModelBase, ClearBeepsAndSaveChangesWritesNothing)
{
    int destroyed = 0;
    trl::auto_retained<Probe> probe(new Probe(&destroyed));
    standin::ResetBeepCount();
    probe->Clear();
    EXPECT_EQ(standin::BeepCount(), 1u);
    // The base SaveChanges reports false, and Clear only beeps.
    EXPECT_FALSE(probe->SaveChanges());
}

TEST(ModelBase, PrepForDeletionSavesOnlyADirtyObjectAndOnce)
{
    int destroyed = 0;
    trl::auto_retained<EditableRow> row(new EditableRow(&destroyed));
    row->PrepForDeletion();
    EXPECT_EQ(row->mSaves, 0);
    row->MarkDirty();
    EXPECT_TRUE(row->IsDirty());
    row->PrepForDeletion();
    EXPECT_EQ(row->mSaves, 1);
    EXPECT_FALSE(row->IsDirty());
    row->PrepForDeletion();
    EXPECT_EQ(row->mSaves, 1);
}

}
