/*
 * Helpers of the import: which offered files are taken, reading them within a size limit, parsing
 * menus and hot-key tables, writing copies and saying on standard error what was left out. Parse
 * serves both parsers: it gives null only when parsing throws, and otherwise the record with
 * `whole` telling whether it was read completely.
 */
#include "ImportFiles.h"

#include "generated/HotKeys.h"
#include "generated/MenuXML.h"
#include "menus/MenuFolders.h"
#include "menus/orbimenuCmd.h"
#include "menus/seams/Text.h"
#include "menus/seams/Utf8Names.h"

#include "QvxUtils.h"

#include <standin/lmx.h>

#include <standin/core/replace_file.h>

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <string_view>
#include <sys/stat.h>

namespace orbimenu {

namespace {

// `whole` is cleared first, so a throw leaves it false; an incomplete record is still returned.
template <class T>
std::unique_ptr<T> Parse(const std::string& bytes, bool* whole)
{
    if (whole)
        *whole = false;
    try {
        auto record = std::make_unique<T>();
        lmx::c_xml_reader reader(bytes.data(), bytes.size());
        const bool complete = record->unmarshal(reader) == lmx::ELMX_OK;
        if (whole)
            *whole = complete;
        return record;
    } catch (...) {
        return nullptr;
    }
}

bool SameIgnoringCase(std::wstring_view a, std::wstring_view b)
{
    // Different lengths fail at once; otherwise each character is lowered, so "HotKeys" and
    // "hotkeys" match.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
        return std::towlower(wint_t(x)) == std::towlower(wint_t(y));
    });
}

// What a set keeps besides its menus. A submenu made in the window begins with "~" too (the menu's
// name, the slot and a UUID follow), so the names themselves are told apart, not their first letter.
bool IsBookkeepingFile(const std::wstring& name)
{
    for (const wchar_t* file : { kHotKeyFile, kCommandsFile, kShortNamesFile, kIconFileName, kTempFolderName })
        if (SameIgnoringCase(name, file))
            return true;
    // The icon name followed by "." and at least one more character, e.g. a picture with any
    // extension.
    const std::wstring picture = std::wstring(kIconFileName) + L".";
    if (name.size() > picture.size() && SameIgnoringCase(std::wstring_view(name).substr(0, picture.size()), picture))
        return true;
    // A file left by an interrupted save counts as bookkeeping too.
    return standin::IsSaveTemporary(ToUtf8(name));
}

}

bool OfferAsMenu(const PPx::FSObject& file)
{
    struct stat info {};
    // lstat does not follow a link, so a link is no regular file and is dropped without a line.
    if (!file.IsValid() || ::lstat(file.GetPOSIXPath().c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    // A file of exactly the limit is still offered.
    if (std::size_t(info.st_size) > standin::kMostMenuBytes) {
        SayImport("the menu " + file.GetPOSIXPath() + " is not offered: it is larger than "
            + std::to_string(standin::kMostMenuBytes) + " bytes");
        return false;
    }
    if (!HasUtf8Name(file)) {
        SayImport("the menu " + file.GetPOSIXPath() + " is not offered: its name is not UTF-8");
        return false;
    }
    return true;
}

standin::FileRead ReadOfferedFile(const PPx::FSObject& file, std::size_t mostBytes)
{
    // An invalid object is reported as missing, which callers pass over silently.
    if (!file.IsValid()) {
        standin::FileRead missing;
        missing.status = standin::FileRead::Status::kMissing;
        return missing;
    }
    return standin::ReadUserFileNoFollow(file.GetPOSIXPath(), mostBytes);
}

std::unique_ptr<MenuXML::c_Menu> ParseMenu(const std::string& bytes, bool* whole)
{
    return Parse<MenuXML::c_Menu>(bytes, whole);
}

std::unique_ptr<HotKeys::c_HotKeys> ParseHotKeys(const std::string& bytes, bool* whole)
{
    return Parse<HotKeys::c_HotKeys>(bytes, whole);
}

std::optional<std::string> ReadSource(const PPx::FSObject& source)
{
    standin::FileRead read = ReadOfferedFile(source);
    // The bytes are moved out of the read result.
    if (read.ok())
        return std::move(read.bytes);
    if (read.status != standin::FileRead::Status::kMissing)
        SayImport(source.GetPOSIXPath() + " was not imported: " + read.reason);
    return std::nullopt;
}

bool WriteTarget(const PPx::FSObject& target, const std::string& bytes)
{
    if (standin::ReplaceFileContent(target.GetPOSIXPath(), bytes))
        return true;
    SayImport(target.GetPOSIXPath() + " could not be written");
    return false;
}

bool NamesSubmenuFile(const MenuXML::c_MenuItemType& item)
{
    // A set ID that is a single name component, so paths are excluded.
    if (!item.isset_SubmenuID() || !IsSingleComponentName(item.get_SubmenuID()))
        return false;
    const std::wstring& id = item.get_SubmenuID();
    return id != kMRUDocsSubmenu && id != kMRUAppsSubmenu && !IsBookkeepingFile(id);
}

std::unique_ptr<HotKeys::c_HotKeys> LoadHotKeys(const PPx::FSObject& file, bool* whole)
{
    if (whole)
        *whole = false;
    std::unique_ptr<HotKeys::c_HotKeys> table;
    // Read within the hot-key limit, not the menu limit.
    const standin::FileRead read = ReadOfferedFile(file, standin::kMostHotKeysBytes);
    if (read.ok()) {
        bool complete = false;
        table = Parse<HotKeys::c_HotKeys>(read.bytes, &complete);
        // True only for a table that parsed and was read completely.
        if (whole)
            *whole = table && complete;
    } else if (read.status != standin::FileRead::Status::kMissing) {
        SayImport("the hot keys of " + file.GetPOSIXPath() + " were not read: " + read.reason);
    } else if (whole) {
        // A set without the file has no hot keys yet, as the set's own reading takes it.
        *whole = true;
    }
    // Never null: a table that cannot be parsed is replaced by an empty one.
    if (!table)
        table = std::make_unique<HotKeys::c_HotKeys>();
    return table;
}

void SayImport(const std::string& line)
{
    // Each line is prefixed with the product name and "import:".
    std::fprintf(stderr, "%s: import: %s\n", kOurProductName, line.c_str());
}

}
