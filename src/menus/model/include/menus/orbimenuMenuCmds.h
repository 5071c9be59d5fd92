#pragma once
// The command palette of one menu set: the root of its command-set tree, read from the
// defaults' "~commands", with the user's short-name overrides. A process-wide cache resolves
// command ids across all loaded palettes; the first command registered for an id wins.

#include "menus/MenuFolders.h"
#include "menus/orbimenuCmdSet.h"

#include <map>
#include <memory>
#include <string>

class orbimenuMenuCmds : public virtual orbimenuUserCmdSet {
public:
    using CommandCache = std::map<PPx::CFString, orbimenuCmd*, orbimenu::CFStringLess>;
    using ShortNameTable = std::map<PPx::CFString, PPx::CFString, orbimenu::CFStringLess>;

    explicit orbimenuMenuCmds(const PPx::CFString& setName);
    ~orbimenuMenuCmds() override;

    // A new, unloaded palette at every call; the caller holds it.
    static orbimenuMenuCmds* GetCmdSet(const PPx::CFString& setName);
    // The maker of palettes (list rows in the configuration window, plain palettes otherwise).
    static orbimenuMenuCmds* CreateCmdSet(const PPx::CFString& setName);
    // The command for a slot's reference: a cached command, else a URL command, else null; a null
    // reference throws 'cfnr'.
    static orbimenuCmd* GetCmd(const PPx::CFString& setName, const PPx::CFString& reference);
    static orbimenuCmd* CreateCmd(const PPx::CFString& reference);
    orbimenuUserCmd* CreateUserCommand() { return nullptr; }

    // Pointers carry no hold: a command removes its id when it is destroyed.
    static CommandCache& Commands();
    // The palette of the defaults folder's own "~commands", loaded before every other palette.
    static orbimenuMenuCmds& GlobalCommands();
    // Flushes and gives up the global palette (at unload, and between tests).
    static void ReleaseGlobalCommands();

    void Load() override;
    void Flush() override;
    PPx::CFString Name() const override { return mSetName; }
    using orbimenuUserCmdSet::Name;
    virtual void LoadCommands(orbimenu::WhichDirectory which);
    UInt16 Depth() const override { return 0; }
    virtual PPx::FSObject FileRef(orbimenu::WhichDirectory which) const;
    PPx::CFString MenuSetName() const override { return mSetName; }
    // Null texts throw 'cfnr'.
    void RemoveShortName(const PPx::CFString& commandID) override;
    void ChangeShortName(const PPx::CFString& commandID, const PPx::CFString& shortName) override;
    PPx::CFString ShortName(const PPx::CFString& commandID) const override;

    // Renaming user commands is not offered: does nothing and answers false, so the caller must
    // not report the rename as done.
    [[nodiscard]] bool Rename(orbimenuUserCmd* command, const PPx::CFString& name);

    // The user's own commands (the set folder's "~commands"), or null when the user has none.
    orbimenuUserCmdSet* UserCmdSet() const { return mUserCmdSet.get(); }

    const ShortNameTable& ShortNames() const { return mShortNames; }
    void SetShortNames(ShortNameTable shortNames) { mShortNames = std::move(shortNames); }
    CommandSet::c_CommandSet* DefaultDocument() const { return mDefaultDocument.get(); }

protected:
    // The set that shows the user's command file under this palette.
    virtual orbimenuUserCmdSet* MakeUserCmdSet(CommandSet::c_CommandSet* record);

private:
    PPx::CFString mSetName;
    std::unique_ptr<CommandSet::c_CommandSet> mDefaultDocument;
    std::unique_ptr<CommandSet::c_CommandSet> mUserDocument;
    trl::auto_retained<orbimenuUserCmdSet> mUserCmdSet;
    ShortNameTable mShortNames;
};

// The palette of a model without list rows.
class orbimenuPlainMenuCmds : public orbimenuMenuCmds {
public:
    explicit orbimenuPlainMenuCmds(const PPx::CFString& setName)
        : orbimenuCmdSet(nullptr, nullptr), orbimenuUserCmdSet(nullptr, nullptr), orbimenuMenuCmds(setName)
    {
    }
    void Populate(const PPx::CFString& setName) override
    {
        LoadCmdSet<orbimenuCmd, orbimenuPlainCmdSet>(setName, mRecord);
    }
};
