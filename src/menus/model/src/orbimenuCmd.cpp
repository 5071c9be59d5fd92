#include "menus/orbimenuCmd.h"

#include <utility>

#include "menus/MenuFolders.h"
#include "menus/TextConversion.h"
#include "menus/orbimenuCmdSet.h"
#include "menus/orbimenuMenuCmds.h"
#include "menus/seams/Application.h"
#include "menus/seams/Errors.h"
#include "orbimenu/DynamicRelay.h"
#include "orbimenu/Hudlet.h"

using orbimenu::ImageToken;
using orbimenu::ItemName;

namespace {

// The attribute at `index`, when the record has one.
const CommandSet::c_CommandType::c_DynamicAttribute* AttributeAt(const CommandSet::c_CommandType& record,
    unsigned long index)
{
    return index < record.size_DynamicAttribute() ? &record.get_DynamicAttribute(index) : nullptr;
}

}

std::unique_ptr<ImageToken> GetIconImage(const ItemName& setName, const CommandSet::c_CommandType& record,
    IconImageType type, unsigned long attributeIndex)
{
    std::wstring file;
    switch (type) {
    case kIconImage:
        if (record.isset_IconFile())
            file = record.get_IconFile();
        else if (record.isset_IconRolloverFile())
            return GetIconImage(setName, record, kRolloverIconImage, 0);
        else
            return nullptr;
        break;
    case kRolloverIconImage:
        if (record.isset_IconRolloverFile())
            file = record.get_IconRolloverFile();
        else if (record.isset_IconFile())
            return GetIconImage(setName, record, kIconImage, 0);
        else
            return nullptr;
        break;
    case kUnselectedAdornmentImage:
    case kSelectedAdornmentImage: {
        if (record.size_DynamicAttribute() == 0)
            break;
        const auto* attribute = AttributeAt(record, attributeIndex);
        if (!attribute)
            return nullptr;
        const bool selected = type == kSelectedAdornmentImage;
        const bool hasOwn = selected ? attribute->isset_SelectedAdornmentFile() : attribute->isset_UnselectedAdornmentFile();
        const bool hasOther = selected ? attribute->isset_UnselectedAdornmentFile() : attribute->isset_SelectedAdornmentFile();
        if (hasOwn)
            file = selected ? attribute->get_SelectedAdornmentFile() : attribute->get_UnselectedAdornmentFile();
        else if (hasOther)
            return GetIconImage(setName, record, selected ? kUnselectedAdornmentImage : kSelectedAdornmentImage, 0);
        else
            return nullptr;
        break;
    }
    default:
        break;
    }
    return orbimenu::LoadImageFile(setName, file);
}

// --- proxies

std::optional<ItemName> StdCommand::ShortName() const
{
    if (mRecord->isset_ShortName())
        return mRecord->get_ShortName();
    return std::nullopt;
}

ItemName StdCommand::Tooltip(UInt16) const
{
    return mRecord->isset_Tooltip() ? mRecord->get_Tooltip() : Name();
}

void StdCommand::AssignTo(MenuXML::c_MenuItemType* item) const
{
    item->set_MenuItemType(mRecord->get_AppCmdID());
}

std::unique_ptr<ImageToken> StdCommand::GetIconImage(const ItemName& setName, orbimenuCmd::IconState state) const
{
    return ::GetIconImage(setName, *mRecord, state == orbimenuCmd::kRolloverIcon ? kRolloverIconImage : kIconImage, 0);
}

std::unique_ptr<ImageToken> StdCommand::GetAdornment(const ItemName& setName, orbimenuCmd::AdornmentState state) const
{
    return ::GetIconImage(setName, *mRecord,
        state == orbimenuCmd::kSelectedAdornment ? kSelectedAdornmentImage : kUnselectedAdornmentImage, 0);
}

void StdCommand::DoCmdAction(const MenuXML::c_TargetAppType& target, Trelvo::Hudlet* window) const
{
    const ItemName applicationName = target.get_Name();
    if (window && mRecord->size_DynamicAttribute() > 0) {
        const PPx::CFString label = orbimenu::CFText(mRecord->get_Name());
        window->SetLabel(label.UseRef());
        const ItemName beginText = L"DynamicBegin=" + mRecord->get_Action();
        for (std::size_t i = 0; i < mRecord->size_DynamicAttribute(); ++i)
            window->AddAttribute(mRecord->get_DynamicAttribute(i));
        window->SetMonitor(DynamicRelay::Create(applicationName, beginText));
        if (window->SetAttribute(1))
            window->Show(true, Trelvo::Hudlet::kNoFade);
        return;
    }
    const std::string request = orbimenu::NarrowLowBytes(mRecord->isset_Kind() ? mRecord->get_Kind() : ItemName()) + "="
        + orbimenu::NarrowLowBytes(mRecord->get_Action());
    if (orbimenu::Application* app = orbimenu::App())
        app->execCommand(orbimenu::SystemText(applicationName), request);
}

