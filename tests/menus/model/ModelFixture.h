#pragma once
// A temporary HOME and bundle resources with real menu-set folders, for the model's tests.

#include "MenuBundle.h"
#include "Texts.h"
#include "menus/MenuFolders.h"
#include "menus/orbimenuMenuCmds.h"
#include "testsupport/temp_environment.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace model_test {

namespace fs = std::filesystem;
using menus_test::CF;
using menus_test::FileAt;
using menus_test::PathOf;
using menus_test::W;

inline void WriteFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A real PNG image `width` pixels wide, so that tests can tell images apart.
inline void WritePng(const fs::path& path, int width)
{
    fs::create_directories(path.parent_path());
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, 2);
    cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
}

inline std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names directly in a folder, links and folders included; throws when the folder is missing.
inline std::set<std::string> Names(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// A Command element; `extra` goes inside it after Name.
inline std::string Command(const std::string& id, const std::string& name, const std::string& extra = "",
    const std::string& kind = "Menu")
{
    return "<Command Kind=\"" + kind + "\"><AppCmdID>" + id + "</AppCmdID><Action>" + name + " action</Action><Name>"
        + name + "</Name>" + extra + "</Command>";
}

inline std::string Attribute(const std::string& name, const std::string& units, const std::string& files = "")
{
    return "<DynamicAttribute><Attribute>" + name + "</Attribute><MinValue>0</MinValue><MaxValue>100</MaxValue>"
           "<Increment>1</Increment><Units>" + units + "</Units>" + files + "</DynamicAttribute>";
}

class ModelFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        resources = menus_test::MakeCurrentBundle(env.root() / "Trelvo orbimenu.bundle");
        menus = resources / "menus";
    }
    void TearDown() override
    {
        orbimenuMenuCmds::ReleaseGlobalCommands();
    }
    void WriteCommands(const std::string& set, const std::string& body, const std::string& setName = "")
    {
        const fs::path folder = set.empty() ? menus : menus / set;
        WriteFile(folder / "~commands",
            "<CommandSet" + (setName.empty() ? std::string() : " SetName=\"" + setName + "\"") + ">" + body
                + "</CommandSet>\n");
    }
    fs::path UserRoot() const { return env.home() / "Library" / "Preferences" / "Trelvo orbimenu Preferences"; }
    // The set's "~temp" working copy, made on disk.
    fs::path MakeWorkingCopy(const std::string& set) const
    {
        const fs::path folder = UserRoot() / set / "~temp";
        fs::create_directories(folder);
        return folder;
    }

    trelvo::test::TempEnvironment env;
    fs::path resources;
    fs::path menus;
};

// Loads a palette and keeps it until the end of the scope, flushing it as holders must.
class LoadedPalette {
public:
    explicit LoadedPalette(const PPx::CFString& name, orbimenu::WhichDirectory which = orbimenu::kSetFolder)
        : mPalette(orbimenuMenuCmds::GetCmdSet(name))
    {
        mPalette->LoadCommands(which);
    }
    ~LoadedPalette() { mPalette->Flush(); }
    orbimenuMenuCmds* operator->() const { return mPalette.get(); }
    orbimenuMenuCmds& operator*() const { return *mPalette; }

private:
    trl::auto_retained<orbimenuMenuCmds> mPalette;
};

}
