#pragma once
// Where the radial-menu model keeps its files: the per-user settings root with one folder per
// menu set (and each set's "~temp" working copy), and the read-only defaults in the bundle.

#include "menus/seams/Environment.h"
#include "menus/seams/FileObjects.h"
#include "menus/seams/Images.h"
#include "menus/seams/Text.h"

#include <memory>
#include <string>

namespace orbimenu {

enum WhichDirectory : std::int32_t {
    kWorkingCopy = 0,
    kSetFolder = 1,
};

inline const wchar_t* const kHotKeyFile = L"~hotkeys";
inline const wchar_t* const kCommandsFile = L"~commands";
inline const wchar_t* const kShortNamesFile = L"~shortnames";
inline const wchar_t* const kIconFileName = L"~icon";
inline const wchar_t* const kTempFolderName = L"~temp";
inline const wchar_t* const kImagesFolderName = L"~images";
inline const wchar_t* const kIconsFolderName = L"icons";
inline const wchar_t* const kUserSkinsFolderName = L"~skins";
inline const wchar_t* const kSystemSetName = L"_System_";

// The per-user root, then the set folder (for a non-empty name), then its "~temp" for
// kWorkingCopy; every folder on the way exists on return. Only the root carries the Finder flag.
PPx::FSObject UserPrefsFolder(const PPx::CFString& setName, WhichDirectory which);
// Where that folder is, without making it: for readers, which must leave no folder behind.
PPx::FSObject UserPrefsPath(const PPx::CFString& setName, WhichDirectory which);
PPx::FSObject UserPrefsFolder();

// The first image found for `imageName`: the name as a file's path, then the set's "icons" and
// "~images" in the defaults, then the defaults' own "~images"; an ImageFile when none is found;
// nothing for an empty name.
std::unique_ptr<ImageToken> LoadImageFile(const PPx::CFString& setName, const PPx::CFString& imageName);

}
