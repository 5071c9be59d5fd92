#pragma once
// File Manager: references to existing objects, folders by domain, catalog info (type, creator,
// Finder flags), forks, creation, deletion, renaming and copying, over POSIX and std::filesystem.
// User-domain folders lie under $HOME/Library; local and system domains under TRELVO_STANDIN_ROOT.

#include <standin/cf/url.h>
#include <standin/core.h>

#include <string>

inline constexpr OSErr eofErr = -39;
inline constexpr OSErr fBsyErr = -47;
inline constexpr OSErr dirNFErr = -120;
inline constexpr OSErr nsvErr = -35;
inline constexpr OSErr bdNamErr = -37;
inline constexpr OSErr permErr = -54;
inline constexpr OSErr wrPermErr = -61;
inline constexpr OSErr rfNumErr = -51;
inline constexpr OSErr notAFileErr = -1302;
inline constexpr OSErr errFSBadFSRef = -1401;
inline constexpr OSErr errFSRefsDifferent = -1420;

// A reference to an existing file or folder.
struct FSRef {
    UInt64 device;
    UInt64 inode;
    char path[4096];
};
using FSRefPtr = FSRef*;

// A parent folder and a name; the folder ID is a per-process handle for a folder path.
struct FSSpec {
    SInt16 vRefNum;
    SInt32 parID;
    Str63 name;
};

struct HFSUniStr255 {
    UInt16 length;
    UniChar unicode[255];
};

using FSVolumeRefNum = SInt16;
using FSCatalogInfoBitmap = UInt32;
enum : FSCatalogInfoBitmap {
    kFSCatInfoNone = 0,
    kFSCatInfoNodeFlags = 0x00000002,
    kFSCatInfoParentDirID = 0x00000008,
    kFSCatInfoNodeID = 0x00000010,
    kFSCatInfoFinderInfo = 0x00000800,
    kFSCatInfoDataSizes = 0x00004000,
    kFSCatInfoGettableInfo = 0x0003FFFF,
};

enum : UInt16 {
    kFSNodeLockedMask = 0x0001,
    kFSNodeIsDirectoryMask = 0x0010,
};

// Finder flags.
enum : UInt16 {
    kIsInvisible = 0x4000,
    kHasBundle = 0x2000,
    kIsAlias = 0x8000,
    kHasCustomIcon = 0x0400,
};

// The first 16 bytes of Finder information, as the platform lays them out for files.
struct FileInfo {
    OSType fileType;
    OSType fileCreator;
    UInt16 finderFlags;
    Point location;
    UInt16 reservedField;
};
// ... and for folders.
struct FolderInfo {
    Rect windowBounds;
    UInt16 finderFlags;
    Point location;
    UInt16 reservedField;
};

struct FSCatalogInfo {
    UInt16 nodeFlags;
    FSVolumeRefNum volume;
    UInt32 parentDirID;
    UInt32 nodeID;
    UInt8 finderInfo[16];
    UInt64 dataLogicalSize;
    UInt64 dataPhysicalSize;
};

// Folder domains and types.
enum : SInt16 {
    kOnSystemDisk = -32768,
    kOnAppropriateDisk = -32767,
    kSystemDomain = -32766,
    kLocalDomain = -32765,
    kNetworkDomain = -32764,
    kUserDomain = -32763,
};
enum : OSType {
    kPreferencesFolderType = 'pref',
    kPreferencePanesFolderType = 'ppan',
    kApplicationsFolderType = 'apps',
    kLogsFolderType = 'logs',
    kApplicationSupportFolderType = 'asup',
    kTrashFolderType = 'trsh',
    kDesktopFolderType = 'desk',
    kDocumentsFolderType = 'docs',
    kTemporaryFolderType = 'temp',
    kDomainLibraryFolderType = 'dlib',
};
enum : Boolean {
    kDontCreateFolder = 0,
    kCreateFolder = 1,
};

// Fork access.
enum : SInt8 {
    fsCurPerm = 0x00,
    fsRdPerm = 0x01,
    fsWrPerm = 0x02,
    fsRdWrPerm = 0x03,
};
enum : UInt16 {
    fsAtMark = 0,
    fsFromStart = 1,
    fsFromLEOF = 2,
    fsFromMark = 3,
};
using FSIORefNum = SInt16;

// Copy options.
using OptionBits = UInt32;
enum : OptionBits {
    kFSFileOperationDefaultOptions = 0,
    kFSFileOperationOverwrite = 0x01,
    kFSFileOperationSkipSourcePermissionErrors = 0x02,
    kFSFileOperationDoNotMoveAcrossVolumes = 0x04,
    kFSFileOperationSkipPreflight = 0x08,
};

OSErr FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory);
OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize);
OSErr FSCompareFSRefs(const FSRef* a, const FSRef* b);
OSErr FSMakeFSRefUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name, UInt32 textEncodingHint,
    FSRef* newRef);
OSErr FSMakeFSSpec(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, FSSpec* spec);
OSErr FSpMakeFSRef(const FSSpec* spec, FSRef* ref);
OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfo,
    HFSUniStr255* outName, FSSpec* fsSpec, FSRef* parentRef);
OSErr FSSetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo);

OSErr FSFindFolder(SInt16 vRefNum, OSType folderType, Boolean createFolder, FSRef* foundRef);

OSErr FSCreateDirectoryUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
    FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo, FSRef* newRef, FSSpec* newSpec, UInt32* newDirID);
OSErr FSCreateFileUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
    FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo, FSRef* newRef, FSSpec* newSpec);
// A file or an empty folder; fBsyErr for a folder with contents.
OSErr FSDeleteObject(const FSRef* ref);
OSErr FSRenameUnicode(const FSRef* ref, UniCharCount nameLength, const UniChar* name, UInt32 textEncodingHint,
    FSRef* newRef);
// Recursive copy of `source` into `destDir` (under `destName`, or the source's name), replacing an
// existing target with kFSFileOperationOverwrite; symbolic links are copied as links.
OSStatus FSCopyObjectSync(const FSRef* source, const FSRef* destDir, CFStringRef destName, FSRef* target,
    OptionBits options);

OSErr FSGetDataForkName(HFSUniStr255* dataForkName);
OSErr FSOpenFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName, SInt8 permissions,
    FSIORefNum* forkRefNum);
OSErr FSGetForkSize(FSIORefNum forkRefNum, SInt64* forkSize);
OSErr FSSetForkSize(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset);
// eofErr when fewer than requestCount bytes were read.
OSErr FSReadFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset, ByteCount requestCount,
    void* buffer, ByteCount* actualCount);
OSErr FSWriteFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset, ByteCount requestCount,
    const void* buffer, ByteCount* actualCount);
OSErr FSCloseFork(FSIORefNum forkRefNum);

Boolean CFURLGetFSRef(CFURLRef url, FSRef* fsRef);
CFURLRef CFURLCreateFromFSRef(CFAllocatorRef allocator, const FSRef* fsRef);

namespace standin::files {

// Helpers for stand-in code and tests (ours).
std::string PathOf(const FSRef& ref);
OSErr MakeRef(const std::string& path, FSRef& ref);
// The folder a domain and type stand for, whether or not it exists; empty when unknown.
std::string FolderPath(SInt16 domain, OSType type);
// Where a literal path of the local or system domain ("/Library/...", "/System/...") lies: under
// TRELVO_STANDIN_ROOT when that is set; any other path as it is.
std::string HostPath(const std::string& path);
// The folder ID an FSSpec uses for `folder`, and back.
SInt32 FolderID(const std::string& folder);
std::string FolderForID(SInt32 id);

}
