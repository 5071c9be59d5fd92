/*
 * Builds a tree of command sets from parsed CommandSet records. Each set holds a reference on its
 * parent for as long as it lives. Depth, menu-set name and short-name lookups and edits are passed
 * up the parent chain to the root. LoadCmdSet walks one record's commands and then its nested sets
 * through caller-supplied creators, registering each made command in the shared command cache by
 * its app command id. User sets can also write their record back as XML and delete command or
 * nested-set records found by address.
 */
#include "menus/orbimenuCmdSet.h"

#include "menus/ActionsPalette.h"
#include "menus/orbimenuMenuCmds.h"
#include "menus/XMLLoadSave.h"

#include <utility>

using orbimenu::CFText;

// The parent gets take_hold here and give_up_hold in the destructor, so a child keeps its parent
// alive. The record may be null, and Name then returns an empty string.
orbimenuCmdSet::orbimenuCmdSet(CommandSet::c_CommandSet* record, orbimenuCmdSet* parent)
    : mRecord(record), mParent(parent)
{
    if (mParent)
        mParent->take_hold();
}

orbimenuCmdSet::~orbimenuCmdSet()
{
    // mParent is nulled before the hold is given up, so nothing reads it after the parent may have
    // gone.
    if (orbimenuCmdSet* parent = std::exchange(mParent, nullptr))
        parent->give_up_hold();
    mItems.clear();
}

PPx::CFString orbimenuCmdSet::Name() const
{
    return mRecord && mRecord->isset_SetName() ? CFText(mRecord->get_SetName()) : PPx::CFString();
}

// The base version ignores the id and action and claims every command whose kind is "Scripts".
// LoadCmdSet then makes no command object for it.
bool orbimenuCmdSet::LoadMetaCmds(const PPx::CFString& kind, const PPx::CFString&, const PPx::CFString&)
{
    return orbimenu::Equals(kind, L"Scripts");
}

UInt16 orbimenuCmdSet::Depth() const
{
    // The root has depth 0, so a set two parents below the root returns 2.
    return mParent ? UInt16(mParent->Depth() + 1) : 0;
}

PPx::CFString orbimenuCmdSet::MenuSetName() const
{
    return mParent ? mParent->MenuSetName() : PPx::CFString();
}

void orbimenuCmdSet::RemoveShortName(const PPx::CFString& commandID)
{
    if (mParent)
        mParent->RemoveShortName(commandID);
}

PPx::CFString orbimenuCmdSet::ShortName(const PPx::CFString& commandID) const
{
    // Without a parent the lookup gives NullText, and ChangeShortName and RemoveShortName on a
    // parentless set do nothing.
    return mParent ? mParent->ShortName(commandID) : orbimenu::NullText();
}

void orbimenuCmdSet::ChangeShortName(const PPx::CFString& commandID, const PPx::CFString& shortName)
{
    if (mParent)
        mParent->ChangeShortName(commandID, shortName);
}

// Items are flushed from last to first, so nested sets added after the commands go before them.
// Each reference is reset before the vector is cleared.
void orbimenuCmdSet::Flush()
{
    for (auto item = mItems.rbegin(); item != mItems.rend(); ++item) {
        (*item)->Flush();
        item->reset();
    }
    mItems.clear();
}

void orbimenuCmdSet::LoadCmdSet(const PPx::CFString& setName, CommandSet::c_CommandSet* record, const CmdCreator& makeCmd,
    const CmdSetCreator& makeSet)
{
    // A null record, or one with neither commands nor nested sets, adds nothing.
    if (!record || (record->size_Command() == 0 && record->size_CommandSet() == 0))
        return;
    for (std::size_t i = 0; i < record->size_Command(); ++i) {
        CommandSet::c_CommandType& command = record->get_Command(i);
        if (!command.is_occurs_ok())
            continue;
        const PPx::CFString id = CFText(command.get_AppCmdID());
        // A missing Kind is passed as an empty string. A command claimed by LoadMetaCmds gets no
        // object and no cache entry.
        if (LoadMetaCmds(CFText(command.isset_Kind() ? command.get_Kind() : std::wstring()), id,
                CFText(command.get_Action())))
            continue;
        orbimenuCmd* made = makeCmd(&command, this);
        if (!made)
            continue;
        mItems.emplace_back(made);
        // The command is kept in mItems and is also entered in the process-wide cache under its
        // id. Emplace does not replace an entry the cache already holds for that id.
        orbimenuMenuCmds::Commands().emplace(id, made);
    }
    for (std::size_t i = 0; i < record->size_CommandSet(); ++i) {
        CommandSet::c_CommandSet& nested = record->get_CommandSet(i);
        if (!nested.is_occurs_ok())
            continue;
        // Only a set named exactly "Actions" that sits directly inside a set named "Photoshop" is
        // parsed, and the parse result itself is not kept.
        if (nested.isset_SetName() && nested.get_SetName() == L"Actions" && record->isset_SetName()
            && record->get_SetName() == L"Photoshop") {
            // The user's palette only adds commands: nothing of a failed reading stops the set.
            try {
                Trelvo::PSCS2Actions reader;
                (void)reader.parse(nested);
            } catch (const std::exception&) {
            }
        }
        orbimenuCmdSet* child = makeSet(&nested, this);
        if (!child)
            continue;
        // held retains the child while it populates. A child left with no items is not added to
        // mItems and goes when held's reference is dropped.
        trl::auto_retained<orbimenuCmdSet> held(child);
        child->Populate(setName);
        if (!child->Items().empty())
            mItems.emplace_back(child);
    }
}

// The dirty flag is cleared before writing and set again on failure. A false return with the set
// still dirty means the write failed; false with the set clean means there was nothing to save. An
// invalid file counts as a failed write.
bool orbimenuUserCmdSet::SaveChanges(const PPx::FSObject& file)
{
    if (!IsDirty())
        return false;
    ClearDirty();
    if (!file.IsValid() || !qvx::SaveXML(mRecord, file.GetPOSIXPath())) {
        MarkDirty();
        return false;
    }
    return true;
}

// A set with no record ignores the new name.
void orbimenuUserCmdSet::Name(const PPx::CFString& name)
{
    const std::wstring text = orbimenu::Wide(name);
    if (mRecord)
        mRecord->set_SetName(text);
}

// The record is matched by address among this set's direct commands only, and the first match is
// deleted. The command object argument is not used, and nothing here marks the set dirty.
void orbimenuUserCmdSet::Remove(orbimenuUserCmd*, CommandSet::c_CommandType* record)
{
    if (!mRecord)
        return;
    for (std::size_t i = 0; i < mRecord->size_Command(); ++i) {
        if (static_cast<CommandSet::c_CommandType*>(&mRecord->get_Command(i)) == record) {
            mRecord->delete_Command(i);
            return;
        }
    }
}

// Same search as for commands, over this set's direct nested sets, matched by address.
void orbimenuUserCmdSet::Remove(orbimenuUserCmdSet*, CommandSet::c_CommandSet* record)
{
    if (!mRecord)
        return;
    for (std::size_t i = 0; i < mRecord->size_CommandSet(); ++i) {
        if (&mRecord->get_CommandSet(i) == record) {
            mRecord->delete_CommandSet(i);
            return;
        }
    }
}
