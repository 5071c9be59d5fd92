/*
 * Builds the command palette for one menu set, layered as a process-wide global palette, the set's
 * defaults document and the user's commands document. Commands are cached process-wide by
 * reference, and GetCmd consults that cache before creating a command. LoadCommands loads the
 * global palette first, then reads and populates the set's defaults file, then builds a separate
 * user set from the user's file. Short names live in this palette's own map and mark it dirty when
 * changed. Child sets reach the map through their parent chain.
 */
#include "menus/orbimenuMenuCmds.h"

#include "menus/XMLLoadSave.h"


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

// The palette starts as a root with no record and no parent. LoadCommands later points mRecord at
// the defaults document.
orbimenuMenuCmds::orbimenuMenuCmds(const PPx::CFString& setName)
    : orbimenuCmdSet(nullptr, nullptr), orbimenuUserCmdSet(nullptr, nullptr), mSetName(setName)
{
}

orbimenuMenuCmds::~orbimenuMenuCmds()
{
    // Items point into the documents: they go first.
    mItems.clear();
    mUserCmdSet.reset();
}

// The user set gets this palette as its parent, so its short-name calls land here.
orbimenuUserCmdSet* orbimenuMenuCmds::MakeUserCmdSet(CommandSet::c_CommandSet* record)
{
    return new orbimenuPlainUserCmdSet(record, this);
}

orbimenuMenuCmds::CommandCache& orbimenuMenuCmds::Commands()
{
    static CommandCache commands;
    return commands;
}

// The global palette is created with an empty set name on first call, and again after
// ReleaseGlobalCommands has dropped it.
orbimenuMenuCmds& orbimenuMenuCmds::GlobalCommands()
{
    trl::auto_retained<orbimenuMenuCmds>& global = GlobalHolder();
    if (!global)
        global.reset(CreateCmdSet(PPx::CFString()));
    return *global;
}

// Flushing first breaks the hold between the palette and its items, so dropping the reference can
// free it.
void orbimenuMenuCmds::ReleaseGlobalCommands()
{
    trl::auto_retained<orbimenuMenuCmds>& global = GlobalHolder();
    if (global)
        global->Flush();
    global.reset();
}

// Every call goes to CreateCmdSet; no per-set palette is cached here.
orbimenuMenuCmds* orbimenuMenuCmds::GetCmdSet(const PPx::CFString& setName)
{
    return CreateCmdSet(setName);
}

// An empty reference gives null. A cached reference returns the cached command without creating
// another; the set name is not used.
orbimenuCmd* orbimenuMenuCmds::GetCmd(const PPx::CFString&, const PPx::CFString& reference)
{
    if (reference.UseRef() && reference.GetLength() == 0)
        return nullptr;
    CommandCache& commands = Commands();
    if (auto found = commands.find(reference); found != commands.end())
        return found->second;
    return CreateCmd(reference);
}

// Always loads from the working-copy directory.
void orbimenuMenuCmds::Load()
{
    LoadCommands(orbimenu::kWorkingCopy);
}

// The base items are flushed before the user set, which is then dropped too.
void orbimenuMenuCmds::Flush()
{
    orbimenuCmdSet::Flush();
    if (mUserCmdSet) {
        mUserCmdSet->Flush();
        mUserCmdSet.reset();
    }
}

void orbimenuMenuCmds::LoadCommands(orbimenu::WhichDirectory which)
{
    // A palette that already has items is treated as loaded. One whose files produced no items is
    // therefore reloaded on each call.
    if (!mItems.empty())
        return;
    // The global palette skips this step, which stops it from loading itself recursively.
    if (this != &GlobalCommands())
        GlobalCommands().LoadCommands(which);
    const PPx::FSObject defaults = orbimenu::DefaultsFolderRef(Name());
    const PPx::FSObject commandsFile = orbimenu::Child(defaults, orbimenu::kCommandsFile);
    if (defaults.IsFolder() && commandsFile.Exists()) {
        std::unique_ptr<CommandSet::c_CommandSet> document(
            qvx::LoadXML<CommandSet::c_CommandSet>(commandsFile.GetPOSIXPath()));
        if (document) {
            mDefaultDocument = std::move(document);
            // mRecord points into mDefaultDocument, which owns the parsed record.
            mRecord = mDefaultDocument.get();
            if (mSetName.GetLength() == 0 && mRecord->isset_SetName())
                mSetName = orbimenu::CFText(mRecord->get_SetName());
        }
    }
    Populate(Name());
    const PPx::FSObject userFile = orbimenu::Child(orbimenu::UserPrefsPath(Name(), which), orbimenu::kCommandsFile);
    // The user document is read only while no user set exists, so a second call does not replace
    // it.
    if (!mUserCmdSet && userFile.Exists()) {
        std::unique_ptr<CommandSet::c_CommandSet> document(qvx::LoadXML<CommandSet::c_CommandSet>(userFile.GetPOSIXPath()));
        if (document) {
            mUserDocument = std::move(document);
            mUserCmdSet.reset(MakeUserCmdSet(mUserDocument.get()));
            if (mUserCmdSet)
                mUserCmdSet->Populate(Name());
        }
    }
}

PPx::FSObject orbimenuMenuCmds::FileRef(orbimenu::WhichDirectory which) const
{
    return orbimenu::Child(orbimenu::UserPrefsFolder(Name(), which), orbimenu::kCommandsFile);
}

PPx::CFString orbimenuMenuCmds::ShortName(const PPx::CFString& commandID) const
{
    commandID.UseRef();
    if (auto found = mShortNames.find(commandID); found != mShortNames.end())
        return found->second;
    return orbimenu::NullText();
}

void orbimenuMenuCmds::ChangeShortName(const PPx::CFString& commandID, const PPx::CFString& shortName)
{
    // The palette is marked dirty even when the id had no short name before.
    MarkDirty();
    commandID.UseRef();
    shortName.UseRef();
    mShortNames.insert_or_assign(commandID, shortName);
}

void orbimenuMenuCmds::RemoveShortName(const PPx::CFString& commandID)
{
    MarkDirty();
    commandID.UseRef();
    mShortNames.erase(commandID);
}

// The palette refuses every rename.
bool orbimenuMenuCmds::Rename(orbimenuUserCmd*, const PPx::CFString&)
{
    return false;
}
