#pragma once
// File helpers of the import: what may be taken from an offered folder, and reading hot-key tables.

#include "databrowser/DBxOwned.h"
#include "menus/seams/FileObjects.h"

#include <standin/ppx.h>

#include <memory>

namespace HotKeys {
class c_HotKeys;
}

namespace orbimenu {

// A plain file itself, not a link to one: only such files are read or copied from an offer.
bool IsOfferedFile(const PPx::FSObject& file);
// The table of a hot-key file; empty when the file is missing, no plain file or unreadable.
// `whole` (when given) tells whether a table was read completely from an existing file.
std::unique_ptr<HotKeys::c_HotKeys> LoadHotKeys(const PPx::FSObject& file, bool* whole = nullptr);
// The icon of a set row.
DBx::Owned<IconRef> CopyIconForSet(const PPx::CFString& setName);

}
