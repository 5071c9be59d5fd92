#pragma once
// A tree of command sets following the nesting of a command file. Sets hold their items and
// every item holds its parent, so a loaded tree lives until someone flushes it.

#include "generated/CommandSet.h"
#include "menus/orbimenuCmd.h"
#include "menus/orbimenuItem.h"
#include "menus/seams/FileObjects.h"

#include <vector>

class orbimenuCmdSet : public virtual orbimenuItem {
public:
    struct CmdCreator {
        virtual ~CmdCreator() = default;
        virtual orbimenuCmd* operator()(CommandSet::c_CommandType* record, orbimenuCmdSet* parent) const = 0;
    };
    struct CmdSetCreator {
        virtual ~CmdSetCreator() = default;
        virtual orbimenuCmdSet* operator()(CommandSet::c_CommandSet* record, orbimenuCmdSet* parent) const = 0;
    };
    template <typename T>
    struct CreateCmdProxy : CmdCreator {
        orbimenuCmd* operator()(CommandSet::c_CommandType* record, orbimenuCmdSet* parent) const override
        {
            return new T(record, parent);
        }
    };
    template <typename S>
    struct CreateCmdSetProxy : CmdSetCreator {
        orbimenuCmdSet* operator()(CommandSet::c_CommandSet* record, orbimenuCmdSet* parent) const override
        {
            return new S(record, parent);
        }
    };

    orbimenuCmdSet(CommandSet::c_CommandSet* record, orbimenuCmdSet* parent);
    ~orbimenuCmdSet() override;
    orbimenuCmdSet(const orbimenuCmdSet&) = delete;
    orbimenuCmdSet& operator=(const orbimenuCmdSet&) = delete;

    void Flush() override;
    PPx::CFString Name() const override;

    // True for a record that makes no command object ("Scripts").
    virtual bool LoadMetaCmds(const PPx::CFString& kind, const PPx::CFString& commandID,
        const PPx::CFString& action);
    virtual UInt16 Depth() const;
    virtual void Populate(const PPx::CFString& setName) = 0;
    virtual PPx::CFString MenuSetName() const;
    virtual void RemoveShortName(const PPx::CFString& commandID);
    // A null text when nothing overrides the command's own short name.
    virtual PPx::CFString ShortName(const PPx::CFString& commandID) const;
    virtual void ChangeShortName(const PPx::CFString& commandID, const PPx::CFString& shortName);

    void LoadCmdSet(const PPx::CFString& setName, CommandSet::c_CommandSet* record, const CmdCreator& makeCmd,
        const CmdSetCreator& makeSet);
    template <typename T, typename S>
    void LoadCmdSet(const PPx::CFString& setName, CommandSet::c_CommandSet* record)
    {
        LoadCmdSet(setName, record, CreateCmdProxy<T>(), CreateCmdSetProxy<S>());
    }

    const std::vector<trl::auto_retained<orbimenuItem>>& Items() const { return mItems; }
    CommandSet::c_CommandSet* Record() const { return mRecord; }
    orbimenuCmdSet* ParentSet() const { return mParent; }

protected:
    CommandSet::c_CommandSet* mRecord;
    std::vector<trl::auto_retained<orbimenuItem>> mItems;

private:
    orbimenuCmdSet* mParent;
};

class orbimenuUserCmd;

// An editable command set, saved as a command file.
class orbimenuUserCmdSet : public virtual orbimenuCmdSet, public virtual orbimenuUserItem {
public:
    orbimenuUserCmdSet(CommandSet::c_CommandSet* record, orbimenuCmdSet* parent) : orbimenuCmdSet(record, parent) {}
    void MarkDirty() override { orbimenuUserItem::MarkDirty(); }
    using orbimenuCmdSet::Name;
    // Writes a dirty set's record; false when clean or when the file could not be written
    // (the set then stays dirty).
    virtual bool SaveChanges(const PPx::FSObject& file);
    using orbimenuUserItem::SaveChanges;
    // A null name throws 'cfnr'.
    virtual void Name(const PPx::CFString& name);
    void Remove(orbimenuUserCmd* command, CommandSet::c_CommandType* record);
    void Remove(orbimenuUserCmdSet* set, CommandSet::c_CommandSet* record);
};

// Plain sets for a model without list rows: they build their items from plain commands and sets.
class orbimenuPlainCmdSet : public orbimenuCmdSet {
public:
    using orbimenuCmdSet::orbimenuCmdSet;
    void Populate(const PPx::CFString& setName) override
    {
        LoadCmdSet<orbimenuCmd, orbimenuPlainCmdSet>(setName, mRecord);
    }
};

class orbimenuPlainUserCmdSet : public orbimenuUserCmdSet {
public:
    orbimenuPlainUserCmdSet(CommandSet::c_CommandSet* record, orbimenuCmdSet* parent)
        : orbimenuCmdSet(record, parent), orbimenuUserCmdSet(record, parent)
    {
    }
    void Populate(const PPx::CFString& setName) override
    {
        LoadCmdSet<orbimenuUserCmd, orbimenuPlainUserCmdSet>(setName, mRecord);
    }
};
