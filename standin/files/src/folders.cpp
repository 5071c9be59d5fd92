// Folders by domain, creation, deletion, renaming and copying.

#include <standin/cf/string.h>
#include <standin/core/write_failure.h>
#include <standin/files.h>

#include <cerrno>
#include <fcntl.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// An unset variable comes back empty, which FolderPath and HostPath treat as not configured.
std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Gives a type's folder under a Library folder: empty for the Library folder itself, and "?" for a
// type with no place there, which callers turn into an empty path.
std::string LibrarySubfolder(OSType type)
{
    switch (type) {
    case kPreferencesFolderType:
        return "Preferences";
    case kPreferencePanesFolderType:
        return "PreferencePanes";
    case kLogsFolderType:
        return "Logs";
    case kApplicationSupportFolderType:
        return "Application Support";
    case kDomainLibraryFolderType:
        return "";
    default:
        return "?";
    }
}

// The length counts UTF-16 units, not bytes; the text reaches UTF-8 through a CF string released
// here.
std::string NameFromUnicode(UniCharCount length, const UniChar* name)
{
    std::u16string text(reinterpret_cast<const char16_t*>(name), size_t(length));
    CFStringRef s = standin::cf::CreateString(text);
    std::string utf8 = standin::cf::ToUtf8(s);
    CFRelease(s);
    return utf8;
}

// Rejecting empty names, dot entries and slashes keeps the joined path a direct child of the
// parent folder.
bool ValidLeaf(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// Any errno not listed becomes ioErr.
OSErr FromErrno(int error)
{
    switch (error) {
    case ENOENT:
        return fnfErr;
    case EEXIST:
        return dupFNErr;
    case ENOTEMPTY:
        return fBsyErr;
    case EACCES:
    case EPERM:
    case EROFS:
        return permErr;
    case ENAMETOOLONG:
        return bdNamErr;
    case ENOTDIR:
        return dirNFErr;
    default:
        return ioErr;
    }
}

}

namespace standin::files {

// Builds the path from HOME for the user domain and from the root variable for local, system and
// network domains, and returns empty when the needed variable is unset or the domain or type is
// unknown. With HOME=/home/a, kPreferencesFolderType gives /home/a/Library/Preferences; with root
// /r it gives /r/System/Library/Preferences for the system domain and /r/Library/Preferences for
// the local one.
std::string FolderPath(SInt16 domain, OSType type)
{
    std::string home = Env("HOME");
    std::string root = Env("TRELVO_STANDIN_ROOT");
    // The disk's own Applications folder is the root's, where tests put application bundles.
    if (domain == kOnAppropriateDisk && type == kApplicationsFolderType && !root.empty())
        return root + "/Applications";
    // Apart from the case above, both disk selectors resolve to the user's folders.
    if (domain == kOnSystemDisk || domain == kOnAppropriateDisk)
        domain = kUserDomain;
    if (domain == kUserDomain) {
        if (home.empty())
            return {};
        switch (type) {
        case kApplicationsFolderType:
            return home + "/Applications";
        case kTrashFolderType:
            return home + "/.Trash";
        case kDesktopFolderType:
            return home + "/Desktop";
        case kDocumentsFolderType:
            return home + "/Documents";
        case kTemporaryFolderType:
            return home + "/Library/Caches/TemporaryItems";
        default:
            break;
        }
        std::string sub = LibrarySubfolder(type);
        if (sub == "?")
            return {};
        return home + "/Library" + (sub.empty() ? "" : "/" + sub);
    }
    if (domain == kLocalDomain || domain == kSystemDomain || domain == kNetworkDomain) {
        if (root.empty())
            return {};
        std::string base = root + (domain == kSystemDomain ? "/System" : domain == kNetworkDomain ? "/Network" : "");
        // The system's applications are the disk's own, where tests put application bundles.
        if (type == kApplicationsFolderType)
            return (domain == kSystemDomain ? root : base) + "/Applications";
        // Every root-based domain shares one temporary folder.
        if (type == kTemporaryFolderType)
            return root + "/tmp";
        std::string sub = LibrarySubfolder(type);
        if (sub == "?")
            return {};
        return base + "/Library" + (sub.empty() ? "" : "/" + sub);
    }
    return {};
}

std::string HostPath(const std::string& path)
{
    std::string root = Env("TRELVO_STANDIN_ROOT");
    auto under = [&path](const char* top) {
        const std::string prefix(top);
        // Matching the prefix plus a slash keeps /Libraryx from counting as under /Library.
        return path == prefix || path.rfind(prefix + "/", 0) == 0;
    };
    if (root.empty() || !(under("/Library") || under("/System")))
        return path;
    // With root /r, /Library/Fonts becomes /r/Library/Fonts.
    return root + path;
}

}

OSErr FSFindFolder(SInt16 vRefNum, OSType folderType, Boolean createFolder, FSRef* foundRef)
{
    if (!foundRef)
        return paramErr;
    std::string path = standin::files::FolderPath(vRefNum, folderType);
    if (path.empty())
        return fnfErr;
    std::error_code error;
    // A missing path and a path that is not a folder both fail unless creation is asked for;
    // create_directories also makes missing parents, and fails when a file sits where the folder
    // should be.
    if (!fs::is_directory(path, error)) {
        if (!createFolder)
            return fnfErr;
        fs::create_directories(path, error);
        if (error)
            return FromErrno(error.value());
    }
    return standin::files::MakeRef(path, *foundRef);
}

