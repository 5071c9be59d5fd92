#include "standin/cocoa.h"

#include <standin/files.h>
#include <standin/launch.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

std::string ApplicationPath(const std::string& name)
{
    if (name.find('/') != std::string::npos)
        return name;
    for (SInt16 domain : { SInt16(kUserDomain), SInt16(kLocalDomain), SInt16(kSystemDomain) }) {
        FSRef folder;
        if (FSFindFolder(domain, kApplicationsFolderType, false, &folder) != noErr)
            continue;
        UInt8 path[4096];
        if (FSRefMakePath(&folder, path, sizeof path) != noErr)
            continue;
        fs::path candidate = fs::path(reinterpret_cast<char*>(path)) / (name + ".app");
        std::error_code error;
        if (fs::is_directory(candidate, error))
            return candidate.string();
    }
    return {};
}

BOOL Open(const std::string& path)
{
    if (path.empty())
        return NO;
    std::error_code error;
    CFURLRef url = standin::cf::CreateFileURL(path, fs::is_directory(path, error));
    if (!url)
        return NO;
    OSStatus status = LSOpenCFURLRef(url, nullptr);
    CFRelease(url);
    return status == noErr ? YES : NO;
}

}

NSWorkspace& NSWorkspace::sharedWorkspace()
{
    static NSWorkspace workspace;
    return workspace;
}

BOOL NSWorkspace::launchApplication(CFStringRef appName)
{
    return Open(ApplicationPath(standin::cf::ToUtf8(appName)));
}

BOOL NSWorkspace::openFile(CFStringRef path, CFStringRef appName, BOOL)
{
    if (appName)
        return NO; // only the default application is modelled
    return Open(standin::cf::ToUtf8(path));
}

BOOL NSWorkspace::openURL(CFURLRef url)
{
    return url && LSOpenCFURLRef(url, nullptr) == noErr ? YES : NO;
}
