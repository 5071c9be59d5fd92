// References, specs and catalog information.

#include <standin/cf/string.h>
#include <standin/files.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kFinderInfoAttribute = "user.trelvo.finderinfo";
constexpr SInt16 kVolume = -100;

struct FolderIDs {
    std::mutex mutex;
    std::map<std::string, SInt32> ids;
    std::map<SInt32, std::string> paths;
    SInt32 next = 100;
};

FolderIDs& Folders()
{
    static auto* folders = new FolderIDs;
    return *folders;
}

std::string NameFromUnicode(UniCharCount length, const UniChar* name)
{
    std::u16string text(reinterpret_cast<const char16_t*>(name), size_t(length));
    CFStringRef s = standin::cf::CreateString(text);
    std::string utf8 = standin::cf::ToUtf8(s);
    CFRelease(s);
    return utf8;
}

void PutBigEndian32(UInt8* at, UInt32 value)
{
    at[0] = UInt8(value >> 24);
    at[1] = UInt8(value >> 16);
    at[2] = UInt8(value >> 8);
    at[3] = UInt8(value);
}

// Finder information when none was stored: dot files are invisible, "*.app" folders are packages.
void DefaultFinderInfo(const std::string& path, bool is_directory, UInt8 out[16])
{
    std::memset(out, 0, 16);
    std::string name = fs::path(path).filename().string();
    UInt16 flags = 0;
    if (!name.empty() && name[0] == '.')
        flags |= kIsInvisible;
    if (is_directory && fs::path(path).extension() == ".app")
        flags |= kHasBundle;
    if (is_directory) {
        out[8] = UInt8(flags >> 8);
        out[9] = UInt8(flags);
    } else {
        out[8] = UInt8(flags >> 8);
        out[9] = UInt8(flags);
        if (fs::path(path).extension() == ".app") {
            PutBigEndian32(out, 'APPL');
            PutBigEndian32(out + 4, 0x3F3F3F3F); // '????'
        }
    }
}

}

namespace standin::files {

std::string PathOf(const FSRef& ref)
{
    return std::string(ref.path, strnlen(ref.path, sizeof ref.path));
}

OSErr MakeRef(const std::string& path, FSRef& ref)
{
    struct stat st;
    if (path.empty() || path.size() >= sizeof ref.path)
        return bdNamErr;
    if (lstat(path.c_str(), &st) != 0)
        return fnfErr;
    std::memset(&ref, 0, sizeof ref);
    ref.device = st.st_dev;
    ref.inode = st.st_ino;
    std::string normal = fs::path(path).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    std::memcpy(ref.path, normal.c_str(), normal.size());
    return noErr;
}

SInt32 FolderID(const std::string& folder)
{
    auto& folders = Folders();
    std::lock_guard lock(folders.mutex);
    auto it = folders.ids.find(folder);
    if (it != folders.ids.end())
        return it->second;
    SInt32 id = folders.next++;
    folders.ids[folder] = id;
    folders.paths[id] = folder;
    return id;
}

std::string FolderForID(SInt32 id)
{
    auto& folders = Folders();
    std::lock_guard lock(folders.mutex);
    auto it = folders.paths.find(id);
    return it == folders.paths.end() ? std::string() : it->second;
}

}

using standin::files::MakeRef;
using standin::files::HostPath;
using standin::files::PathOf;

OSErr FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory)
{
    if (!path || !ref)
        return paramErr;
    std::string p = HostPath(reinterpret_cast<const char*>(path));
    FSRef made;
    OSErr err = MakeRef(p, made);
    if (err)
        return err;
    *ref = made;
    if (isDirectory) {
        std::error_code error;
        *isDirectory = fs::is_directory(p, error);
    }
    return noErr;
}

OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize)
{
    if (!ref || !path)
        return paramErr;
    std::string p = PathOf(*ref);
    if (p.empty())
        return errFSBadFSRef;
    if (p.size() + 1 > maxPathSize)
        return bdNamErr;
    std::memcpy(path, p.c_str(), p.size() + 1);
    return noErr;
}

OSErr FSCompareFSRefs(const FSRef* a, const FSRef* b)
{
    if (!a || !b)
        return paramErr;
    return a->device == b->device && a->inode == b->inode ? OSErr(noErr) : errFSRefsDifferent;
}

OSErr FSMakeFSRefUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name, UInt32, FSRef* newRef)
{
    if (!parentRef || !name || !newRef)
        return paramErr;
    std::string leaf = NameFromUnicode(nameLength, name);
    if (leaf.empty() || leaf.find('/') != std::string::npos)
        return bdNamErr;
    return MakeRef(PathOf(*parentRef) + "/" + leaf, *newRef);
}

