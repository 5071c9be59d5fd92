#pragma once
// What the model asks of file-system objects beyond the framework's own operations.

#include "standin/ppx.h"

#include <string>

namespace orbimenu {

// An item of a folder, existing or not; invalid when the folder is, or when the name is not one
// path component.
PPx::FSObject Child(const PPx::FSObject& folder, const std::wstring& name);
PPx::FSObject Child(const PPx::FSObject& folder, const PPx::CFString& name);
// The item's name; empty for an invalid object.
std::wstring NameOf(const PPx::FSObject& object);
bool IsPlainFile(const PPx::FSObject& object);
// Whether the folder holds an item whose name equals `name` without regard to case, as on the
// original file system; an item designating `except` does not count.
bool NameTakenIgnoringCase(const PPx::FSObject& folder, const std::wstring& name,
    const PPx::FSObject& except = PPx::FSObject());
// Removes one file; nothing when it is missing. Throws the OS error when removing fails.
void DeleteFile(const PPx::FSObject& object);

}
