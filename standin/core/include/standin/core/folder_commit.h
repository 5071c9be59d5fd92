#pragma once
// Putting several written files of one folder in place and removing others, all or nothing: files
// that name each other (menus, their submenus, the hot keys that open them) are never left some new
// and some old, whether a step fails or the process is cut short.

#include "standin/core/replace_file.h"

#include <string>
#include <vector>

namespace standin {

// One commit of one folder. Before its first step it writes and flushes a record of every step in
// the folder's hidden ".~saving"; each file a put replaces, and each file removed, is kept there
// until the last step is done, when ".~saving" becomes ".~saved" and goes. A commit of one step
// alone is atomic as it is and needs neither.
class FolderCommit {
public:
    struct Failure {
        std::string name; // the file of the folder, or the bookkeeping, that failed
        std::string why;
        // Every file put or removed before the failure is back as it was. When not, the record stays
        // and FinishInterruptedCommit puts them back.
        bool undone = true;
    };

    explicit FolderCommit(std::string folder);
    // A file written beside its target in the folder, put in place by Run.
    void Put(StagedFile staged);
    // A file of the folder that Run removes; a link goes as a link.
    void Remove(std::string name);
    // Puts and removes everything, in the order given, puts first. False, with `failure` filled,
    // when a step failed: the folder is then as it was.
    [[nodiscard]] bool Run(Failure& failure);

private:
    std::string folder_;
    std::vector<StagedFile> puts_;
    std::vector<std::string> removals_;
};

enum class InterruptedCommit {
    kNone,     // nothing was cut short, or nothing had been changed yet
    kFinished, // every step was done: only the bookkeeping was cleared
    kUndone,   // every file put or removed is back as it was
    kLeft,     // it could not be read or not be undone; it is left for a later try (`why` says what)
};

// Finishes or undoes the commit of `folder` that was cut short, and clears its bookkeeping.
InterruptedCommit FinishInterruptedCommit(const std::string& folder, std::string* why = nullptr);

}
