#include "menus/seams/Environment.h"

#include "Platform.h"
#include "menus/seams/Errors.h"
#include "orbimenuEnv.h"
#include "standin/ppx.h"

#include <cstdlib>

namespace orbimenu {

namespace {

std::unique_ptr<Environment>& Installed()
{
    static std::unique_ptr<Environment> environment = std::make_unique<Environment>();
    return environment;
}

FileRef Ref(const PPx::FSObject& object)
{
    return object.IsValid() ? FileRef(std::filesystem::path(object.GetPOSIXPath())) : FileRef();
}

PPx::FSObject Object(const FileRef& ref)
{
    return PPx::FSObject(ref.PathText());
}

}

FileRef Environment::PreferencesFolder() const
{
    return UserPreferences().Parent();
}

FileRef Environment::UserPreferences() const
{
    return Ref(orbimenu::UserPreferences());
}

FileRef Environment::DefaultsFolder(const std::wstring& name) const
{
    if (name.empty())
        return Ref(orbimenu::DefaultsFolder(nullptr));
    FileRef folder = Ref(orbimenu::DefaultsFolder(nullptr));
    return folder.Child(name);
}

FileRef Environment::SkinsFolder() const
{
    return Ref(orbimenu::SkinsFolder(nullptr));
}

FileRef Environment::SettingsFile() const
{
    return Ref(orbimenu::SettingsFile());
}

void Environment::CreateFolder(const FileRef& folder, bool finderFlag) const
{
    PPx::FSObject object = Object(folder);
    qvx::Platform::instance().CreateFolder(object, finderFlag);
}

std::wstring Environment::UUIDString() const
{
    return FromUtf8(qvx::Platform::instance().GetUUIDString().GetUTF8());
}

FileRef Environment::ActionsPaletteFile() const
{
    return Ref(qvx::Platform::instance().getActionsPaletteFile(0));
}

FileRef Environment::ResolveAlias(const std::string& aliasData) const
{
    FileRef target{std::filesystem::path(aliasData)};
    return !aliasData.empty() && target.Path().is_absolute() && target.Exists() ? target : FileRef();
}

const Environment& Env()
{
    return *Installed();
}

void SetEnvironment(std::unique_ptr<Environment> environment)
{
    Installed() = environment ? std::move(environment) : std::make_unique<Environment>();
}

}
