/*
 * Answers file questions the framework leaves open: child items, names, plain-file tests,
 * deletion, and whether a name is taken or fits in a folder. A name counts as taken when a folder
 * entry matches it without regard to case or when the installed held-names source lists it.
 * Whether a name fits is measured in UTF-8 bytes against the longest name the replace-file helper
 * can save in that folder, and CutToFit trims names to that limit.
 */
#include "menus/seams/FileObjects.h"

#include "menus/seams/Text.h"

#include <standin/core/replace_file.h>

#include <filesystem>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>

namespace orbimenu {

PPx::FSObject Child(const PPx::FSObject& folder, const std::wstring& name)
{
    return Child(folder, CFText(name));
}

PPx::FSObject Child(const PPx::FSObject& folder, const PPx::CFString& name)
{
    // An invalid folder or a null name gives an invalid child rather than throwing.
    if (!folder.IsValid() || !name.IsValid())
        return {};
    return PPx::FSObject(folder, name.Get());
}

std::wstring NameOf(const PPx::FSObject& object)
{
    return object.IsValid() ? WideText(object.GetName().Get()) : std::wstring();
}

bool IsPlainFile(const PPx::FSObject& object)
{
    struct stat info {};
    // stat follows symbolic links, so a link to a regular file counts as a plain file.
    return object.IsValid() && ::stat(object.GetPOSIXPath().c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

namespace {

HeldNamesSource& Source()
{
    static HeldNamesSource source;
    return source;
}

bool SameIgnoringCase(const PPx::CFString& a, const PPx::CFString& b)
{
    return a.IsValid() && b.IsValid() && CFStringCompare(a.Get(), b.Get(), kCFCompareCaseInsensitive) == kCFCompareEqualTo;
}

}

void SetHeldNamesSource(HeldNamesSource source) { Source() = std::move(source); }

std::vector<std::wstring> HeldNames(const PPx::FSObject& folder)
{
    std::vector<std::wstring> names;
    // Without an installed source, or with an invalid folder, no names are held.
    if (!folder.IsValid() || !Source())
        return names;
    for (const std::string& name : Source()(folder.GetPOSIXPath()))
        names.push_back(FromUtf8(name));
    return names;
}

bool NameHeld(const PPx::FSObject& folder, const std::wstring& name)
{
    const PPx::CFString wanted = CFText(name);
    for (const std::wstring& held : HeldNames(folder))
        if (SameIgnoringCase(CFText(held), wanted))
            return true;
    return false;
}

bool NameTakenIgnoringCase(const PPx::FSObject& folder, const std::wstring& name, const PPx::FSObject& except)
{
    if (!folder.IsValid())
        return false;
    // Held names are checked before the folder is read, so a file kept elsewhere blocks its name
    // even when nothing is on disk.
    if (NameHeld(folder, name))
        return true;
    const PPx::CFString wanted = CFText(name);
    // The exempt item is matched by its exact path text.
    const std::string skipped = except.IsValid() ? except.GetPOSIXPath() : std::string();
    std::error_code error;
    // A folder that cannot be read sets error and yields no entries, so the name counts as free.
    for (const auto& entry : std::filesystem::directory_iterator(folder.GetPOSIXPath(), error)) {
        const std::string entryName = entry.path().filename().string();
        const PPx::CFString text(entryName.c_str());
        // An entry whose bytes do not make a valid string is skipped, as is the exempt item.
        if (!text.IsValid() || entry.path().string() == skipped)
            continue;
        if (SameIgnoringCase(text, wanted))
            return true;
    }
    return false;
}

namespace {

std::size_t LongestSavedName(const PPx::FSObject& folder)
{
    // An invalid folder passes an empty path to the helper.
    return standin::LongestReplaceableName(folder.IsValid() ? folder.GetPOSIXPath() : std::string());
}

}

bool NameFits(const PPx::FSObject& folder, const PPx::CFString& name)
{
    // A null name is taken to fit.
    return !name.IsValid() || name.GetUTF8().size() <= LongestSavedName(folder);
}

std::wstring CutToFit(const PPx::FSObject& folder, const std::wstring& name, std::size_t besides)
{
    const std::size_t most = LongestSavedName(folder);
    // When `besides` alone uses up the limit, room is 0 and the whole name is cut away.
    const std::size_t room = most > besides ? most - besides : 0;
    std::wstring cut = name;
    std::size_t bytes = ToUtf8(cut).size();
    // Characters come off the end one at a time, each subtracting its own UTF-8 length; for
    // example, with a limit of 100 and besides 40, a 70-character ASCII name loses its last 10
    // characters.
    while (bytes > room && !cut.empty()) {
        bytes -= ToUtf8(cut.substr(cut.size() - 1)).size();
        cut.pop_back();
    }
    return cut;
}

void DeleteFile(const PPx::FSObject& object)
{
    // A missing file is not an error.
    if (!object.Exists())
        return;
    FSRef ref = object.UseRef();
    // Any failure to delete is thrown as the OS error.
    PPx::ThrowIfOSError(FSDeleteObject(&ref), "FSDeleteObject failed");
}

}
