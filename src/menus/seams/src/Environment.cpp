#include "menus/seams/Environment.h"

#include "menus/seams/Errors.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <system_error>

namespace orbimenu {

namespace {

std::unique_ptr<Environment>& Installed()
{
    static std::unique_ptr<Environment> environment = std::make_unique<Environment>();
    return environment;
}

FileRef& ResourcesSetting()
{
    static FileRef folder;
    return folder;
}

}

FileRef Environment::PreferencesFolder() const
{
    const char* home = std::getenv("HOME");
    return FileRef(std::filesystem::path(home ? home : "") / "Library" / "Preferences");
}

FileRef Environment::UserPreferences() const
{
    return PreferencesFolder().Child(L"Trelvo orbimenu Preferences");
}

FileRef Environment::ResourcesFolder() const
{
    return ResourcesSetting();
}

void Environment::CreateFolder(const FileRef& folder, bool) const
{
    std::error_code ec;
    std::filesystem::create_directories(folder.Path(), ec);
    if (ec)
        throw std::system_error(ec, "CreateFolder failed");
}

std::wstring Environment::UUIDString() const
{
    static std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<unsigned> byte(0, 255);
    unsigned char b[16];
    for (unsigned char& v : b)
        v = static_cast<unsigned char>(byte(generator));
    b[6] = (b[6] & 0x0F) | 0x40;
    b[8] = (b[8] & 0x3F) | 0x80;
    char text[37];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0],
        b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return FromUtf8(text);
}

FileRef Environment::ActionsPaletteFile() const
{
    FileRef settings = PreferencesFolder().Child(L"Adobe Photoshop CS2 Settings");
    return settings.IsFolder() ? settings.Child(L"Actions Palette.psp") : FileRef();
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

void SetResourcesFolder(const FileRef& folder)
{
    ResourcesSetting() = folder;
}

FileRef DefaultsFolder(const std::wstring& setName)
{
    FileRef menus = Env().ResourcesFolder().Child(L"menus");
    if (!menus.IsFolder())
        ThrowNilReference();
    return setName.empty() ? menus : menus.Child(setName);
}

FileRef SettingsFile()
{
    FileRef settings = Env().ResourcesFolder().Child(L"~settings");
    if (!settings.Exists())
        ThrowNilReference();
    return settings;
}

}
