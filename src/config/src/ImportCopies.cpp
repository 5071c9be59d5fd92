/*
 * Gives offered menu files names in a working copy and copies them under those names. WorkingNames
 * holds every name there, compared without case, and numbers a name that is taken. GiveNames lets
 * each free name stand before any name is numbered. ImportCopies fixes each source's name once in
 * mTargets and reads each source once (mRead). Copy works through a stack of sources, and CopyOne
 * renames submenu references in a menu to the names their files take.
 */
#include "ImportCopies.h"

#include "ImportFiles.h"
#include "generated/MenuXML.h"
#include "menus/XMLLoadSave.h"
#include "menus/seams/Text.h"

#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

namespace orbimenu {

bool WorkingNames::Order::operator()(const PPx::CFString& a, const PPx::CFString& b) const
{
    // Case is ignored, so "Menu" and "menu" are one key in mNames and mFirstFree.
    return CFStringCompare(a.UseRef(), b.UseRef(), kCFCompareCaseInsensitive) == kCFCompareLessThan;
}

WorkingNames::WorkingNames(const PPx::FSObject& folder, Items items) : mFolder(folder)
{
    std::error_code error;
    // With kNone, or when the folder cannot be listed, only the held names are added; a file name
    // that makes no valid CFString is left out.
    if (folder.IsValid() && items == Items::kListed)
        for (const auto& entry : std::filesystem::directory_iterator(folder.GetPOSIXPath(), error))
            if (const PPx::CFString name(entry.path().filename().string().c_str()); name.IsValid())
                mNames.insert(name);
    for (const std::wstring& held : HeldNames(folder))
        Add(held);
}

bool WorkingNames::Taken(const std::wstring& name) const { return mNames.count(CFText(name)) != 0; }

bool WorkingNames::Fits(const std::wstring& name) const { return NameFits(mFolder, CFText(name)); }

void WorkingNames::Add(const std::wstring& name) { mNames.insert(CFText(name)); }

std::wstring WorkingNames::Free(const std::wstring& name)
{
    // Cut with no room reserved, for the case where no number is needed.
    const std::wstring whole = CutToFit(mFolder, name, 0);
    if (!Taken(whole))
        return whole;
    // A reference into the map, so the next call for the same name starts where this one stopped.
    // With "A" and "A [1]" taken, first becomes 2 and "A [2]" is returned.
    std::size_t& first = mFirstFree.try_emplace(CFText(name), 1).first->second;
    for (;; ++first) {
        const std::wstring number = L" [" + std::to_wstring(first) + L"]";
        // Room for the number in UTF-8 bytes is kept by the cut: " [12]" takes 5.
        std::wstring numbered = CutToFit(mFolder, name, ToUtf8(number).size()) + number;
        if (!Taken(numbered))
            return numbered;
    }
}

std::vector<std::wstring> GiveNames(WorkingNames& names, const std::vector<std::wstring>& wanted)
{
    std::vector<std::wstring> given(wanted.size());
    std::vector<bool> numbered(wanted.size(), false);
    // Every name that can stand is claimed before any is numbered, so a numbered name never takes
    // a later wanted one. For {"A", "A"}, the first keeps "A" and the second becomes "A [1]".
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        numbered[i] = names.Taken(wanted[i]) || !names.Fits(wanted[i]);
        if (!numbered[i]) {
            given[i] = wanted[i];
            names.Add(given[i]);
        }
    }
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (numbered[i]) {
            given[i] = names.Free(wanted[i]);
            names.Add(given[i]);
        }
    }
    return given;
}

ImportCopies::ImportCopies(const PPx::FSObject& offered, const PPx::FSObject& working)
    : mOffered(offered), mWorking(working), mNames(working)
{
}

void ImportCopies::Reserve(const std::vector<std::wstring>& sources, const std::vector<std::wstring>& targets)
{
    const std::vector<std::wstring> given = GiveNames(mNames, targets);
    // Pairs stop at the shorter list, but every target was given a name in mNames.
    for (std::size_t i = 0; i < sources.size() && i < given.size(); ++i)
        mTargets.emplace(sources[i], given[i]);
}

std::wstring ImportCopies::TargetOf(const std::wstring& source)
{
    const auto found = mTargets.find(source);
    if (found != mTargets.end())
        return found->second;
    // The name is added and kept even if nothing is ever copied under it.
    std::wstring name = mNames.Free(source);
    mNames.Add(name);
    mTargets.emplace(source, name);
    return name;
}

bool ImportCopies::Copy(const std::wstring& source)
{
    // An explicit stack: a long submenu chain does not deepen the call stack.
    std::vector<std::wstring> work { source };
    while (!work.empty()) {
        const std::wstring next = std::move(work.back());
        work.pop_back();
        CopyOne(next, work);
    }
    // True when written by this call or an earlier one.
    return mWritten.count(source) != 0;
}

void ImportCopies::CopyOne(const std::wstring& source, std::vector<std::wstring>& work)
{
    // Read once, whether it came or not: one not read leaves its name to nobody else.
    if (!mRead.insert(source).second)
        return;
    // The name is fixed before reading, so a failed read still holds it.
    const PPx::FSObject target = Child(mWorking, TargetOf(source));
    const std::optional<std::string> bytes = ReadSource(Child(mOffered, source));
    // A source that cannot be read stays in mRead and is not tried again.
    if (!bytes || !target.IsValid())
        return;
    bool whole = false;
    const auto record = ParseMenu(*bytes, &whole);
    std::wstring renamed;
    // When the bytes parse as no menu, there is nothing to rename and they are written as they
    // came.
    for (std::size_t i = 0; record && i < record->size_MenuItem(); ++i) {
        MenuXML::c_MenuItemType& item = record->get_MenuItem(i);
        if (!NamesSubmenuFile(item))
            continue;
        const std::wstring submenu = item.get_SubmenuID();
        const std::wstring name = TargetOf(submenu);
        // Sources already read are not pushed; one pushed twice is stopped by mRead.
        if (mRead.count(submenu) == 0)
            work.push_back(submenu);
        if (name != submenu) {
            item.set_SubmenuID(name);
            // The first renamed reference is kept for the line below.
            if (renamed.empty())
                renamed = submenu;
        }
    }
    // A menu read only in part is written only as it came: then a reference the copy must rename
    // would lead to a file that is not the offered one.
    if (!renamed.empty() && !whole) {
        SayImport(Child(mOffered, source).GetPOSIXPath() + " was not imported: it could be read only in part, so its "
            + "submenu \"" + ToUtf8(renamed) + "\" cannot be named \"" + ToUtf8(TargetOf(renamed))
            + "\", the name that file takes here");
        return;
    }
    const bool changed = !renamed.empty();
    // A renamed menu is saved from the record; otherwise the bytes are copied unchanged, and
    // WriteTarget says its own failure.
    if (changed ? qvx::SaveXML(record.get(), target.GetPOSIXPath()) : WriteTarget(target, *bytes))
        mWritten.insert(source);
    else if (changed)
        SayImport("the menu " + target.GetPOSIXPath() + " could not be written");
}

}
