#pragma once
// The submenus an imported menu brings into a working copy, followed at every depth without
// recursion, and the names the copies take there.

#include "menus/seams/FileObjects.h"

#include <standin/ppx.h>

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace orbimenu {

// Beside the user's menus, below each imported menu: deeper submenus are left out with a line.
inline constexpr std::size_t kMostSubmenuDepth = 64;
// Beside the user's menus, per imported set: each reference gets a copy of its own, so submenus
// named more than once multiply; past this many copies of files copied before, the rest are left
// out with a line. The first copy of each offered file is bounded by the offer itself.
inline constexpr std::size_t kMostSubmenuCopies = 1024;

// The names of a working copy while one set merges into it: its items and the names it holds for
// files left in place, compared without regard to case, kept up to date by the merge as it writes
// and deletes, so that choosing a free name does not list the folder each time.
class WorkingNames {
public:
    explicit WorkingNames(const PPx::FSObject& folder);
    bool Taken(const std::wstring& name) const;
    void Add(const std::wstring& name);
    void Remove(const std::wstring& name);
    // The name when it is free, else it followed by " [n]" for the first free n.
    std::wstring Free(const std::wstring& name) const;

private:
    struct Order {
        bool operator()(const PPx::CFString& a, const PPx::CFString& b) const;
    };
    std::multiset<PPx::CFString, Order> mNames;
};

// One set merged beside the user's menus. Every reference a copy holds to a submenu gets a copy of
// its own under a free name and names it; a reference back to a file being copied on the way down
// names that copy, so nothing the merge writes names a file of the user's.
class SubmenuCopies {
public:
    SubmenuCopies(const PPx::FSObject& offered, const PPx::FSObject& working);

    WorkingNames& Names() { return mNames; }
    bool Made(const std::wstring& name) const { return mMade.count(name) != 0; }
    // Copies the offered menu `source` to `target` with its submenus; `bytes` are its content.
    void CopyMenu(const std::wstring& source, const std::string& bytes, const PPx::FSObject& target);
    // Deletes the submenus this merge copied for the file `name`, theirs with them; files that
    // are imported menus of their own stay.
    void DropCopiesOf(const std::wstring& name);

private:
    struct Pending {
        std::wstring source;
        std::wstring target;
        std::size_t depth = 0;
        // The files being copied on the way down: offered name, then its copy's name.
        std::vector<std::pair<std::wstring, std::wstring>> path;
    };
    void Copy(Pending pending, const std::string* bytes, std::vector<Pending>& work);

    PPx::FSObject mOffered;
    PPx::FSObject mWorking;
    WorkingNames mNames;
    std::set<std::wstring> mMade;
    std::set<std::wstring> mMenus;
    // The offered files copied as submenus at least once.
    std::set<std::wstring> mCopied;
    std::map<std::wstring, std::vector<std::wstring>> mCopiesOf;
    std::size_t mCopies = 0;
    bool mSaidDepth = false;
    bool mSaidCopies = false;
};

// A set taken as it is into an emptied or empty working copy: each file a chosen menu reaches comes
// once, under its own name, or numbered past a name the working copy holds for a file left in place.
class FilesAsTheyAre {
public:
    FilesAsTheyAre(const PPx::FSObject& offered, const PPx::FSObject& working);
    // Copies the offered menu and every file it reaches that did not come yet.
    void CopyMenu(const std::wstring& source);
    // The name each file came under, for those that did not keep their own.
    const std::map<std::wstring, std::wstring>& Renamed() const { return mRenamed; }

private:
    std::wstring TargetOf(const std::wstring& source);

    PPx::FSObject mOffered;
    PPx::FSObject mWorking;
    std::set<std::wstring> mReached;
    std::map<std::wstring, std::wstring> mRenamed;
};

// The name an offered file takes in a working copy taken as it is: its own, unless the working copy
// holds it for a file left in place; then the first " [n]" that is neither held nor offered.
std::wstring AsItIsName(const PPx::FSObject& working, const PPx::FSObject& offered, const std::wstring& name);

}
