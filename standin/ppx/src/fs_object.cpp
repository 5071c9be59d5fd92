/*
 * Implements FSObject on std::filesystem: each object keeps a lexically normalized POSIX path and
 * a validity flag that holds when the item exists or its parent is a directory. The FSRef and URL
 * constructors turn their input into a path and delegate to the string constructor. The flag is
 * set at construction and by Update only, so after the disk changes Update must run, as
 * Folder::CreateOnDisk does after creating a folder.
 */
#include <standin/ppx/fs_object.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace PPx {

namespace {

// symlink_status counts a dangling symlink as existing; an error counts as absence.
bool ExistsAt(const std::string& path)
{
    std::error_code error;
    return !path.empty() && fs::exists(fs::symlink_status(path, error));
}

bool IsValidPath(const std::string& path)
{
    if (ExistsAt(path))
        return true;
    fs::path p(path);
    std::error_code error;
    // A single relative component such as "a" has no parent path, so it is valid only if it
    // exists.
    return p.has_parent_path() && fs::is_directory(p.parent_path(), error);
}

std::string Joined(const std::string& folder, CFStringRef name)
{
    std::string leaf = standin::cf::ToUtf8(name);
    // Anything but one plain component yields an empty path, which the callers treat as invalid.
    if (leaf.empty() || leaf == "." || leaf == ".." || leaf.find('/') != std::string::npos)
        return {};
    // Avoids a double slash at the root: "/" and "x" give "/x".
    return folder == "/" ? "/" + leaf : folder + "/" + leaf;
}

}

FSObject::FSObject(const FSRef& ref) : FSObject(standin::files::PathOf(ref)) { }

FSObject::FSObject(const FSRef& parent, CFStringRef name) : FSObject(Joined(standin::files::PathOf(parent), name)) { }

FSObject::FSObject(const FSObject& parent, CFStringRef name)
{
    // The parent's path is normal already and the name is one component: only validity is left.
    if (!parent.m_valid)
        return;
    m_path = Joined(parent.m_path, name);
    if (m_path.empty())
        return;
    std::error_code error;
    m_valid = fs::is_directory(parent.m_path, error) || ExistsAt(m_path);
}

FSObject::FSObject(CFURLRef url) : FSObject(standin::cf::PosixPath(url)) { }

FSObject::FSObject(const std::string& posixPath)
{
    if (posixPath.empty())
        return;
    std::string normal = fs::path(posixPath).lexically_normal().string();
    // lexically_normal turns "/a/./b/../c/" into "/a/c/"; this loop strips the trailing slash to
    // "/a/c", while "/" keeps its one slash.
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    m_path = normal;
    m_valid = IsValidPath(m_path);
}

bool FSObject::Exists() const
{
    return m_valid && ExistsAt(m_path);
}

bool FSObject::IsFolder() const
{
    std::error_code error;
    return m_valid && fs::is_directory(m_path, error);
}

void FSObject::Invalidate()
{
    m_valid = false;
    m_path.clear();
}

void FSObject::Update()
{
    if (!m_path.empty())
        m_valid = IsValidPath(m_path);
}

FSRef FSObject::UseRef() const
{
    FSRef ref;
    if (!m_valid)
        throw OSError(fnfErr, "FSObject is invalid");
    ThrowIfOSError(standin::files::MakeRef(m_path, ref), "FSPathMakeRef failed");
    return ref;
}

FSObject FSObject::GetParent() const
{
    if (!m_valid || m_path == "/")
        return FSObject();
    return FSObject(fs::path(m_path).parent_path().string());
}

CFString FSObject::GetName() const
{
    if (!m_valid)
        ThrowNilCFReference();
    return CFString(fs::path(m_path).filename().string());
}

CFString FSObject::GetPath() const
{
    if (!m_valid)
        ThrowNilCFReference();
    return CFString(m_path);
}

CFURL FSObject::GetURL() const
{
    if (!m_valid)
        ThrowNilCFReference();
    return CFURL(standin::cf::CreateFileURL(m_path, IsFolder()), retain_No);
}

bool FSObject::operator==(const FSObject& other) const
{
    // All invalid objects are equal to each other; valid ones compare normalized path strings, so
    // symlinks are not resolved.
    if (!m_valid || !other.m_valid)
        return m_valid == other.m_valid;
    return m_path == other.m_path;
}

void Folder::CreateOnDisk(FSObject& folder, bool replace)
{
    if (!folder.IsValid())
        throw OSError(fnfErr, "FSCreateDirectoryUnicode failed");
    // With replace, remove_all deletes the existing item recursively, whether file or folder,
    // before the new folder is created.
    if (folder.Exists()) {
        if (!replace)
            ThrowLogicError("Folder exists and inReplace is false");
        std::error_code error;
        fs::remove_all(folder.GetPOSIXPath(), error);
        if (error)
            throw OSError(ioErr, "FSDeleteObject failed");
    }
    // The parent must exist or UseRef throws; the name is passed to FSCreateDirectoryUnicode as
    // UTF-16 units.
    FSRef parent = folder.GetParent().UseRef();
    CFString name = folder.GetName();
    std::u16string chars = standin::cf::Characters(name.UseRef());
    ThrowIfOSError(FSCreateDirectoryUnicode(&parent, chars.size(), reinterpret_cast<const UniChar*>(chars.data()),
                       kFSCatInfoNone, nullptr, nullptr, nullptr, nullptr),
        "FSCreateDirectoryUnicode failed");
    folder.Update();
}

}
