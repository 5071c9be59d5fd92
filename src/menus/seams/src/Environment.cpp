/*
 * Gives the default environment, which forwards each request to the shared framework and the
 * platform singleton. It also keeps the single installed Environment that Env returns. The first
 * call to Env creates the default, and SetEnvironment swaps in another one or restores the default
 * when given null, so Env always has an object to return.
 */
#include "menus/seams/Environment.h"

#include "Platform.h"
#include "menus/seams/Errors.h"
#include "orbimenuEnv.h"

namespace orbimenu {

namespace {

std::unique_ptr<Environment>& Installed()
{
    // The default is created on first use, so Env works before anything is installed.
    static std::unique_ptr<Environment> environment = std::make_unique<Environment>();
    return environment;
}

}

PPx::FSObject Environment::PreferencesFolder() const
{
    // The Preferences folder is taken as the parent of the per-user settings root.
    return UserPreferences().GetParent();
}

PPx::FSObject Environment::UserPreferences() const
{
    return orbimenu::UserPreferences();
}

PPx::FSObject Environment::DefaultsFolder(const PPx::CFString& name) const
{
    PPx::FSObject folder = orbimenu::DefaultsFolder(nullptr);
    // An empty name asks for the "menus" folder itself; any other name yields an item inside it,
    // which may not exist.
    if (name.GetLength() == 0)
        return folder;
    return Child(folder, name);
}

PPx::FSObject Environment::SkinsFolder() const
{
    return orbimenu::SkinsFolder(nullptr);
}

PPx::FSObject Environment::SettingsFile() const
{
    return orbimenu::SettingsFile();
}

void Environment::CreateFolder(PPx::FSObject& folder, bool finderFlag) const
{
    qvx::Platform::instance().CreateFolder(folder, finderFlag);
}

PPx::CFString Environment::UUIDString() const
{
    return qvx::Platform::instance().GetUUIDString();
}

PPx::CFString Environment::UniqueName(const SetObject<CFStringRef>& taken) const
{
    return CreateUniqueName(&taken);
}

PPx::FSObject Environment::ActionsPaletteFile() const
{
    return qvx::Platform::instance().getActionsPaletteFile(0);
}

PPx::FSObject Environment::ResolveAlias(const std::string& aliasData) const
{
    // Only absolute POSIX paths are resolved; any other alias data yields an invalid object.
    if (aliasData.empty() || aliasData.front() != '/')
        return {};
    PPx::FSObject target(aliasData);
    // A path that names nothing on disk is also invalid.
    return target.Exists() ? target : PPx::FSObject();
}

const Environment& Env()
{
    return *Installed();
}

void SetEnvironment(std::unique_ptr<Environment> environment)
{
    // Installing null puts back a fresh default rather than leaving Env with nothing.
    Installed() = environment ? std::move(environment) : std::make_unique<Environment>();
}

}
