// The model's factories for programs without the configuration window: plain objects, and for a
// URL reference a command that keeps the URL's text in its slot and does nothing when picked.

#include "menus/ModelFactories.h"
#include "menus/orbimenuMenuCmds.h"
#include "menus/orbimenuUserMenu.h"
#include "menus/seams/Text.h"

namespace {

// Stands in for a URL command: its name is the URL text, and assigning it writes that text into
// the slot.
class PlainURLProxy : public orbimenuCmd::CommandProxy {
public:
    explicit PlainURLProxy(PPx::CFString url) : mURL(std::move(url)) {}
    PPx::CFString Name() const override { return mURL; }
    void AssignTo(MenuXML::c_MenuItemType* item) const override { item->set_MenuItemType(orbimenu::WideText(mURL.Get())); }
    // Picking the command does nothing in these programs.
    void DoCmdAction(const MenuXML::c_TargetAppType&, Trelvo::Hudlet*) const override {}
    // No icon is offered, so callers get null.
    std::unique_ptr<orbimenu::ImageToken> GetIconImage(const PPx::CFString&, orbimenuCmd::IconState) const override
    {
        return nullptr;
    }

private:
    PPx::CFString mURL;
};

class PlainURLCmd : public orbimenuCmd {
public:
    explicit PlainURLCmd(const PPx::CFString& url) : orbimenuCmd(nullptr, nullptr)
    {
        // The proxy owns the URL text and supplies all of the command's behaviour.
        SetProxy(std::make_unique<PlainURLProxy>(url));
    }
};

}

// Dragging rows is not supported here: no dragged row yields a command.
orbimenuCmd* orbimenu::DraggedRowCommand(const void*)
{
    return nullptr;
}

// No drag flavors are added, and false reports that.
bool orbimenu::AddCommandRowFlavors(const orbimenuCmd&, OpaqueDragRef*, std::uintptr_t*)
{
    return false;
}

orbimenuMenuCmds* orbimenuMenuCmds::CreateCmdSet(const PPx::CFString& setName)
{
    return new orbimenuPlainMenuCmds(setName);
}

orbimenuCmd* orbimenuMenuCmds::CreateCmd(const PPx::CFString& reference)
{
    // Only a reference with a URL scheme yields a command; any other reference gives null.
    return orbimenu::HasURLScheme(reference) ? new PlainURLCmd(reference) : nullptr;
}

orbimenuMenu* orbimenuMenu::CreateMenu(const PPx::FSObject& file, HotKeys::c_HotKeyType* hotKey)
{
    return new orbimenuMenu(file, hotKey);
}

orbimenuUserMenu* orbimenuUserMenu::CreateMenu(const PPx::FSObject& file, HotKeys::c_HotKeyType* hotKey)
{
    return new orbimenuUserMenu(file, hotKey);
}

orbimenuMenuSet* orbimenuMenuSet::MakeOne(const PPx::CFString& setName, const PPx::CFString& alias)
{
    return orbimenu::MakePlainMenuSet(setName, alias);
}