OSErr FSMakeFSSpec(SInt16, SInt32 dirID, ConstStr255Param fileName, FSSpec* spec)
{
    if (!fileName || !spec)
        return paramErr;
    std::string folder = standin::files::FolderForID(dirID);
    std::string name(reinterpret_cast<const char*>(fileName + 1), fileName[0]);
    if (folder.empty())
        return dirNFErr;
    if (name.size() > 63 || name.find('/') != std::string::npos)
        return bdNamErr;
    spec->vRefNum = kVolume;
    spec->parID = dirID;
    spec->name[0] = UInt8(name.size());
    std::memcpy(spec->name + 1, name.data(), name.size());
    std::error_code error;
    return fs::exists(folder + "/" + name, error) ? noErr : fnfErr;
}

OSErr FSpMakeFSRef(const FSSpec* spec, FSRef* ref)
{
    if (!spec || !ref)
        return paramErr;
    std::string folder = standin::files::FolderForID(spec->parID);
    if (folder.empty())
        return dirNFErr;
    std::string name(reinterpret_cast<const char*>(spec->name + 1), spec->name[0]);
    return MakeRef(name.empty() ? folder : folder + "/" + name, *ref);
}

OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfo,
    HFSUniStr255* outName, FSSpec* fsSpec, FSRef* parentRef)
{
    if (!ref)
        return paramErr;
    std::string path = PathOf(*ref);
    struct stat st;
    if (path.empty() || lstat(path.c_str(), &st) != 0)
        return fnfErr;
    const bool is_directory = S_ISDIR(st.st_mode);
    fs::path p(path);
    std::string parent = p.has_parent_path() ? p.parent_path().string() : "/";
    if (catalogInfo) {
        std::memset(catalogInfo, 0, sizeof *catalogInfo);
        catalogInfo->volume = kVolume;
        catalogInfo->nodeFlags = UInt16((is_directory ? kFSNodeIsDirectoryMask : 0)
            | ((st.st_mode & 0222) == 0 ? kFSNodeLockedMask : 0));
        catalogInfo->parentDirID = UInt32(standin::files::FolderID(parent));
        catalogInfo->nodeID = UInt32(st.st_ino);
        catalogInfo->dataLogicalSize = is_directory ? 0 : UInt64(st.st_size);
        catalogInfo->dataPhysicalSize = UInt64(st.st_blocks) * 512;
        if (whichInfo & kFSCatInfoFinderInfo) {
            UInt8 stored[16];
            if (lgetxattr(path.c_str(), kFinderInfoAttribute, stored, sizeof stored) == sizeof stored)
                std::memcpy(catalogInfo->finderInfo, stored, 16);
            else
                DefaultFinderInfo(path, is_directory, catalogInfo->finderInfo);
        }
    }
    if (outName) {
        CFStringRef name = standin::cf::CreateStringUtf8(p.filename().string());
        CFIndex length = std::min<CFIndex>(CFStringGetLength(name), 255);
        CFStringGetCharacters(name, CFRangeMake(0, length), outName->unicode);
        outName->length = UInt16(length);
        CFRelease(name);
    }
    if (fsSpec) {
        std::string name = p.filename().string();
        fsSpec->vRefNum = kVolume;
        fsSpec->parID = standin::files::FolderID(parent);
        fsSpec->name[0] = UInt8(std::min<size_t>(name.size(), 63));
        std::memcpy(fsSpec->name + 1, name.data(), fsSpec->name[0]);
    }
    if (parentRef && MakeRef(parent, *parentRef) != noErr)
        return fnfErr;
    return noErr;
}

OSErr FSSetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo)
{
    if (!ref || !catalogInfo)
        return paramErr;
    std::string path = PathOf(*ref);
    struct stat st;
    if (path.empty() || lstat(path.c_str(), &st) != 0)
        return fnfErr;
    if (whichInfo & kFSCatInfoFinderInfo) {
        if (lsetxattr(path.c_str(), kFinderInfoAttribute, catalogInfo->finderInfo, 16, 0) != 0)
            return errno == EACCES || errno == EPERM ? permErr : OSErr(ioErr);
    }
    return noErr;
}

Boolean CFURLGetFSRef(CFURLRef url, FSRef* fsRef)
{
    std::string path = HostPath(standin::cf::PosixPath(url));
    FSRef made;
    if (path.empty() || !fsRef || MakeRef(path, made) != noErr)
        return false;
    *fsRef = made;
    return true;
}

CFURLRef CFURLCreateFromFSRef(CFAllocatorRef, const FSRef* fsRef)
{
    if (!fsRef)
        return nullptr;
    std::string path = PathOf(*fsRef);
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0)
        return nullptr;
    return standin::cf::CreateFileURL(path, S_ISDIR(st.st_mode));
}
