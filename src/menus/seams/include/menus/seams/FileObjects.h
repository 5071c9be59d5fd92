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
// Removes one file; nothing when it is missing. Throws the OS error when removing fails.
void DeleteFile(const PPx::FSObject& object);

}
