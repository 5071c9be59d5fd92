/*
 * A process-wide file manager answers folder listings and existence checks by converting CF paths
 * to UTF-8 and calling the POSIX directory and stat functions.
 */
#include "standin/cocoa.h"

#include <algorithm>
#include <dirent.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

NSFileManager& NSFileManager::defaultManager()
{
    static NSFileManager manager;
    return manager;
}

CFArrayRef NSFileManager::directoryContentsAtPath(CFStringRef path) const
{
    // The unique_ptr closes the directory on every return path; a folder that cannot be opened
    // gives nullptr, not an empty array.
    std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir(standin::cf::ToUtf8(path).c_str()), closedir);
    if (!folder)
        return nullptr;
    std::vector<std::string> found;
    while (dirent* entry = readdir(folder.get())) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            found.push_back(std::move(name));
    }
    // The platform's disks list a folder in name order; Linux file systems do not.
    std::sort(found.begin(), found.end());
    CFMutableArrayRef names = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    for (const std::string& name : found) {
        CFStringRef item = standin::cf::CreateStringUtf8(name);
        CFArrayAppendValue(names, item);
        // The array retained the string on append, so this reference is dropped.
        CFRelease(item);
    }
    return static_cast<CFArrayRef>(NSAutorelease(names));
}

BOOL NSFileManager::fileExistsAtPath(CFStringRef path, BOOL* isDirectory) const
{
    struct stat status;
    if (stat(standin::cf::ToUtf8(path).c_str(), &status) != 0)
        return NO;
    // isDirectory is optional and is written only when stat succeeds.
    if (isDirectory)
        *isDirectory = S_ISDIR(status.st_mode) ? YES : NO;
    return YES;
}