OSErr FSCreateDirectoryUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
    FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo, FSRef* newRef, FSSpec* newSpec, UInt32* newDirID)
{
    if (!parentRef || !name)
        return paramErr;
    std::string leaf = NameFromUnicode(nameLength, name);
    if (!ValidLeaf(leaf))
        return bdNamErr;
    std::string path = standin::files::PathOf(*parentRef) + "/" + leaf;
    // An existing entry fails with EEXIST, which maps to dupFNErr.
    if (mkdir(path.c_str(), 0755) != 0)
        return FromErrno(errno);
    FSRef made;
    OSErr err = standin::files::MakeRef(path, made);
    if (err)
        return err;
    // Only Finder info is applied from catalogInfo, and its result does not change the returned
    // status.
    if (catalogInfo && (whichInfo & kFSCatInfoFinderInfo))
        FSSetCatalogInfo(&made, kFSCatInfoFinderInfo, catalogInfo);
    if (newRef)
        *newRef = made;
    if (newSpec)
        FSGetCatalogInfo(&made, kFSCatInfoNone, nullptr, nullptr, newSpec, nullptr);
    if (newDirID)
        *newDirID = UInt32(standin::files::FolderID(path));
    return noErr;
}

OSErr FSCreateFileUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
    FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo, FSRef* newRef, FSSpec* newSpec)
{
    if (!parentRef || !name)
        return paramErr;
    std::string leaf = NameFromUnicode(nameLength, name);
    if (!ValidLeaf(leaf))
        return bdNamErr;
    std::string path = standin::files::PathOf(*parentRef) + "/" + leaf;
    // O_EXCL makes an existing file fail with dupFNErr instead of being truncated; the descriptor
    // is closed at once, leaving an empty file.
    int fd = open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0)
        return FromErrno(errno);
    close(fd);
    FSRef made;
    OSErr err = standin::files::MakeRef(path, made);
    if (err)
        return err;
    if (catalogInfo && (whichInfo & kFSCatInfoFinderInfo))
        FSSetCatalogInfo(&made, kFSCatInfoFinderInfo, catalogInfo);
    if (newRef)
        *newRef = made;
    if (newSpec)
        FSGetCatalogInfo(&made, kFSCatInfoNone, nullptr, nullptr, newSpec, nullptr);
    return noErr;
}

OSErr FSDeleteObject(const FSRef* ref)
{
    if (!ref)
        return paramErr;
    std::string path = standin::files::PathOf(*ref);
    struct stat st;
    // lstat rather than stat, so a symbolic link is deleted itself instead of its target.
    if (path.empty() || lstat(path.c_str(), &st) != 0)
        return fnfErr;
    // rmdir on a folder with contents fails with ENOTEMPTY, reported as fBsyErr.
    int result = S_ISDIR(st.st_mode) ? rmdir(path.c_str()) : unlink(path.c_str());
    return result == 0 ? OSErr(noErr) : FromErrno(errno);
}

OSErr FSRenameUnicode(const FSRef* ref, UniCharCount nameLength, const UniChar* name, UInt32, FSRef* newRef)
{
    if (!ref || !name)
        return paramErr;
    std::string leaf = NameFromUnicode(nameLength, name);
    if (!ValidLeaf(leaf))
        return bdNamErr;
    fs::path from(standin::files::PathOf(*ref));
    fs::path to = from.parent_path() / leaf;
    std::error_code error;
    // rename would silently replace an existing entry, hence this check; symlink_status counts a
    // dangling link as existing, and renaming to the current name passes through.
    if (fs::exists(fs::symlink_status(to, error)) && to != from)
        return dupFNErr;
    if (rename(from.c_str(), to.c_str()) != 0)
        return FromErrno(errno);
    if (newRef)
        return standin::files::MakeRef(to.string(), *newRef);
    return noErr;
}

OSStatus FSCopyObjectSync(const FSRef* source, const FSRef* destDir, CFStringRef destName, FSRef* target,
    OptionBits options)
{
    if (!source || !destDir)
        return paramErr;
    fs::path from(standin::files::PathOf(*source));
    std::string leaf = destName ? standin::cf::ToUtf8(destName) : from.filename().string();
    if (!ValidLeaf(leaf))
        return bdNamErr;
    fs::path to = fs::path(standin::files::PathOf(*destDir)) / leaf;
    std::error_code error;
    // An existing target, even a dangling link, fails without the overwrite option; with it, the
    // whole target is removed first so a folder copy does not merge into old contents.
    if (fs::exists(fs::symlink_status(to, error))) {
        if (!(options & kFSFileOperationOverwrite))
            return dupFNErr;
        fs::remove_all(to, error);
        if (error)
            return FromErrno(error.value());
    }
    // An injected write failure for this path is taken after any old target has been removed and
    // before copying.
    if (standin::TakeWriteFailure(to.string()))
        return ioErr;
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    if (error)
        return FromErrno(error.value());
    if (target)
        return standin::files::MakeRef(to.string(), *target);
    return noErr;
}
