/*
 * Supplies the model's objects through one replaceable factory kept in a function-local static.
 * The default factory makes plain palettes, read-only and user menus, menu sets, and URL commands
 * for references that carry a URL scheme. Factory reads the installed factory and SetFactory swaps
 * it.
 */
#include "menus/ModelFactory.h"

#include "menus/orbimenuMenuCmds.h"
#include "menus/orbimenuMenuSet.h"
#include "menus/orbimenuUserMenu.h"

#include <cwctype>


namespace {

// A command that stands for a URL: it has no command record, and a slot keeps its text.
class URLCommand : public orbimenuCmd::CommandProxy {
public:
    explicit URLCommand(PPx::CFString url) : mURL(std::move(url)) {}
    PPx::CFString Name() const override { return mURL; }
    void AssignTo(MenuXML::c_MenuItemType* item) const override { item->set_MenuItemType(orbimenu::WideText(mURL.Get())); }
    // URLs are opened by the configuration layer's command class.
    void DoCmdAction(const MenuXML::c_TargetAppType&, Trelvo::Hudlet*) const override {}
    std::unique_ptr<orbimenu::ImageToken> GetIconImage(const PPx::CFString&, orbimenuCmd::IconState) const override
    {
        return nullptr;
    }

private:
    PPx::CFString mURL;
};

// Built with no record and no parent, so it holds no set and never enters the command cache. The
// proxy is set at once because orbimenuCmd's accessors call through it.
class URLCmd : public orbimenuCmd {
public:
    explicit URLCmd(const PPx::CFString& url) : orbimenuCmd(nullptr, nullptr)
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

orbimenuMenuCmds* ModelFactory::CreateCmdSet(const PPx::CFString& setName) const
{
    return new orbimenuPlainMenuCmds(setName);
}

orbimenuCmd* ModelFactory::CreateCmd(const PPx::CFString& reference) const
{
    return HasURLScheme(reference) ? new URLCmd(reference) : nullptr;
}

orbimenuMenu* ModelFactory::CreateMenu(const PPx::FSObject& file, HotKeys::c_HotKeyType* hotKey) const
{
    return new orbimenuMenu(file, hotKey);
}

orbimenuUserMenu* ModelFactory::CreateUserMenu(const PPx::FSObject& file, HotKeys::c_HotKeyType* hotKey) const
{
    return new orbimenuUserMenu(file, hotKey);
}

orbimenuMenuSet* ModelFactory::MakeMenuSet(const PPx::CFString& setName, const PPx::CFString& alias) const
{
    setName.UseRef();
    // A name already registered by a living set yields null instead of a second set.
    if (orbimenuMenuSet::sMenuSetNames().count(setName) != 0)
        return nullptr;
    return new orbimenuMenuSet(setName, alias);
}

bool HasURLScheme(const PPx::CFString& text)
{
    const std::wstring reference = WideText(text.Get());
    const std::size_t colon = reference.find(L':');
    if (colon == 0 || colon == std::wstring::npos)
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
    // A null factory restores the default. Any reference taken from Factory before the swap then
    // refers to a destroyed object.
    Installed() = factory ? std::move(factory) : std::make_unique<ModelFactory>();
}

}
