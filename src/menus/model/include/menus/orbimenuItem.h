#pragma once
// The virtual bases of every radial-menu model object.

#include "standin/ppx.h"
#include "menus/retained.h"
#include "standin/core.h"

#include <cstdint>

class orbimenuItem : public virtual trl::retained {
public:
    ~orbimenuItem() override = default;

    virtual void MarkDirty() {}
    virtual void Load() {}
    virtual void Flush() {}
    // Objects without a clearing of their own cannot be cleared.
    virtual void Clear();
    virtual PPx::CFString Name() const = 0;
    virtual bool SaveChanges() { return false; }
};

// An object the user edits: it remembers pending changes and writes them before it goes away.
class orbimenuUserItem : public virtual orbimenuItem {
public:
    void MarkDirty() override { mDirty = 1; }
    virtual bool IsDirty() const { return mDirty != 0; }
    virtual void PrepForDeletion();

protected:
    void ClearDirty() { mDirty = 0; }

private:
    std::int32_t mDirty = 0;
};
