// qvx::IsRunning: the process list walk.

#include "QvxMacUtils.h"

#include <standin/files.h>
#include <standin/process.h>

#include <filesystem>

namespace qvx {

namespace {

// The application file a process was launched from.
bool ApplicationRef(const ProcessSerialNumber& psn, FSRef& ref)
{
    ProcessInfoRec info{};
    FSSpec spec{};
    // GetProcessInformation needs the record's size in processInfoLength. With processName null no
    // name is copied, and processAppSpec receives the file the process was launched from.
    info.processInfoLength = sizeof info;
    info.processName = nullptr;
    info.processAppSpec = &spec;
    if (GetProcessInformation(&psn, &info) != noErr)
        return false;
    return FSpMakeFSRef(&spec, &ref) == noErr;
}

// The application bundle whose Contents/MacOS holds an executable: a bundled application's file.
bool BundleOf(const FSRef& executable, FSRef& bundle)
{
    std::filesystem::path path = standin::files::PathOf(executable);
    // For a bundled application the launch file is the executable, such as A.app/Contents/MacOS/A.
    // Its folder is then MacOS and that folder's parent is Contents, so the bundle is A.app.
    std::filesystem::path folder = path.parent_path();
    if (folder.filename() != "MacOS" || folder.parent_path().filename() != "Contents")
        return false;
    return standin::files::MakeRef(folder.parent_path().parent_path().string(), bundle) == noErr;
}

}

Boolean IsRunning(CFURLRef appURL, ProcessSerialNumber* psn)
{
    FSRef wanted;
    if (!appURL || !CFURLGetFSRef(appURL, &wanted))
        return false;
    // {0, kNoProcess} starts the walk at the first process, and GetNextProcess returns an error
    // after the last one.
    ProcessSerialNumber process = {0, kNoProcess};
    while (GetNextProcess(&process) == noErr) {
        FSRef found;
        if (!ApplicationRef(process, found))
            continue;
        FSRef bundle;
        // Both the launch file and its enclosing bundle are compared, so appURL may name either of
        // them.
        bool same = FSCompareFSRefs(&found, &wanted) == noErr
            || (BundleOf(found, bundle) && FSCompareFSRefs(&bundle, &wanted) == noErr);
        if (!same)
            continue;
        // psn is optional; it is filled only on a match.
        if (psn)
            *psn = process;
        return true;
    }
    return false;
}

}
