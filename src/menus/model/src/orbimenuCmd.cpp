/*
 * Implements the commands of a command-set tree. orbimenuCmd takes a hold on its parent set and
 * forwards most questions to a proxy. The proxy is chosen from its record: MetaSubmenu for the two
 * recent-items ids, StdCommand otherwise, or one a subclass sets. Images are loaded through the
 * proxy on first request and cached per state. Short names resolve through the parent's overrides
 * before the record.
 */
#include "menus/orbimenuCmd.h"

#include <utility>

#include "menus/MenuFolders.h"
#include "menus/seams/RequestText.h"
#include "menus/orbimenuCmdSet.h"
#include "menus/orbimenuMenuCmds.h"
#include "menus/seams/Application.h"
#include "menus/seams/Errors.h"
#include "orbimenu/DynamicRelay.h"
#include "orbimenu/Hudlet.h"

using orbimenu::ImageToken;
using orbimenu::CFText;

namespace {

// The attribute at `index`, when the record has one.
const CommandSet::c_CommandType::c_DynamicAttribute* AttributeAt(const CommandSet::c_CommandType& record,
    unsigned long index)
{
    // Null for an index past the record's attributes, so callers need no bounds check of their
    // own.
    return index < record.size_DynamicAttribute() ? &record.get_DynamicAttribute(index) : nullptr;
}

}

