#pragma once
// One command a slot of a radial menu can offer, made from a command record of its set's
// command file. What the command does lies in its proxy, chosen when it is made.

#include "generated/CommandSet.h"
#include "generated/MenuXML.h"
#include "menus/orbimenuItem.h"
#include "menus/seams/Images.h"

#include <memory>

namespace Trelvo {
class Hudlet;
}

class orbimenuCmdSet;

// Recent-items submenu ids; they are command ids of the palettes as well.
inline const wchar_t* const kMRUDocsSubmenu = L"MRU Docs";
inline const wchar_t* const kMRUAppsSubmenu = L"MRU Apps";

enum IconImageType : std::int32_t {
    kIconImage = 0,
    kRolloverIconImage = 1,
    kUnselectedAdornmentImage = 2,
    kSelectedAdornmentImage = 3,
};

// The picture of a record's icon or adornment, looked up among the set's images; null when the
// record names no file for it.
std::unique_ptr<orbimenu::ImageToken> GetIconImage(const PPx::CFString& setName,
    const CommandSet::c_CommandType& record, IconImageType type, unsigned long attributeIndex);

class orbimenuCmd : public virtual orbimenuItem {
public:
    enum IconState : std::int32_t { kNormalIcon = 0, kRolloverIcon = 1 };
    enum AdornmentState : std::int32_t { kUnselectedAdornment = 0, kSelectedAdornment = 1 };

    class CommandProxy {
    public:
        virtual ~CommandProxy() = default;
        virtual PPx::CFString Name() const = 0;
        virtual PPx::CFString CmdID() const { return Name(); }
        // A null text (as opposed to an empty one) when the command has no short name.
        virtual PPx::CFString ShortName() const { return Name(); }
        virtual PPx::CFString Tooltip(UInt16) const { return PPx::CFString(); }
        virtual CommandSet::c_CommandType* GetCommand() const { return nullptr; }
        virtual void AssignTo(MenuXML::c_MenuItemType* item) const = 0;
        virtual bool IsDynamicItem() const { return false; }
        virtual bool IsMetaSubmenu() const { return false; }
        virtual void DoCmdAction(const MenuXML::c_TargetAppType& target, Trelvo::Hudlet* window) const = 0;
        virtual std::unique_ptr<orbimenu::ImageToken> GetIconImage(const PPx::CFString& setName,
            IconState state) const = 0;
        virtual std::unique_ptr<orbimenu::ImageToken> GetAdornment(const PPx::CFString&, AdornmentState) const
        {
            return nullptr;
        }
    };

    orbimenuCmd(CommandSet::c_CommandType* record, orbimenuCmdSet* parent);
    ~orbimenuCmd() override;
    orbimenuCmd(const orbimenuCmd&) = delete;
    orbimenuCmd& operator=(const orbimenuCmd&) = delete;

    PPx::CFString Name() const override;
    // Sets or removes the palette's short-name override; false without a set or a record; a null
    // text throws 'cfnr'.
    virtual bool ShortName(const PPx::CFString& shortName);

    // The palette's override, else the record's ShortName, else the Name.
    PPx::CFString ShortName() const;
    PPx::CFString Tooltip(UInt16 index) const;
    UInt16 Depth() const;
    PPx::CFString MenuSetName() const;
    // The pictures stay owned by the command.
    orbimenu::ImageToken* GetIconImage(IconState state) const;
    orbimenu::ImageToken* GetAdornment(AdornmentState state) const;
    bool IsDynamicItem() const;
    bool IsMetaSubmenu() const;
    void AssignTo(MenuXML::c_MenuItemType* item) const;
    void DoAction(const MenuXML::c_TargetAppType& target, Trelvo::Hudlet* window) const;

    const CommandProxy* Proxy() const { return mProxy.get(); }
    orbimenuCmdSet* ParentSet() const;

protected:
    // A command made without a record gets its proxy from its maker.
    void SetProxy(std::unique_ptr<CommandProxy> proxy) { mProxy = std::move(proxy); }

private:
    std::unique_ptr<CommandProxy> mProxy;
    orbimenuCmdSet* mParent = nullptr;
    mutable std::unique_ptr<orbimenu::ImageToken> mIcons[2];
    mutable std::unique_ptr<orbimenu::ImageToken> mAdornments[2];
};

// An editable command: its display name can be changed (the caller marks it dirty).
class orbimenuUserCmd : public virtual orbimenuCmd, public virtual orbimenuUserItem {
public:
    orbimenuUserCmd(CommandSet::c_CommandType* record, orbimenuCmdSet* parent) : orbimenuCmd(record, parent) {}
    void MarkDirty() override { orbimenuUserItem::MarkDirty(); }
    PPx::CFString Name() const override { return orbimenuCmd::Name(); }
    using orbimenuCmd::ShortName;
    // A null name throws 'cfnr'.
    virtual void Name(const PPx::CFString& name);
};

// The proxy of a command made from a command record.
class StdCommand : public orbimenuCmd::CommandProxy {
public:
    explicit StdCommand(CommandSet::c_CommandType* record) : mRecord(record) {}
    PPx::CFString Name() const override { return orbimenu::CFText(mRecord->get_Name()); }
    PPx::CFString CmdID() const override { return orbimenu::CFText(mRecord->get_AppCmdID()); }
    PPx::CFString ShortName() const override;
    PPx::CFString Tooltip(UInt16 index) const override;
    CommandSet::c_CommandType* GetCommand() const override { return mRecord; }
    void AssignTo(MenuXML::c_MenuItemType* item) const override;
    bool IsDynamicItem() const override { return mRecord->size_DynamicAttribute() > 0; }
    void DoCmdAction(const MenuXML::c_TargetAppType& target, Trelvo::Hudlet* window) const override;
    std::unique_ptr<orbimenu::ImageToken> GetIconImage(const PPx::CFString& setName,
        orbimenuCmd::IconState state) const override;
    std::unique_ptr<orbimenu::ImageToken> GetAdornment(const PPx::CFString& setName,
        orbimenuCmd::AdornmentState state) const override;

protected:
    CommandSet::c_CommandType* mRecord;
};

// The proxy of the two recent-items commands: the slot opens the recent-items submenu.
class MetaSubmenu : public StdCommand {
public:
    using StdCommand::StdCommand;
    void AssignTo(MenuXML::c_MenuItemType* item) const override;
    bool IsDynamicItem() const override { return false; }
    bool IsMetaSubmenu() const override { return true; }
    std::unique_ptr<orbimenu::ImageToken> GetAdornment(const PPx::CFString& setName,
        orbimenuCmd::AdornmentState state) const override;
};