void MetaSubmenu::AssignTo(MenuXML::c_MenuItemType* item) const
{
    StdCommand::AssignTo(item);
    item->set_SubmenuID(mRecord->get_AppCmdID());
}

std::unique_ptr<ImageToken> MetaSubmenu::GetAdornment(const ItemName&, orbimenuCmd::AdornmentState state) const
{
    return orbimenu::LoadImageFile(ItemName(),
        state == orbimenuCmd::kUnselectedAdornment ? L"mru_gray.png" : L"mru_white.png");
}

// --- the command

orbimenuCmd::orbimenuCmd(CommandSet::c_CommandType* record, orbimenuCmdSet* parent) : mParent(parent)
{
    if (mParent)
        mParent->take_hold();
    if (!record)
        return;
    const ItemName& id = record->get_AppCmdID();
    if (id == kMRUAppsSubmenu || id == kMRUDocsSubmenu)
        mProxy = std::make_unique<MetaSubmenu>(record);
    else
        mProxy = std::make_unique<StdCommand>(record);
}

orbimenuCmd::~orbimenuCmd()
{
    if (mProxy && mProxy->GetCommand())
        orbimenuMenuCmds::Commands().erase(mProxy->GetCommand()->get_AppCmdID());
    mAdornments[kSelectedAdornment].reset();
    mAdornments[kUnselectedAdornment].reset();
    mIcons[kRolloverIcon].reset();
    mIcons[kNormalIcon].reset();
    if (orbimenuCmdSet* parent = std::exchange(mParent, nullptr))
        parent->give_up_hold();
    mProxy.reset();
}

orbimenuCmdSet* orbimenuCmd::ParentSet() const
{
    return mParent;
}

ItemName orbimenuCmd::Name() const
{
    return mProxy->Name();
}

ItemName orbimenuCmd::ShortName() const
{
    if (mParent) {
        if (std::optional<ItemName> overridden = mParent->ShortName(mProxy->CmdID()))
            return *overridden;
    }
    if (std::optional<ItemName> own = mProxy->ShortName())
        return *own;
    return Name();
}

bool orbimenuCmd::ShortName(const ItemName& shortName)
{
    CommandSet::c_CommandType* record = mProxy ? mProxy->GetCommand() : nullptr;
    if (!mParent || !record)
        return false;
    const ItemName recordShortName = record->isset_ShortName() ? record->get_ShortName() : ItemName();
    if (shortName == recordShortName || shortName.empty())
        mParent->RemoveShortName(mProxy->CmdID());
    else
        mParent->ChangeShortName(mProxy->CmdID(), shortName);
    return true;
}

ItemName orbimenuCmd::Tooltip(UInt16 index) const
{
    return mProxy->Tooltip(index);
}

UInt16 orbimenuCmd::Depth() const
{
    return mParent ? mParent->Depth() : 0;
}

ItemName orbimenuCmd::MenuSetName() const
{
    return mParent ? mParent->MenuSetName() : ItemName();
}

ImageToken* orbimenuCmd::GetIconImage(IconState state) const
{
    std::unique_ptr<ImageToken>& slot = mIcons[state == kRolloverIcon ? 1 : 0];
    if (!slot)
        slot = mProxy->GetIconImage(MenuSetName(), state);
    return slot.get();
}

ImageToken* orbimenuCmd::GetAdornment(AdornmentState state) const
{
    std::unique_ptr<ImageToken>& slot = mAdornments[state == kSelectedAdornment ? 1 : 0];
    if (!slot)
        slot = mProxy->GetAdornment(MenuSetName(), state);
    return slot.get();
}

bool orbimenuCmd::IsDynamicItem() const
{
    return mProxy->IsDynamicItem();
}

bool orbimenuCmd::IsMetaSubmenu() const
{
    return mProxy->IsMetaSubmenu();
}

void orbimenuCmd::AssignTo(MenuXML::c_MenuItemType* item) const
{
    mProxy->AssignTo(item);
}

void orbimenuCmd::DoAction(const MenuXML::c_TargetAppType& target, Trelvo::Hudlet* window) const
{
    mProxy->DoCmdAction(target, window);
}

void orbimenuUserCmd::Name(const ItemName& name)
{
    if (CommandSet::c_CommandType* record = Proxy() ? Proxy()->GetCommand() : nullptr)
        record->set_Name(name);
}
