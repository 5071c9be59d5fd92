/*
 * Handles only the recycle operation: moves the named entries of the source folder into ~/.Trash,
 * creating it with mode 0700 when missing, and never replaces what is already there. Every file is
 * tried even after one fails; the tag becomes 0 only when all of them moved.
 */
#include "standin/cocoa.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <stdio.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

const CFStringRef NSWorkspaceRecycleOperation = CFSTR("recycle");

namespace {

bool IsPlainName(const std::string& name)
{
    // Accepts only a single entry of the folder, with no path separator and not "." or "..".
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// Moves `item` into `trash` without ever replacing what is there: "name", then "name 2", "name 3"...
bool MoveIntoTrash(const fs::path& item, const fs::path& trash)
{
    const fs::path name = item.filename();
    const std::string stem = name.stem().string(), extension = name.extension().string();
    // "a.txt" becomes "a.txt", then "a 2.txt", "a 3.txt"; "x.tar.gz" becomes "x.tar 2.gz". It
    // gives up after number 9999.
    for (int number = 1; number < 10000; ++number) {
        fs::path target = trash / (number == 1 ? name.string() : stem + " " + std::to_string(number) + extension);
        // RENAME_NOREPLACE makes an existing target fail with EEXIST instead of being replaced.
        if (renameat2(AT_FDCWD, item.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
            return true;
        // Only a taken name moves on to the next number; any other error ends the attempt.
        if (errno != EEXIST && errno != ENOTEMPTY)
            return false;
    }
    return false;
}

}

BOOL NSWorkspace::performFileOperation(CFStringRef operation, CFStringRef source, CFStringRef, CFArrayRef files,
    SInt32* tag)
{
    // Stays -1 unless every file is moved.
    if (tag)
        *tag = -1;
    const char* home = std::getenv("HOME");
    // Only an exact match of "recycle" is accepted, and HOME must be set and non-empty.
    if (!operation || CFStringCompare(operation, NSWorkspaceRecycleOperation, 0) != 0 || !source || !files || !home
        || !*home)
        return NO;
    fs::path trash = fs::path(home) / ".Trash";
    if (mkdir(trash.c_str(), 0700) != 0 && errno != EEXIST)
        return NO;
    const fs::path folder = standin::cf::ToUtf8(source);
    bool ok = true;
    for (CFIndex i = 0; i < CFArrayGetCount(files); ++i) {
        auto value = static_cast<CFTypeRef>(CFArrayGetValueAtIndex(files, i));
        std::string name = value && CFGetTypeID(value) == CFStringGetTypeID()
            ? standin::cf::ToUtf8(static_cast<CFStringRef>(value))
            : std::string();
        // ok comes last so that every file is still tried after a failure; an element that is not
        // a string, or a bad name, counts as a failure.
        ok = IsPlainName(name) && MoveIntoTrash(folder / name, trash) && ok;
    }
    if (ok && tag)
        *tag = 0;
    return ok ? YES : NO;
}
