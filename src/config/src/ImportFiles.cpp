#include "ImportFiles.h"

#include "generated/HotKeys.h"
#include "menus/XMLLoadSave.h"

#include <standin/core/read_file.h>

#include <sys/stat.h>

namespace orbimenu {

bool IsOfferedFile(const PPx::FSObject& file)
{
    struct stat info {};
    return file.IsValid() && ::lstat(file.GetPOSIXPath().c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::unique_ptr<HotKeys::c_HotKeys> LoadHotKeys(const PPx::FSObject& file, bool* whole)
{
    if (whole)
        *whole = false;
    std::unique_ptr<HotKeys::c_HotKeys> table;
    if (IsOfferedFile(file)) {
        bool complete = false;
        table.reset(qvx::LoadXML<HotKeys::c_HotKeys>(file.GetPOSIXPath(), standin::kMostHotKeysBytes, complete));
        if (whole)
            *whole = table && complete;
    }
    if (!table)
        table = std::make_unique<HotKeys::c_HotKeys>();
    return table;
}

DBx::Owned<IconRef> CopyIconForSet(const PPx::CFString&)
{
    IconRef icon = nullptr;
    if (GetIconRef(kOnSystemDisk, kSystemIconsCreator, kGenericFolderIcon, &icon) != noErr)
        return DBx::Owned<IconRef>();
    return DBx::Owned<IconRef>(icon);
}

}
