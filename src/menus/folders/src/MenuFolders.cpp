#include "menus/MenuFolders.h"

#include "menus/seams/Errors.h"

namespace orbimenu {

namespace {

FileRef Ensure(FileRef folder, bool finderFlag)
{
    if (!folder.Exists())
        Env().CreateFolder(folder, finderFlag);
    return folder;
}

std::unique_ptr<ImageToken> LookInFolder(const FileRef& folder, const std::wstring& imageName)
{
    if (!folder.IsFolder())
        return nullptr;
    if (auto image = Images().LoadImageFile(folder, imageName))
        return image;
    return Images().GetURLIcon(folder, imageName);
}

}

FileRef UserPrefsFolder(const std::wstring& setName, WhichDirectory which)
{
    const FileRef root = Env().UserPreferences();
    // The usual case: everything exists already.
    FileRef wanted = setName.empty() ? root : root.Child(setName);
    if (which == kWorkingCopy)
        wanted = wanted.Child(kTempFolderName);
    if (wanted.IsFolder())
        return wanted;

    FileRef folder = Ensure(root, true);
    if (setName.empty())
        return which == kWorkingCopy ? Ensure(folder.Child(kTempFolderName), false) : folder;
    folder = Ensure(folder.Child(setName), false);
    if (which == kWorkingCopy)
        folder = Ensure(folder.Child(kTempFolderName), false);
    return folder;
}

FileRef UserPrefsFolder()
{
    return UserPrefsFolder(std::wstring(), kSetFolder);
}

std::unique_ptr<ImageToken> LoadImageFile(const std::wstring& setName, const std::wstring& imageName)
{
    if (imageName.empty())
        return nullptr;
    // Only a full path names a file by itself.
    if (imageName.front() == L'/') {
        if (auto icon = Images().GetFileIcon(imageName))
            return icon;
    }

    FileRef defaults;
    try {
        defaults = DefaultsFolderRef();
    } catch (const RuntimeError&) {
        // without the defaults only the name itself is left
    }
    if (defaults.IsValid()) {
        if (!setName.empty()) {
            FileRef setDefaults = defaults.Child(setName);
            if (setDefaults.IsFolder()) {
                if (auto image = LookInFolder(setDefaults.Child(kIconsFolderName), imageName))
                    return image;
                if (auto image = LookInFolder(setDefaults.Child(kImagesFolderName), imageName))
                    return image;
            }
        }
        if (auto image = LookInFolder(defaults.Child(kImagesFolderName), imageName))
            return image;
    }
    return std::make_unique<ImageFile>(CFText(imageName));
}

}
