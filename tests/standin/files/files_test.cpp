/*
 * Exercises the file-manager calls against a temporary home and system root from TempEnvironment,
 * checking both the returned error codes and the real files on disk through std::filesystem. Each
 * test builds its own environment and gets FSRefs from paths or folder lookups. It then creates,
 * copies, renames, reads, inspects and walks items through those refs. PathOf and HostPath turn
 * refs and literal paths back into host paths, so results can be compared with the environment's
 * folders. FailNextWriteInto arms one write failure, which makes a single copy fail on purpose.
 */
#include <standin/core/write_failure.h>
#include <standin/files.h>
#include <standin/files/more_files.h>
#include <testsupport/temp_environment.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Widens each byte to one UTF-16 unit, so only ASCII names come through unchanged; the length
// comes from strlen, so text must be null-terminated.
std::u16string U(const char* text)
{
    return std::u16string(text, text + std::strlen(text));
}

// Creates a folder named name inside parent and, when made is given, returns its ref there; the
// OSErr is passed on unchanged so tests can check codes such as dupFNErr or bdNamErr.
OSErr MakeFolder(const FSRef& parent, const char* name, FSRef* made = nullptr)
{
    auto n = U(name);
    return FSCreateDirectoryUnicode(&parent, n.size(), reinterpret_cast<const UniChar*>(n.data()), kFSCatInfoNone,
        nullptr, made, nullptr, nullptr);
}

}

TEST(FileManager, FindsFoldersPerDomainAndCreatesOnRequest)
{
    trelvo::test::TempEnvironment env;
    FSRef ref;
    // Without kCreateFolder a folder that does not exist yet gives fnfErr; the next call, with
    // kCreateFolder, creates it under the home's Library.
    EXPECT_EQ(FSFindFolder(kUserDomain, kPreferencesFolderType, kDontCreateFolder, &ref), fnfErr);
    ASSERT_EQ(FSFindFolder(kUserDomain, kPreferencesFolderType, kCreateFolder, &ref), noErr);
    EXPECT_EQ(standin::files::PathOf(ref), (env.home() / "Library/Preferences").string());
    ASSERT_EQ(FSFindFolder(kSystemDomain, kPreferencePanesFolderType, kCreateFolder, &ref), noErr);
    EXPECT_EQ(standin::files::PathOf(ref), (env.system_root() / "System/Library/PreferencePanes").string());
    // An unknown folder type fails with fnfErr even when creation is asked for.
    EXPECT_EQ(FSFindFolder(kUserDomain, 'zzzz', kCreateFolder, &ref), fnfErr);
}

