/*
 * Copies offered menu files into a working copy together with the submenu files they name, and
 * rewrites those references to the names the copies take. WorkingNames lists the folder once into
 * a case-insensitive set, adds the held names, and hands out free " [n]" names as the copying goes
 * on. SubmenuCopies merges beside the user's menus. It runs a work list of Pending entries, each
 * carrying its path down, caps depth and repeated copies, and records what it made so that
 * DropCopiesOf can delete a menu's submenu copies again. FilesAsTheyAre copies each reachable file
 * once under AsItIsName into an emptied working copy and records the files that were renamed.
 */
#include "ImportSubmenus.h"

#include "ImportFiles.h"
#include "generated/MenuXML.h"
#include "menus/XMLLoadSave.h"
#include "menus/seams/Text.h"

#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <utility>

namespace orbimenu {

namespace {

// Anything, even a dangling link.
bool Exists(const PPx::FSObject& item)
{
    struct stat info {};
    // An invalid FSObject counts as absent without touching the disk. lstat looks at a link itself
    // rather than at what it points to.
    return item.IsValid() && ::lstat(item.GetPOSIXPath().c_str(), &info) == 0;
}

void ForgetSubmenu(MenuXML::c_MenuItemType& item)
{
    // The value is cleared and then its presence flag, so the item names no submenu.
    item.set_SubmenuID(L"");
    item.unset_SubmenuID();
}

// A menu read only in part cannot have its references rewritten: written as it came, those it
// names could be the user's files.
bool NamesSubmenuInPart(const MenuXML::c_Menu* record, bool whole)
{
    // A whole read never makes the loop run. Only a partial read that names a submenu file makes
    // the menu unsafe to copy.
    for (std::size_t i = 0; record && !whole && i < record->size_MenuItem(); ++i)
        if (NamesSubmenuFile(record->get_MenuItem(i)))
            return true;
    return false;
}

}

bool WorkingNames::Order::operator()(const PPx::CFString& a, const PPx::CFString& b) const
{
    // Ignoring case means "Menu" and "menu" count as one name for Taken.
    return CFStringCompare(a.UseRef(), b.UseRef(), kCFCompareCaseInsensitive) == kCFCompareLessThan;
}

WorkingNames::WorkingNames(const PPx::FSObject& folder)
{
    std::error_code error;
    // If the folder cannot be opened, error is set and no items are listed. Names that fail to
    // become a CFString are skipped.
    if (folder.IsValid())
        for (const auto& entry : std::filesystem::directory_iterator(folder.GetPOSIXPath(), error))
            if (const PPx::CFString name(entry.path().filename().string().c_str()); name.IsValid())
                mNames.insert(name);
    for (const std::wstring& held : HeldNames(folder))
        Add(held);
}

bool WorkingNames::Taken(const std::wstring& name) const { return mNames.count(CFText(name)) != 0; }

// Does nothing for a name already taken in any case. Each name is therefore held once, and
// Remove's single erase frees it.
void WorkingNames::Add(const std::wstring& name)
{
    if (!Taken(name))
        mNames.insert(CFText(name));
}

void WorkingNames::Remove(const std::wstring& name)
{
    const auto found = mNames.find(CFText(name));
    if (found != mNames.end())
        mNames.erase(found);
}

// Free does not take the name: the caller must Add it before asking again, or two copies would get
// the same name. For example, with "Tools" and "Tools [1]" taken, the result is "Tools [2]".
std::wstring WorkingNames::Free(const std::wstring& name) const
{
    if (!Taken(name))
        return name;
    for (std::size_t n = 1;; ++n) {
        std::wstring numbered = name + L" [" + std::to_wstring(n) + L"]";
        if (!Taken(numbered))
            return numbered;
    }
}

SubmenuCopies::SubmenuCopies(const PPx::FSObject& offered, const PPx::FSObject& working)
    : mOffered(offered), mWorking(working), mNames(working)
{
}

void SubmenuCopies::CopyMenu(const std::wstring& source, const std::string& bytes, const PPx::FSObject& target)
{
    const std::wstring name = NameOf(target);
    // The top menu goes into mMenus, so DropCopiesOf never deletes it.
    mNames.Add(name);
    mMenus.insert(name);
    // A work list, not recursion: an offer's chain of submenus can be as long as it likes.
    std::vector<Pending> work;
    // The first entry uses the bytes passed in. Every later entry reads its own source.
    Copy(Pending { source, name, 0, {} }, &bytes, work);
    while (!work.empty()) {
        Pending next = std::move(work.back());
        work.pop_back();
        Copy(std::move(next), nullptr, work);
    }
}

void SubmenuCopies::Copy(Pending pending, const std::string* bytes, std::vector<Pending>& work)
{
    const PPx::FSObject target = Child(mWorking, pending.target);
    std::optional<std::string> read;
    if (!bytes) {
        // Its name stays taken: the menu that names it names no file of anyone else.
        read = ReadSource(Child(mOffered, pending.source));
        // Nothing is written for an unreadable source, even though the referencing menu already
        // names the target.
        if (!read)
            return;
        bytes = &*read;
    }
    bool whole = false;
    const auto record = ParseMenu(*bytes, &whole);
    if (NamesSubmenuInPart(record.get(), whole)) {
        SayImport(Child(mOffered, pending.source).GetPOSIXPath()
            + " was not imported: it could not be read whole, so its submenus cannot be followed");
        return;
    }
    // This file now joins the path. A submenu that names it again is pointed at this copy rather
    // than copied once more: for example, with A naming B and B naming A, B's copy names A's copy.
    pending.path.emplace_back(pending.source, pending.target);
    std::vector<std::wstring>& copies = mCopiesOf[pending.target];
    // Rebuilt from scratch, so the list DropCopiesOf walks holds only this pass's child copies.
    copies.clear();
    bool changed = false;
    // Only whole reads reach the loop. A partial read that names submenus was already turned away
    // above.
    for (std::size_t i = 0; record && whole && i < record->size_MenuItem(); ++i) {
        MenuXML::c_MenuItemType& item = record->get_MenuItem(i);
        if (!NamesSubmenuFile(item))
            continue;
        const std::wstring submenu = item.get_SubmenuID();
        std::wstring name;
        for (const auto& [source, copy] : pending.path) {
            if (source == submenu) {
                name = copy;
                break;
            }
        }
        // A submenu the offer lacks is not made, but its free name is kept from later copies.
        if (name.empty() && !Exists(Child(mOffered, submenu))) {
            name = mNames.Free(submenu);
            mNames.Add(name);
        }
        // The first copy of each offered file is bounded by the offer; further ones by the limit.
        const bool again = name.empty() && mCopied.count(submenu) != 0;
        // The top menu is at depth 0. A reference found at depth 64 would make a copy at depth 65,
        // so it is dropped.
        if (name.empty() && (pending.depth + 1 > kMostSubmenuDepth || (again && mCopies >= kMostSubmenuCopies))) {
            const bool deep = pending.depth + 1 > kMostSubmenuDepth;
            // Each kind of limit is reported once per SubmenuCopies.
            bool& said = deep ? mSaidDepth : mSaidCopies;
            if (!said)
                SayImport("submenus of " + mOffered.GetPOSIXPath()
                    + (deep ? " deeper than " + std::to_string(kMostSubmenuDepth) + " levels below a menu"
                            : " copied again more than " + std::to_string(kMostSubmenuCopies) + " times")
                    + " were left out");
            said = true;
            // The dropped reference is cleared, so the written menu names no file at all.
            ForgetSubmenu(item);
            changed = true;
            continue;
        }
        if (name.empty()) {
            name = mNames.Free(submenu);
            mNames.Add(name);
            mCopied.insert(submenu);
            mCopies += again ? 1 : 0;
            copies.push_back(name);
            // Each entry takes its own copy of the path, so sibling branches do not see each
            // other's files.
            work.push_back(Pending { submenu, name, pending.depth + 1, pending.path });
        }
        // A name equal to the offered one was free, so the item already names its copy and needs
        // no rewrite.
        if (name != submenu) {
            item.set_SubmenuID(name);
            changed = true;
        }
    }
    // With new submenu names the menu is written as changed, else as it came.
    const bool written = changed ? qvx::SaveXML(record.get(), target.GetPOSIXPath()) : WriteTarget(target, *bytes);
    // Only written files count as made, and only those are deleted by DropCopiesOf.
    if (written)
        mMade.insert(pending.target);
    else if (changed)
        SayImport("the menu " + target.GetPOSIXPath() + " could not be written");
}

void SubmenuCopies::DropCopiesOf(const std::wstring& name)
{
    std::vector<std::wstring> doomed;
    const auto own = mCopiesOf.find(name);
    if (own == mCopiesOf.end())
        return;
    doomed = std::move(own->second);
    mCopiesOf.erase(own);
    while (!doomed.empty()) {
        const std::wstring copy = std::move(doomed.back());
        doomed.pop_back();
        // Imported top menus stay, and the copies listed under them are not followed.
        if (mMenus.count(copy) != 0)
            continue;
        if (Made(copy)) {
            try {
                DeleteFile(Child(mWorking, copy));
            } catch (...) {
                // A copy that fails to delete keeps its name, and its own copies stay as well.
                continue;
            }
            mMade.erase(copy);
        }
        // The name is freed for later copies, whether or not a file was ever written under it.
        mNames.Remove(copy);
        // The copies made for this copy are deleted in turn.
        if (const auto below = mCopiesOf.find(copy); below != mCopiesOf.end()) {
            doomed.insert(doomed.end(), below->second.begin(), below->second.end());
            mCopiesOf.erase(below);
        }
    }
}

FilesAsTheyAre::FilesAsTheyAre(const PPx::FSObject& offered, const PPx::FSObject& working)
    : mOffered(offered), mWorking(working)
{
}

std::wstring FilesAsTheyAre::TargetOf(const std::wstring& source) { return AsItIsName(mWorking, mOffered, source); }

void FilesAsTheyAre::CopyMenu(const std::wstring& menu)
{
    std::vector<std::wstring> work { menu };
    while (!work.empty()) {
        const std::wstring source = std::move(work.back());
        work.pop_back();
        // Copied once, as a menu of its own or as a submenu; one not read is tried again where
        // another reference names it.
        if (mReached.count(source) != 0)
            continue;
        const std::optional<std::string> bytes = ReadSource(Child(mOffered, source));
        const std::wstring name = TargetOf(source);
        const PPx::FSObject target = Child(mWorking, name);
        if (!bytes || !target.IsValid())
            continue;
        mReached.insert(source);
        bool whole = false;
        const auto record = ParseMenu(*bytes, &whole);
        bool changed = false;
        for (std::size_t i = 0; record && i < record->size_MenuItem(); ++i) {
            MenuXML::c_MenuItemType& item = record->get_MenuItem(i);
            if (!NamesSubmenuFile(item))
                continue;
            const std::wstring submenu = item.get_SubmenuID();
            // Every reference is queued, even one already reached. mReached filters it when it
            // comes off the list.
            work.push_back(submenu);
            if (const std::wstring submenuName = TargetOf(submenu); submenuName != submenu) {
                item.set_SubmenuID(submenuName);
                changed = true;
            }
        }
        // A menu read in part keeps its bytes: its references are the offer's own names.
        const bool written =
            changed && whole ? qvx::SaveXML(record.get(), target.GetPOSIXPath()) : WriteTarget(target, *bytes);
        // Renames are recorded only for files that were actually written.
        if (written && name != source)
            mRenamed[source] = name;
        else if (!written && changed && whole)
            SayImport("the menu " + target.GetPOSIXPath() + " could not be written");
    }
}

// Unlike WorkingNames::Free, the numbered name must also not be an offered name in any case, since
// an offered file keeps its own name when it comes. For example, with "Tools" held and "Tools [1]"
// offered, the result is "Tools [2]".
std::wstring AsItIsName(const PPx::FSObject& working, const PPx::FSObject& offered, const std::wstring& name)
{
    if (!NameHeld(working, name))
        return name;
    for (std::size_t n = 1;; ++n) {
        std::wstring numbered = name + L" [" + std::to_wstring(n) + L"]";
        if (!NameHeld(working, numbered) && !NameTakenIgnoringCase(offered, numbered))
            return numbered;
    }
}

}