std::unique_ptr<ImageToken> GetIconImage(const PPx::CFString& setName, const CommandSet::c_CommandType& record,
    IconImageType type, unsigned long attributeIndex)
{
    std::wstring file;
    switch (type) {
    // Normal and rollover icons fall back to each other once, and with neither file the answer is
    // null. The recursion ends because the fallback call finds the file that sent it there.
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
    // Adornments come from the dynamic attribute at the index, with selected and unselected files
    // replacing each other; the fallback call reads attribute 0.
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
    return orbimenu::LoadImageFile(setName, CFText(file));
}

// --- proxies

PPx::CFString StdCommand::ShortName() const
{
    // A null text, not an empty one, tells orbimenuCmd::ShortName to look further.
    return mRecord->isset_ShortName() ? CFText(mRecord->get_ShortName()) : orbimenu::NullText();
}

PPx::CFString StdCommand::Tooltip(UInt16) const
{
    // Without its own tooltip the command shows its name; the index is not used.
    return mRecord->isset_Tooltip() ? CFText(mRecord->get_Tooltip()) : Name();
}

void StdCommand::AssignTo(MenuXML::c_MenuItemType* item) const
{
    item->set_MenuItemType(mRecord->get_AppCmdID());
}

std::unique_ptr<ImageToken> StdCommand::GetIconImage(const PPx::CFString& setName, orbimenuCmd::IconState state) const
{
    return ::GetIconImage(setName, *mRecord, state == orbimenuCmd::kRolloverIcon ? kRolloverIconImage : kIconImage, 0);
}

std::unique_ptr<ImageToken> StdCommand::GetAdornment(const PPx::CFString& setName, orbimenuCmd::AdornmentState state) const
{
    return ::GetIconImage(setName, *mRecord,
        state == orbimenuCmd::kSelectedAdornment ? kSelectedAdornmentImage : kUnselectedAdornmentImage, 0);
}

void StdCommand::DoCmdAction(const MenuXML::c_TargetAppType& target, Trelvo::Hudlet* window) const
{
    const PPx::CFString applicationName = CFText(target.get_Name());
    // With a window and dynamic attributes, no request is sent. The window gets the label, every
    // attribute and a relay begun with "DynamicBegin=" plus the action. It is shown without fading
    // only when selecting attribute 1 succeeds.
    if (window && mRecord->size_DynamicAttribute() > 0) {
        const PPx::CFString label = CFText(mRecord->get_Name());
        window->SetLabel(label.UseRef());
        const PPx::CFString beginText = CFText(L"DynamicBegin=" + mRecord->get_Action());
        for (std::size_t i = 0; i < mRecord->size_DynamicAttribute(); ++i)
            window->AddAttribute(mRecord->get_DynamicAttribute(i));
        window->SetMonitor(DynamicRelay::Create(applicationName, beginText));
        if (window->SetAttribute(1))
            window->Show(true, Trelvo::Hudlet::kNoFade);
        return;
    }
    // Kind "menu" and action "Save" give "menu=Save", and a record without a kind gives "=Save".
    // Nothing is sent when there is no application object.
    const std::string request = orbimenu::RequestBytes(mRecord->isset_Kind() ? mRecord->get_Kind() : std::wstring()) + "="
        + orbimenu::RequestBytes(mRecord->get_Action());
    if (orbimenu::Application* app = orbimenu::App())
        app->execCommand(orbimenu::SystemText(applicationName), request);
}

void MetaSubmenu::AssignTo(MenuXML::c_MenuItemType* item) const
{
    StdCommand::AssignTo(item);
    // The item both runs and opens the submenu under the same command id.
    item->set_SubmenuID(mRecord->get_AppCmdID());
}

std::unique_ptr<ImageToken> MetaSubmenu::GetAdornment(const PPx::CFString&, orbimenuCmd::AdornmentState state) const
{
    return orbimenu::LoadImageFile(PPx::CFString(),
        PPx::CFString(state == orbimenuCmd::kUnselectedAdornment ? "mru_gray.png" : "mru_white.png"));
}

// --- the command

orbimenuCmd::orbimenuCmd(CommandSet::c_CommandType* record, orbimenuCmdSet* parent) : mParent(parent)
{
    // The hold keeps the parent alive as long as the command; the destructor gives it back.
    if (mParent)
        mParent->take_hold();
    // Without a record there is no proxy until a subclass sets one. The forwarding methods
    // dereference it, so one must exist before they are called.
    if (!record)
        return;
    const std::wstring& id = record->get_AppCmdID();
    if (id == kMRUAppsSubmenu || id == kMRUDocsSubmenu)
        mProxy = std::make_unique<MetaSubmenu>(record);
    else
        mProxy = std::make_unique<StdCommand>(record);
}

orbimenuCmd::~orbimenuCmd()
{
    // The id comes from the proxy's record, so the erase runs before the proxy is reset at the
    // end.
    if (mProxy && mProxy->GetCommand())
        orbimenuMenuCmds::Commands().erase(CFText(mProxy->GetCommand()->get_AppCmdID()));
    mAdornments[kSelectedAdornment].reset();
    mAdornments[kUnselectedAdornment].reset();
    mIcons[kRolloverIcon].reset();
    mIcons[kNormalIcon].reset();
    // mParent is cleared before the hold is given up, since giving it up may destroy the parent.
    if (orbimenuCmdSet* parent = std::exchange(mParent, nullptr))
        parent->give_up_hold();
    mProxy.reset();
}

orbimenuCmdSet* orbimenuCmd::ParentSet() const
{
    return mParent;
}

PPx::CFString orbimenuCmd::Name() const
{
    return mProxy->Name();
}

PPx::CFString orbimenuCmd::ShortName() const
{
    if (mParent) {
        // Lookup order: the palette's override for the id, then the record's short name, then the
        // full name.
        if (PPx::CFString overridden = mParent->ShortName(mProxy->CmdID()); overridden.IsValid())
            return overridden;
    }
    if (PPx::CFString own = mProxy->ShortName(); own.IsValid())
        return own;
    return Name();
}

bool orbimenuCmd::ShortName(const PPx::CFString& shortName)
{
    CommandSet::c_CommandType* record = mProxy ? mProxy->GetCommand() : nullptr;
    // Commands without a parent or a command record, such as URL commands, take no short name and
    // answer false.
    if (!mParent || !record)
        return false;
    const std::wstring wanted = orbimenu::Wide(shortName);
    const std::wstring recordShortName = record->isset_ShortName() ? record->get_ShortName() : std::wstring();
    // With record short name "Open", setting "Open" or empty text removes the override, while "Go"
    // stores one.
    if (wanted == recordShortName || wanted.empty())
        mParent->RemoveShortName(mProxy->CmdID());
    else
        mParent->ChangeShortName(mProxy->CmdID(), shortName);
    return true;
}

PPx::CFString orbimenuCmd::Tooltip(UInt16 index) const
{
    return mProxy->Tooltip(index);
}

UInt16 orbimenuCmd::Depth() const
{
    return mParent ? mParent->Depth() : 0;
}

PPx::CFString orbimenuCmd::MenuSetName() const
{
    return mParent ? mParent->MenuSetName() : PPx::CFString();
}

ImageToken* orbimenuCmd::GetIconImage(IconState state) const
{
    // Slot 1 holds the rollover image and slot 0 the normal one. A null result is not remembered,
    // so the load is tried again on the next call.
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

void orbimenuUserCmd::Name(const PPx::CFString& name)
{
    const std::wstring text = orbimenu::Wide(name);
    // Without a command record the new name is dropped silently.
    if (CommandSet::c_CommandType* record = Proxy() ? Proxy()->GetCommand() : nullptr)
        record->set_Name(text);
}
