#include "config/MenuSetExport.h"

#include "QvxUtils.h"
#include "menus/MenuFolders.h"
#include "menus/seams/Text.h"
#include "standin/files.h"

#include <cstdio>
#include <filesystem>

namespace {

// Overwrite, skip source permission errors, skip preflight.
constexpr OptionBits kCopyOptions =
    kFSFileOperationOverwrite | kFSFileOperationSkipSourcePermissionErrors | kFSFileOperationSkipPreflight;

UInt16 FinderFlags(const FSCatalogInfo& info)
{
    return UInt16((info.finderInfo[8] << 8) | info.finderInfo[9]);
}

void SetHasBundle(const FSRef& folder)
{
    FSCatalogInfo info;
    PPx::ThrowIfOSError(FSGetCatalogInfo(&folder, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr),
        "FSGetCatalogInfo failed");
    const UInt16 flags = FinderFlags(info) | kHasBundle;
    info.finderInfo[8] = UInt8(flags >> 8);
    info.finderInfo[9] = UInt8(flags);
    PPx::ThrowIfOSError(FSSetCatalogInfo(&folder, kFSCatInfoFinderInfo, &info), "FSSetCatalogInfo failed");
}

// What a failed copy left behind goes, so that the set is missing rather than half there.
void RemovePartialCopy(const FSRef& target, const PPx::CFString& name)
{
    std::error_code error;
    std::filesystem::remove_all(std::filesystem::path(standin::files::PathOf(target)) / name.GetUTF8(), error);
}

}

void MenuSetExporter::PerformAction(PPx::FSObject& target)
{
    FSRef made {};
    try {
        PPx::Folder::CreateOnDisk(target, true);
        target.Update();
        made = target.UseRef();
        SetHasBundle(made);
    } catch (const std::exception& error) {
        // The error goes on to the dialog, which shows nothing: the line is all the user gets.
        std::fprintf(stderr, "%s: the menu sets were not exported to %s: %s\n", kOurProductName,
            target.GetPOSIXPath().c_str(), error.what());
        throw;
    }
    const FSRef settings = orbimenu::UserPrefsFolder().UseRef();
    FSIterateContainer(&settings, 1, kFSCatInfoNodeFlags | kFSCatInfoFinderInfo, false, true, CopyFilesFilter, &made);
}

Boolean MenuSetExporter::CopyFilesFilter(Boolean, ItemCount, const FSCatalogInfo* catalogInfo, const FSRef* ref,
    const FSSpec*, const HFSUniStr255* name, void* target)
{
    if (!catalogInfo || !ref || !name || !target)
        return false;
    // A link is no folder here: it is never followed out of the settings folder.
    if (!(catalogInfo->nodeFlags & kFSNodeIsDirectoryMask) || (FinderFlags(*catalogInfo) & kIsInvisible))
        return false;
    if (name->length == 0 || name->unicode[0] == u'~')
        return false;
    const PPx::CFString setName(name->unicode, name->length);
    const PPx::FSObject workingCopy(*ref, orbimenu::CFText(orbimenu::kTempFolderName).UseRef());
    // A set deleted in the window has no working copy: it is not exported.
    if (!workingCopy.Exists())
        return false;
    const FSRef source = workingCopy.UseRef();
    const FSRef& destination = *static_cast<const FSRef*>(target);
    // The system copy is always there, so the older directory copy and rename is not needed.
    const OSStatus status = FSCopyObjectSync(&source, &destination, setName.UseRef(), nullptr, kCopyOptions);
    if (status != noErr) {
        RemovePartialCopy(destination, setName);
        std::fprintf(stderr, "%s: the menu set \"%s\" was not exported (error %ld)\n", kOurProductName,
            setName.GetUTF8().c_str(), static_cast<long>(status));
    }
    return false;
}
