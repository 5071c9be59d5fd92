#include "menus/orbimenuMenuCmds.h"

#include "menus/ModelFactory.h"
#include "menus/XMLLoadSave.h"

using orbimenu::ItemName;

namespace {

// The global palette, flushed when the library goes so that its commands do not keep it alive.
struct GlobalPalette {
    ~GlobalPalette()
    {
        if (palette)
            palette->Flush();
    }
    trl::auto_retained<orbimenuMenuCmds> palette;
};

trl::auto_retained<orbimenuMenuCmds>& GlobalHolder()
{
    // The command cache is made first, so that it outlives the commands flushed at the end.
    static GlobalPalette global = (orbimenuMenuCmds::Commands(), GlobalPalette{});
    return global.palette;
}

}

orbimenuMenuCmds::orbimenuMenuCmds(const ItemName& setName)
    : orbimenuCmdSet(nullptr, nullptr), orbimenuUserCmdSet(nullptr, nullptr), mSetName(setName)
{
}

orbimenuMenuCmds::~orbimenuMenuCmds()
{
    // Items point into the document: they go first.
    mItems.clear();
}

orbimenuMenuCmds::CommandCache& orbimenuMenuCmds::Commands()
{
    static CommandCache commands;
    return commands;
}

orbimenuMenuCmds& orbimenuMenuCmds::GlobalCommands()
{
    trl::auto_retained<orbimenuMenuCmds>& global = GlobalHolder();
    if (!global)
        global.reset(CreateCmdSet(ItemName()));
    return *global;
}

void orbimenuMenuCmds::ReleaseGlobalCommands()
{
    trl::auto_retained<orbimenuMenuCmds>& global = GlobalHolder();
    if (global)
        global->Flush();
    global.reset();
}

orbimenuMenuCmds* orbimenuMenuCmds::GetCmdSet(const ItemName& setName)
{
    return CreateCmdSet(setName);
}

orbimenuMenuCmds* orbimenuMenuCmds::CreateCmdSet(const ItemName& setName)
{
    return orbimenu::Factory().CreateCmdSet(setName);
}

orbimenuCmd* orbimenuMenuCmds::CreateCmd(const ItemName& reference)
{
    return orbimenu::Factory().CreateCmd(reference);
}

orbimenuCmd* orbimenuMenuCmds::GetCmd(const ItemName&, const ItemName& reference)
{
    if (reference.empty())
        return nullptr;
    CommandCache& commands = Commands();
    if (auto found = commands.find(reference); found != commands.end())
        return found->second;
    return CreateCmd(reference);
}

void orbimenuMenuCmds::Load()
{
    LoadCommands(orbimenu::kWorkingCopy);
}

void orbimenuMenuCmds::Flush()
{
    orbimenuCmdSet::Flush();
}

void orbimenuMenuCmds::LoadCommands(orbimenu::WhichDirectory which)
{
    if (!mItems.empty())
        return;
    if (this != &GlobalCommands())
        GlobalCommands().LoadCommands(which);
    orbimenu::FileRef defaults = orbimenu::DefaultsFolderRef(Name());
    orbimenu::FileRef commandsFile = defaults.Child(orbimenu::kCommandsFile);
    if (defaults.IsFolder() && commandsFile.Exists()) {
        std::unique_ptr<CommandSet::c_CommandSet> document(
            qvx::LoadXML<CommandSet::c_CommandSet>(commandsFile.PathText()));
        if (document) {
            mDefaultDocument = std::move(document);
            mRecord = mDefaultDocument.get();
            if (mSetName.empty() && mRecord->isset_SetName())
                mSetName = mRecord->get_SetName();
        }
    }
    Populate(Name());
}

orbimenu::FileRef orbimenuMenuCmds::FileRef(orbimenu::WhichDirectory which) const
{
    return orbimenu::UserPrefsFolder(Name(), which).Child(orbimenu::kCommandsFile);
}

std::optional<ItemName> orbimenuMenuCmds::ShortName(const ItemName& commandID) const
{
    if (auto found = mShortNames.find(commandID); found != mShortNames.end())
        return found->second;
    return std::nullopt;
}

void orbimenuMenuCmds::ChangeShortName(const ItemName& commandID, const ItemName& shortName)
{
    MarkDirty();
    mShortNames[commandID] = shortName;
}

void orbimenuMenuCmds::RemoveShortName(const ItemName& commandID)
{
    MarkDirty();
    mShortNames.erase(commandID);
}

bool orbimenuMenuCmds::Rename(orbimenuUserCmd*, const ItemName&)
{
    return false;
}
