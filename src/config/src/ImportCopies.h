#pragma once
// The files one import brings into a working copy: each offered file at most once, under a name
// nothing else there has, and every reference to it, from a menu or a submenu at any depth,
// naming that one copy, as the exported set did. The walk is iterative: an offer's chain of
// submenus can be as long as it likes.

#include "menus/seams/FileObjects.h"

#include <standin/ppx.h>

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace orbimenu {

// The names of a working copy while a set merges into it: its items (or none, for one the import
// empties first) and the names it holds for files left in place, compared without regard to case,
// and every name the import gives out. Names are only ever added.
class WorkingNames {
public:
    enum class Items { kListed, kNone };
    explicit WorkingNames(const PPx::FSObject& folder, Items items = Items::kListed);
    bool Taken(const std::wstring& name) const;
    // Whether a file of the name could be saved there.
    bool Fits(const std::wstring& name) const;
    void Add(const std::wstring& name);
    // The name when it is free, else it followed by " [n]" for the first free n; a name too long to
    // be saved is cut before its number, or cut and numbered only when the cut name is taken.
    std::wstring Free(const std::wstring& name);

private:
    PPx::FSObject mFolder;
    struct Order {
        bool operator()(const PPx::CFString& a, const PPx::CFString& b) const;
    };
    std::set<PPx::CFString, Order> mNames;
    // The first number found free for a name, the last time: no lower one is free again.
    std::map<PPx::CFString, std::size_t, Order> mFirstFree;
};

// Names for the files `wanted`, in order: each keeps its own name when that is free and can be
// saved, and the rest are given free names past every name taken and every name kept. All of them
// are added to `names`.
std::vector<std::wstring> GiveNames(WorkingNames& names, const std::vector<std::wstring>& wanted);

class ImportCopies {
public:
    // The working copy as it is now: its items, and the names it holds, stay untouched.
    ImportCopies(const PPx::FSObject& offered, const PPx::FSObject& working);
    // The offered files of the set's rows, with the names the sheet showed for them; a name that
    // something took since the rows were built is numbered past.
    void Reserve(const std::vector<std::wstring>& sources, const std::vector<std::wstring>& targets);
    // Copies the offered file and every file it reaches that was not copied yet. Whether it is in
    // the working copy now, copied by this call or an earlier one.
    bool Copy(const std::wstring& source);
    // The name an offered file takes: reserved or given before, else a free one, kept from then on
    // even when nothing is copied under it, so that no reference to it leads to another file.
    std::wstring TargetOf(const std::wstring& source);

private:
    void CopyOne(const std::wstring& source, std::vector<std::wstring>& work);

    PPx::FSObject mOffered;
    PPx::FSObject mWorking;
    WorkingNames mNames;
    std::map<std::wstring, std::wstring> mTargets;
    std::set<std::wstring> mRead;
    std::set<std::wstring> mWritten;
};

}
