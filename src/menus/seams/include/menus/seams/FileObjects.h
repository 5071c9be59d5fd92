#pragma once
// What the model asks of file-system objects beyond the framework's own operations.

#include "standin/ppx.h"

#include <functional>
#include <string>
#include <vector>

namespace orbimenu {

// An item of a folder, existing or not; invalid when the folder is, or when the name is not one
// path component.
PPx::FSObject Child(const PPx::FSObject& folder, const std::wstring& name);
PPx::FSObject Child(const PPx::FSObject& folder, const PPx::CFString& name);
// The item's name; empty for an invalid object.
std::wstring NameOf(const PPx::FSObject& object);
bool IsPlainFile(const PPx::FSObject& object);
// Whether the folder holds an item whose name equals `name` without regard to case, as on the
// original file system, or holds the name for a file kept elsewhere (NameHeld); an item
// designating `except` does not count.
bool NameTakenIgnoringCase(const PPx::FSObject& folder, const std::wstring& name,
    const PPx::FSObject& except = PPx::FSObject());

// Names a folder holds for files that are not in it: the configuration window's working copy holds
// those of its set's files left in place for their size, which a save never replaces. The source
// takes the folder's path; a folder holds no name until a source is installed.
using HeldNamesSource = std::function<std::vector<std::string>(const std::string& folder)>;
void SetHeldNamesSource(HeldNamesSource source);
std::vector<std::wstring> HeldNames(const PPx::FSObject& folder);
// Whether the folder holds `name` so, compared without regard to case as the folder's items are.
bool NameHeld(const PPx::FSObject& folder, const std::wstring& name);
// Whether a file of that name can be saved in the folder: saving writes it through a longer name
// beside it, which the file system must take too. Names count in bytes, as they are written.
bool NameFits(const PPx::FSObject& folder, const PPx::CFString& name);
// The name, cut at a character's end as far as needed for it and `besides` more bytes of a name to
// fit so.
std::wstring CutToFit(const PPx::FSObject& folder, const std::wstring& name, std::size_t besides);
// Removes one file; nothing when it is missing. Throws the OS error when removing fails.
void DeleteFile(const PPx::FSObject& object);

}
