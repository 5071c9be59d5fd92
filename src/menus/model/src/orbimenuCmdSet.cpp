#include "menus/orbimenuCmdSet.h"

#include "menus/ActionsPalette.h"
#include "menus/orbimenuMenuCmds.h"
#include "menus/XMLLoadSave.h"

#include <utility>

using orbimenu::ItemName;

orbimenuCmdSet::orbimenuCmdSet(CommandSet::c_CommandSet* record, orbimenuCmdSet* parent)
    : mRecord(record), mParent(parent)
{
    if (mParent)
        mParent->take_hold();
}

orbimenuCmdSet::~orbimenuCmdSet()
{
    if (orbimenuCmdSet* parent = std::exchange(mParent, nullptr))
        parent->give_up_hold();
    mItems.clear();
}

ItemName orbimenuCmdSet::Name() const
{
    return mRecord && mRecord->isset_SetName() ? mRecord->get_SetName() : ItemName();
}

bool orbimenuCmdSet::LoadMetaCmds(const ItemName& kind, const ItemName&, const ItemName&)
{
    return kind == L"Scripts";
}

UInt16 orbimenuCmdSet::Depth() const
{
    return mParent ? UInt16(mParent->Depth() + 1) : 0;
}

ItemName orbimenuCmdSet::MenuSetName() const
{
    return mParent ? mParent->MenuSetName() : ItemName();
}

void orbimenuCmdSet::RemoveShortName(const ItemName& commandID)
{
    if (mParent)
        mParent->RemoveShortName(commandID);
}

std::optional<ItemName> orbimenuCmdSet::ShortName(const ItemName& commandID) const
{
    return mParent ? mParent->ShortName(commandID) : std::nullopt;
}

void orbimenuCmdSet::ChangeShortName(const ItemName& commandID, const ItemName& shortName)
{
    if (mParent)
        mParent->ChangeShortName(commandID, shortName);
}

void orbimenuCmdSet::Flush()
{
    for (auto item = mItems.rbegin(); item != mItems.rend(); ++item) {
        (*item)->Flush();
        item->reset();
    }
    mItems.clear();
}

void orbimenuCmdSet::LoadCmdSet(const ItemName& setName, CommandSet::c_CommandSet* record, const CmdCreator& makeCmd,
    const CmdSetCreator& makeSet)
{
    if (!record || (record->size_Command() == 0 && record->size_CommandSet() == 0))
        return;
    for (std::size_t i = 0; i < record->size_Command(); ++i) {
        CommandSet::c_CommandType& command = record->get_Command(i);
        if (!command.is_occurs_ok())
            continue;
        if (LoadMetaCmds(command.isset_Kind() ? command.get_Kind() : ItemName(), command.get_AppCmdID(),
                command.get_Action()))
            continue;
        orbimenuCmd* made = makeCmd(&command, this);
        if (!made)
            continue;
        mItems.emplace_back(made);
        orbimenuMenuCmds::Commands().emplace(command.get_AppCmdID(), made);
    }
    for (std::size_t i = 0; i < record->size_CommandSet(); ++i) {
        CommandSet::c_CommandSet& nested = record->get_CommandSet(i);
        if (!nested.is_occurs_ok())
            continue;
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
        trl::auto_retained<orbimenuCmdSet> held(child);
        child->Populate(setName);
        if (!child->Items().empty())
            mItems.emplace_back(child);
    }
}

bool orbimenuUserCmdSet::SaveChanges(const orbimenu::FileRef& file)
{
    if (!IsDirty())
        return false;
    ClearDirty();
    if (!qvx::SaveXML(mRecord, file.PathText())) {
        MarkDirty();
        return false;
    }
    return true;
}

void orbimenuUserCmdSet::Name(const ItemName& name)
{
    if (mRecord)
        mRecord->set_SetName(name);
}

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
