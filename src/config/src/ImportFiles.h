#pragma once
// File helpers of the import: what may be taken from an offered folder, reading it, and the lines
// the import writes when something is not taken.

#include "menus/seams/FileObjects.h"

#include <standin/core/read_file_no_follow.h>
#include <standin/ppx.h>

#include <memory>
#include <optional>
#include <string>

namespace HotKeys {
class c_HotKeys;
}
namespace MenuXML {
class c_Menu;
class c_MenuItemType;
}

namespace orbimenu {

// Whether a folder entry is offered as a menu: a plain file itself (not a link to one) within the
// menu reading limit, with a UTF-8 name. A plain file left out says why in a line.
bool OfferAsMenu(const PPx::FSObject& file);
// An offered file's content, read through one descriptor: opened without following a link or
// waiting on a pipe, taken only when that descriptor is a regular file of at most `mostBytes`.
// The folder's owner may swap what is there at any time, so nothing is looked up by name twice.
standin::FileRead ReadOfferedFile(const PPx::FSObject& file, std::size_t mostBytes = standin::kMostMenuBytes);
// The menu in `bytes`; null when they are not one. `whole` tells whether all of it was read.
std::unique_ptr<MenuXML::c_Menu> ParseMenu(const std::string& bytes, bool* whole = nullptr);
// The hot-key table in `bytes`; null when they are not one. `whole` tells whether all of it was read.
std::unique_ptr<HotKeys::c_HotKeys> ParseHotKeys(const std::string& bytes, bool* whole = nullptr);
// The table of a hot-key file; empty when the file is missing, no plain file or unreadable.
// `whole` (when given) tells whether the table is all the file holds: a missing file's empty table
// is, one not read or read only in part is not.
std::unique_ptr<HotKeys::c_HotKeys> LoadHotKeys(const PPx::FSObject& file, bool* whole = nullptr);
// An offered file's content, read once; nothing (with a line unless it is simply missing) when it
// is no plain file within the menu reading limit.
std::optional<std::string> ReadSource(const PPx::FSObject& source);
// Puts a complete new file in place; a failure is said and the import goes on with the next file.
bool WriteTarget(const PPx::FSObject& target, const std::string& bytes);
// An item's submenu reference that can name a menu file of the same folder; any other (a path, a
// recent-items list, a bookkeeping file, which never comes from an offer) is left alone.
bool NamesSubmenuFile(const MenuXML::c_MenuItemType& item);
// One diagnostic line of the import on standard error, as every diagnostic of the window.
void SayImport(const std::string& line);

}
