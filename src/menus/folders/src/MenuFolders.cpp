/*
 * Finds and creates the per-user settings folders of the menu sets, and finds pictures by name.
 * UserPrefsPath only works out the chain root, then the set folder, then "~temp". UserPrefsFolder
 * returns that path at once when it is already a folder. Otherwise it walks the same chain through
 * Ensure, making each missing level from the root down. LoadImageFile tries the places in a fixed
 * order and stops at the first hit.
 */
#include "menus/MenuFolders.h"

#include "menus/seams/Errors.h"

namespace orbimenu {

namespace {

// Only a folder that does not exist yet is created; an existing one comes back untouched, so
// `finderFlag` matters only for a folder made here.
PPx::FSObject Ensure(PPx::FSObject folder, bool finderFlag)
{
    if (!folder.Exists())
        Env().CreateFolder(folder, finderFlag);
    return folder;
}

// A path that is no folder gives null without asking the image service; an image file of that name
// wins over its URL icon.
std::unique_ptr<ImageToken> LookInFolder(const PPx::FSObject& folder, const PPx::CFString& imageName)
{
    if (!folder.IsFolder())
        return nullptr;
    if (auto image = Images().LoadImageFile(folder, imageName))
        return image;
    return Images().GetURLIcon(folder, imageName);
}

}

PPx::FSObject UserPrefsPath(const PPx::CFString& setName, WhichDirectory which)
{
    const PPx::FSObject root = Env().UserPreferences();
    // An empty set name stops at the root, so ("", kWorkingCopy) gives root/~temp.
    PPx::FSObject wanted = setName.GetLength() > 0 ? Child(root, setName) : root;
    if (which == kWorkingCopy)
        wanted = Child(wanted, kTempFolderName);
    return wanted;
}

PPx::FSObject UserPrefsFolder(const PPx::CFString& setName, WhichDirectory which)
{
    // The usual case: everything exists already.
    const PPx::FSObject wanted = UserPrefsPath(setName, which);
    if (wanted.IsFolder())
        return wanted;

    const bool hasSet = setName.GetLength() > 0;
    // Only the root is made with the flag set; the set folder and "~temp" are made without it.
    PPx::FSObject folder = Ensure(Env().UserPreferences(), true);
    if (hasSet)
        folder = Ensure(Child(folder, setName), false);
    if (which == kWorkingCopy)
        folder = Ensure(Child(folder, kTempFolderName), false);
    return folder;
}

PPx::FSObject UserPrefsFolder()
{
    // An empty name with kSetFolder is the root itself, created if needed.
    return UserPrefsFolder(PPx::CFString(), kSetFolder);
}

std::unique_ptr<ImageToken> LoadImageFile(const PPx::CFString& setName, const PPx::CFString& imageName)
{
    // This check also keeps front() below from reading an empty text.
    if (imageName.GetLength() == 0)
        return nullptr;
    // Only a full path names a file by itself.
    if (imageName.GetUTF8().front() == '/') {
        // A full path without a file icon goes on to the folder lookups.
        if (auto icon = Images().GetFileIcon(imageName))
            return icon;
    }

    PPx::FSObject defaults;
    try {
        // When the defaults cannot be found, `defaults` stays invalid and every folder lookup is
        // skipped.
        defaults = DefaultsFolderRef();
    } catch (const RuntimeError&) {
        // without the defaults only the name itself is left
    }
    if (defaults.IsValid()) {
        if (setName.GetLength() > 0) {
            PPx::FSObject setDefaults = Child(defaults, setName);
            if (setDefaults.IsFolder()) {
                if (auto image = LookInFolder(Child(setDefaults, kIconsFolderName), imageName))
                    return image;
                if (auto image = LookInFolder(Child(setDefaults, kImagesFolderName), imageName))
                    return image;
            }
        }
        if (auto image = LookInFolder(Child(defaults, kImagesFolderName), imageName))
            return image;
    }
    // Past this point a non-empty name never gives null: the ImageFile keeps the name as given.
    return std::make_unique<ImageFile>(imageName);
}

}
