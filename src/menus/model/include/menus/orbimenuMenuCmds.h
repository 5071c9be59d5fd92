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
    using CommandCache = std::map<std::wstring, orbimenuCmd*>;

    explicit orbimenuMenuCmds(const orbimenu::ItemName& setName);
    ~orbimenuMenuCmds() override;

    // A new, unloaded palette at every call; the caller holds it.
    static orbimenuMenuCmds* GetCmdSet(const orbimenu::ItemName& setName);
    // The maker of palettes (list rows in the configuration window, plain palettes otherwise).
    static orbimenuMenuCmds* CreateCmdSet(const orbimenu::ItemName& setName);
    // The command for a slot's reference: a cached command, else a URL command, else null.
    static orbimenuCmd* GetCmd(const orbimenu::ItemName& setName, const orbimenu::ItemName& reference);
    static orbimenuCmd* CreateCmd(const orbimenu::ItemName& reference);
    orbimenuUserCmd* CreateUserCommand() { return nullptr; }

    // Pointers carry no hold: a command removes its id when it is destroyed.
    static CommandCache& Commands();
    // The palette of the defaults folder's own "~commands", loaded before every other palette.
    static orbimenuMenuCmds& GlobalCommands();
    // Flushes and gives up the global palette (at unload, and between tests).
    static void ReleaseGlobalCommands();

    void Load() override;
    void Flush() override;
    orbimenu::ItemName Name() const override { return mSetName; }
    using orbimenuUserCmdSet::Name;
    virtual void LoadCommands(orbimenu::WhichDirectory which);
    UInt16 Depth() const override { return 0; }
    virtual orbimenu::FileRef FileRef(orbimenu::WhichDirectory which) const;
    orbimenu::ItemName MenuSetName() const override { return mSetName; }
    void RemoveShortName(const orbimenu::ItemName& commandID) override;
    void ChangeShortName(const orbimenu::ItemName& commandID, const orbimenu::ItemName& shortName) override;
    std::optional<orbimenu::ItemName> ShortName(const orbimenu::ItemName& commandID) const override;

    // Renaming user commands is not offered: does nothing and answers false, so the caller must
    // not report the rename as done.
    [[nodiscard]] bool Rename(orbimenuUserCmd* command, const orbimenu::ItemName& name);

    const std::map<std::wstring, std::wstring>& ShortNames() const { return mShortNames; }
    void SetShortNames(std::map<std::wstring, std::wstring> shortNames) { mShortNames = std::move(shortNames); }
    CommandSet::c_CommandSet* DefaultDocument() const { return mDefaultDocument.get(); }

private:
    orbimenu::ItemName mSetName;
    std::unique_ptr<CommandSet::c_CommandSet> mDefaultDocument;
    std::map<std::wstring, std::wstring> mShortNames;
};

// The palette of a model without list rows.
class orbimenuPlainMenuCmds : public orbimenuMenuCmds {
public:
    explicit orbimenuPlainMenuCmds(const orbimenu::ItemName& setName)
        : orbimenuCmdSet(nullptr, nullptr), orbimenuUserCmdSet(nullptr, nullptr), orbimenuMenuCmds(setName)
    {
    }
    void Populate(const orbimenu::ItemName& setName) override
    {
        LoadCmdSet<orbimenuCmd, orbimenuPlainCmdSet>(setName, mRecord);
    }
};
