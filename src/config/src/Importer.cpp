#include "config/Importer.h"

#include "CFStringUtils.h"
#include "config/AssignShortcut.h"
#include "config/ImportManager.h"
#include "menus/orbimenuMenuSet.h"

#include <standin/files/more_files.h>

#include <filesystem>
#include <memory>

namespace {

constexpr OSType kPackageType = 0x3F3F3F3F; // '????'

struct Offer {
    ImportManager* manager;
    const orbimenuMenuSet::AliasesByApp* aliases;
};

// The extension of an item's name, without the dot; empty for none.
std::string ExtensionOf(const AEDesc* item)
{
    FSRef ref {};
    if (!item || item->descriptorType != typeFSRef || AEGetDescDataSize(item) != Size(sizeof ref)
        || AEGetDescData(item, &ref, sizeof ref) != noErr)
        return {};
    const std::string extension = std::filesystem::path(standin::files::PathOf(ref)).extension().string();
    return extension.empty() ? extension : extension.substr(1);
}

}

Importer::Importer(const PPx::CFString& extension, WindowRef parent) : mExtension(extension), mParent(parent) { }

void Importer::AskForMenuSets(WindowRef parent)
{
    const PPx::CFString message = orbimenu::CoreString(CFSTR("ImportPrompt"));
    const NavDialogCreationOptions options = orbimenu::SheetCreationOptions(parent, message.Get(),
        kNavNoTypePopup | kNavAllowPreviews | kNavSelectDefaultLocation | kNavSupportPackages, kNavAllowMultipleFiles);
    auto importer = std::make_unique<Importer>(orbimenu::CoreString(CFSTR("extension")), parent);
    PPx::NavServices::AskGetFile(options, nullptr, importer.get());
    importer.release(); // it deletes itself when the dialog ends
}

void Importer::DoNavUserAction(NavCBRecPtr params)
{
    if (params->userAction == kNavUserActionCancel) {
        if (mParent && IsValidWindowPtr(mParent))
            PPx::EventUtils::SendCommandID('rSet', GetWindowEventTarget(mParent));
        return;
    }
    StdNavGetFileResponder::DoNavUserAction(params);
}

bool Importer::DoNavObjectFilterCallback(AEDesc* item, const NavFileOrFolderInfo* info, short)
{
    if (!info || !info->isFolder)
        return false;
    const OSType type = info->fileAndFolder.fileInfo.finderInfo.fileType;
    const OSType creator = info->fileAndFolder.fileInfo.finderInfo.fileCreator;
    const std::string extension = ExtensionOf(item);
    if (type == 0 && creator == 0)
        return mExtension.IsValid() && extension == standin::cf::ToUtf8(mExtension.Get());
    if (type == kPackageType && creator == kPackageType)
        return extension != "app";
    return false;
}

void Importer::PerformAction(PPx::FSObject& folder)
{
    auto manager = std::make_unique<ImportManager>();
    const orbimenuMenuSet::AliasesByApp aliases = orbimenuMenuSet::AliasTable();
    Offer offer { manager.get(), &aliases };
    const FSRef ref = folder.UseRef();
    FSIterateContainer(&ref, 1, kFSCatInfoNodeFlags | kFSCatInfoFinderInfo, false, true, &Importer::LoadMenuSet, &offer);
    manager->Show(mParent);
    manager.release(); // the sheet owns itself now
}

Boolean Importer::LoadMenuSet(Boolean, ItemCount, const FSCatalogInfo* info, const FSRef* ref, const FSSpec*,
    const HFSUniStr255* name, void* data)
{
    auto* offer = static_cast<Offer*>(data);
    if (!info || !ref || !name)
        return false;
    const UInt16 finderFlags = UInt16(info->finderInfo[8] << 8 | info->finderInfo[9]);
    if (!(info->nodeFlags & kFSNodeIsDirectoryMask) || (finderFlags & kIsInvisible))
        return false;
    const PPx::CFString text(CFStringCreateWithCharacters(nullptr, name->unicode, name->length), PPx::retain_No);
    if (CFUtils::CFStringStartsWith(text.Get(), CFSTR("~"), 0x31, nullptr))
        return false;
    const auto alias = offer->aliases->find(text);
    offer->manager->AddToImportSet(ref, alias == offer->aliases->end() ? nullptr : alias->second.Get());
    return false;
}