TEST(FileManager, CreatesRenamesCopiesAndDeletes)
{
    trelvo::test::TempEnvironment env;
    FSRef home, folder, again;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(env.home().c_str()), &home, nullptr), noErr);
    ASSERT_EQ(MakeFolder(home, "Set", &folder), noErr);
    // Creating the same name a second time fails with dupFNErr, and ".." is refused as a name with
    // bdNamErr.
    EXPECT_EQ(MakeFolder(home, "Set"), dupFNErr);
    EXPECT_EQ(MakeFolder(home, ".."), bdNamErr);
    std::ofstream(env.home() / "Set/menu") << "abc";

    // The folder now holds menu, so deleting it fails with fBsyErr; deletion works only once the
    // folder is empty, as at the end of the test.
    EXPECT_EQ(FSDeleteObject(&folder), fBsyErr);
    FSRef copy;
    ASSERT_EQ(FSCopyObjectSync(&folder, &home, CFSTR("Copy"), &copy, 0), noErr);
    EXPECT_TRUE(fs::exists(env.home() / "Copy/menu"));
    // With options 0 an existing destination name gives dupFNErr; the call with 0x0B below
    // succeeds and the stale file disappears, so the old Copy is replaced, not merged into.
    EXPECT_EQ(FSCopyObjectSync(&folder, &home, CFSTR("Copy"), nullptr, 0), dupFNErr);
    std::ofstream(env.home() / "Copy/stale") << "x";
    ASSERT_EQ(FSCopyObjectSync(&folder, &home, CFSTR("Copy"), nullptr, 0x0B), noErr);
    EXPECT_FALSE(fs::exists(env.home() / "Copy/stale"));
    // A failure armed for the destination folder refuses one copy and changes nothing there.
    standin::FailNextWriteInto(env.home().string());
    // The armed failure turns this one copy into ioErr and leaves no Copy2 behind; it is used up
    // by that call, so the same retry succeeds.
    EXPECT_EQ(FSCopyObjectSync(&folder, &home, CFSTR("Copy2"), nullptr, 0), ioErr);
    EXPECT_FALSE(fs::exists(env.home() / "Copy2"));
    ASSERT_EQ(FSCopyObjectSync(&folder, &home, CFSTR("Copy2"), nullptr, 0), noErr);
    EXPECT_TRUE(fs::exists(env.home() / "Copy2/menu"));

    auto name = U("Renamed");
    ASSERT_EQ(FSRenameUnicode(&folder, name.size(), reinterpret_cast<const UniChar*>(name.data()), 0xFFFF, &again), noErr);
    // Renaming keeps the item's identity: the old ref and the returned one compare equal, while
    // the copy, a separate item, does not.
    EXPECT_EQ(FSCompareFSRefs(&folder, &again), noErr);
    EXPECT_NE(FSCompareFSRefs(&again, &copy), noErr);
    FSRef menu;
    auto leaf = U("menu");
    // menu is deleted first so the renamed folder is empty and its own deletion can succeed.
    ASSERT_EQ(FSMakeFSRefUnicode(&again, leaf.size(), reinterpret_cast<const UniChar*>(leaf.data()), 0, &menu), noErr);
    EXPECT_EQ(FSDeleteObject(&menu), noErr);
    EXPECT_EQ(FSDeleteObject(&again), noErr);
    EXPECT_FALSE(fs::exists(env.home() / "Renamed"));
}

TEST(FileManager, ForksReadFromOffsetsAndReportEndOfFile)
{
    trelvo::test::TempEnvironment env;
    std::ofstream(env.home() / "data") << "0123456789";
    FSRef ref;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>((env.home() / "data").c_str()), &ref, nullptr), noErr);
    HFSUniStr255 fork;
    FSGetDataForkName(&fork);
    FSIORefNum number;
    ASSERT_EQ(FSOpenFork(&ref, fork.length, fork.unicode, fsRdPerm, &number), noErr);
    SInt64 size = 0;
    EXPECT_EQ(FSGetForkSize(number, &size), noErr);
    EXPECT_EQ(size, 10);
    char buffer[8] = {};
    ByteCount got = 0;
    // Reading 8 bytes from offset 6 of a 10-byte file gives the 4 remaining bytes together with
    // eofErr, so a short read still reports in got how much was copied.
    EXPECT_EQ(FSReadFork(number, fsFromStart, 6, 8, buffer, &got), eofErr);
    EXPECT_EQ(got, 4u);
    EXPECT_EQ(std::string(buffer, got), "6789");
    EXPECT_EQ(FSCloseFork(number), noErr);
    // A second close of the same fork number fails with rfNumErr, because the first close released
    // the number.
    EXPECT_EQ(FSCloseFork(number), rfNumErr);
}

TEST(FileManager, CatalogInfoKeepsFinderFlags)
{
    trelvo::test::TempEnvironment env;
    fs::create_directories(env.home() / "Tool.app");
    FSRef app;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>((env.home() / "Tool.app").c_str()), &app, nullptr), noErr);
    FSCatalogInfo info;
    ASSERT_EQ(FSGetCatalogInfo(&app, kFSCatInfoNodeFlags | kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr), noErr);
    EXPECT_TRUE(info.nodeFlags & kFSNodeIsDirectoryMask);
    // The Finder flags are the big-endian 16-bit word at bytes 8 and 9 of finderInfo; a directory
    // named .app reports kHasBundle although nothing here set it.
    UInt16 flags = UInt16((info.finderInfo[8] << 8) | info.finderInfo[9]);
    EXPECT_TRUE(flags & kHasBundle);

    fs::create_directories(env.home() / "Package");
    FSRef package;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>((env.home() / "Package").c_str()), &package, nullptr), noErr);
    FSGetCatalogInfo(&package, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr);
    // Only the high byte of kHasBundle is OR-ed into byte 8; the reread checks that
    // FSSetCatalogInfo stored the flag on a plain directory.
    info.finderInfo[8] |= UInt8(kHasBundle >> 8);
    ASSERT_EQ(FSSetCatalogInfo(&package, kFSCatInfoFinderInfo, &info), noErr);
    FSCatalogInfo reread;
    FSGetCatalogInfo(&package, kFSCatInfoFinderInfo, &reread, nullptr, nullptr, nullptr);
    EXPECT_EQ(reread.finderInfo[8] & UInt8(kHasBundle >> 8), UInt8(kHasBundle >> 8));

    FSSpec spec;
    FSRef back;
    // Asking only for the FSSpec gives one that converts back into a ref equal to the original.
    ASSERT_EQ(FSGetCatalogInfo(&package, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr), noErr);
    ASSERT_EQ(FSpMakeFSRef(&spec, &back), noErr);
    EXPECT_EQ(FSCompareFSRefs(&back, &package), noErr);
}

