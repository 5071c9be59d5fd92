#pragma once
// A file or folder named by its location: valid whether or not the item exists, or invalid
// (empty, or invalidated after a delete). Stands where the platform's file-system object goes
// until the model's callers hand those around.

#include <filesystem>
#include <string>

namespace orbimenu {

class FileRef {
public:
    FileRef() = default;
    explicit FileRef(std::filesystem::path path) : mPath(std::move(path)) {}
    // `name` must be one path component; callers check names that come from files.
    FileRef(const FileRef& folder, const std::wstring& name);

    bool IsValid() const { return !mPath.empty(); }
    bool Exists() const;
    bool IsFolder() const;
    bool IsPlainFile() const;
    std::wstring Name() const;
    FileRef Parent() const;
    FileRef Child(const std::wstring& name) const { return FileRef(*this, name); }
    const std::filesystem::path& Path() const { return mPath; }
    std::string PathText() const { return mPath.string(); }
    void Invalidate() { mPath.clear(); }

    bool operator==(const FileRef& other) const;

private:
    std::filesystem::path mPath;
};

// File names in the model are wide strings; on disk they are UTF-8.
std::string ToUtf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& text);

// True for a name that can stand as one entry of a folder: not empty, not "." or "..",
// without "/" and without NUL. Names read from files must pass this before they touch disk.
bool IsSingleComponentName(const std::wstring& name);

}
