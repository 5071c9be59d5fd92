#include "menus/ModelFactory.h"

#include "menus/orbimenuMenuCmds.h"
#include "menus/orbimenuMenuSet.h"
#include "menus/orbimenuUserMenu.h"

#include <cwctype>

using orbimenu::ItemName;

namespace {

// A command that stands for a URL: it has no command record, and a slot keeps its text.
class URLCommand : public orbimenuCmd::CommandProxy {
public:
    explicit URLCommand(ItemName url) : mURL(std::move(url)) {}
    ItemName Name() const override { return mURL; }
    void AssignTo(MenuXML::c_MenuItemType* item) const override { item->set_MenuItemType(mURL); }
    // URLs are opened by the configuration layer's command class.
    void DoCmdAction(const MenuXML::c_TargetAppType&, Trelvo::Hudlet*) const override {}
    std::unique_ptr<orbimenu::ImageToken> GetIconImage(const ItemName&, orbimenuCmd::IconState) const override
    {
        return nullptr;
    }

private:
    ItemName mURL;
};

class URLCmd : public orbimenuCmd {
public:
    explicit URLCmd(const ItemName& url) : orbimenuCmd(nullptr, nullptr)
    {
        SetProxy(std::make_unique<URLCommand>(url));
    }
};

std::unique_ptr<orbimenu::ModelFactory>& Installed()
{
    static std::unique_ptr<orbimenu::ModelFactory> factory = std::make_unique<orbimenu::ModelFactory>();
    return factory;
}

}

namespace orbimenu {

orbimenuMenuCmds* ModelFactory::CreateCmdSet(const ItemName& setName) const
{
    return new orbimenuPlainMenuCmds(setName);
}

orbimenuCmd* ModelFactory::CreateCmd(const ItemName& reference) const
{
    return HasURLScheme(reference) ? new URLCmd(reference) : nullptr;
}

orbimenuMenu* ModelFactory::CreateMenu(const FileRef& file, HotKeys::c_HotKeyType* hotKey) const
{
    return new orbimenuMenu(file, hotKey);
}

orbimenuUserMenu* ModelFactory::CreateUserMenu(const FileRef& file, HotKeys::c_HotKeyType* hotKey) const
{
    return new orbimenuUserMenu(file, hotKey);
}

orbimenuMenuSet* ModelFactory::MakeMenuSet(const ItemName& setName, const ItemName& alias) const
{
    if (orbimenuMenuSet::sMenuSetNames().count(setName) != 0)
        return nullptr;
    return new orbimenuMenuSet(setName, alias);
}

bool HasURLScheme(const ItemName& reference)
{
    std::size_t colon = reference.find(L':');
    if (colon == 0 || colon == ItemName::npos)
        return false;
    if (!std::iswalpha(wint_t(reference[0])))
        return false;
    for (std::size_t i = 1; i < colon; ++i) {
        wchar_t c = reference[i];
        if (!(std::iswalnum(wint_t(c)) || c == L'+' || c == L'-' || c == L'.'))
            return false;
    }
    return true;
}

const ModelFactory& Factory()
{
    return *Installed();
}

void SetFactory(std::unique_ptr<ModelFactory> factory)
{
    Installed() = factory ? std::move(factory) : std::make_unique<ModelFactory>();
}

}