namespace {

// Records each visited item as level, d or f, and name, e.g. "1f:a" for a file at the first level;
// narrowing the UTF-16 units to chars keeps only ASCII names intact, and true is returned only for
// an item named "stop".
Boolean CollectNames(Boolean, ItemCount level, const FSCatalogInfo* info, const FSRef*, const FSSpec*,
    const HFSUniStr255* name, void* data)
{
    auto* seen = static_cast<std::vector<std::string>*>(data);
    std::string text(name->unicode, name->unicode + name->length);
    seen->push_back(std::to_string(level) + (info->nodeFlags & kFSNodeIsDirectoryMask ? "d:" : "f:") + text);
    return text == "stop";
}

}

TEST(FileManager, IteratesContainersToTheAskedDepthWithoutFollowingLinks)
{
    trelvo::test::TempEnvironment env;
    fs::create_directories(env.home() / "sets/b/deep");
    std::ofstream(env.home() / "sets/a");
    std::ofstream(env.home() / "sets/b/deep/x");
    fs::create_directory_symlink(env.home() / "sets/b", env.home() / "sets/link");
    FSRef sets;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>((env.home() / "sets").c_str()), &sets, nullptr), noErr);
    std::vector<std::string> seen;
    // With depth 2 the walk goes into b and reaches deep but not deep/x at level 3; the symlink
    // link is reported as a file and is not followed into b's contents.
    ASSERT_EQ(FSIterateContainer(&sets, 2, kFSCatInfoNodeFlags, false, true, CollectNames, &seen), noErr);
    EXPECT_EQ(seen, (std::vector<std::string>{"1f:a", "1d:b", "2d:deep", "1f:link"}));
    seen.clear();
    // Depth 0 sets no limit, so the fifth entry is deep/x at level 3, while link is still not
    // followed.
    FSIterateContainer(&sets, 0, kFSCatInfoNodeFlags, false, true, CollectNames, &seen);
    EXPECT_EQ(seen.size(), 5u);
}

TEST(FileManager, LiteralLocalAndSystemPathsLieUnderTheStandinRoot)
{
    trelvo::test::TempEnvironment env;
    const auto pane = env.system_root() / "Library/PreferencePanes/Trelvo.prefPane";
    fs::create_directories(pane);
    FSRef ref;
    Boolean folder = false;
    // A literal /Library path with a trailing slash is mapped under the system root and reported
    // as a folder.
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>("/Library/PreferencePanes/Trelvo.prefPane/"), &ref, &folder),
        noErr);
    EXPECT_EQ(standin::files::PathOf(ref), pane.string());
    EXPECT_TRUE(folder);
    const std::string home = env.home().string();
    // HostPath leaves paths outside the mapped prefixes unchanged, including /Libraryx, which
    // shares only its leading characters with /Library; /System paths are moved under the system
    // root.
    EXPECT_EQ(standin::files::HostPath(home), home);
    EXPECT_EQ(standin::files::HostPath("/Libraryx"), "/Libraryx");
    EXPECT_EQ(standin::files::HostPath("/System/Library/CoreServices"),
        env.system_root().string() + "/System/Library/CoreServices");
}
