/*
 * Opens applications, files and URLs through LSOpenCFURLRef. launchApplication resolves a name to
 * an .app folder in the user, local and system Applications folders, in that order, finds its
 * executable, and returns YES without launching when a listed process already runs from that
 * executable.
 */
#include "standin/cocoa.h"

#include <standin/files.h>
#include <standin/launch.h>
#include <standin/process/registry.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

std::string ApplicationPath(const std::string& name)
{
    // Any name with a "/" is taken as a path as it stands.
    if (name.find('/') != std::string::npos)
        return name;
    // The first domain holding a "<name>.app" folder wins; a domain that fails is skipped.
    for (SInt16 domain : { SInt16(kUserDomain), SInt16(kLocalDomain), SInt16(kSystemDomain) }) {
        FSRef folder;
        if (FSFindFolder(domain, kApplicationsFolderType, false, &folder) != noErr)
            continue;
        UInt8 path[4096];
        if (FSRefMakePath(&folder, path, sizeof path) != noErr)
            continue;
        fs::path candidate = fs::path(reinterpret_cast<char*>(path)) / (name + ".app");
        std::error_code error;
        // The error_code overload turns a failure into false instead of an exception.
        if (fs::is_directory(candidate, error))
            return candidate.string();
    }
    return {};
}

bool IsRunningFrom(const std::string& executable)
{
    std::error_code error;
    for (const auto& process : standin::ListProcesses())
        if (!process.executable.empty() && fs::equivalent(process.executable, executable, error))
            return true;
    return false;
}

BOOL Open(const std::string& path)
{
    if (path.empty())
        return NO;
    std::error_code error;
    // The directory flag makes the URL a folder URL.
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
    std::string path = ApplicationPath(standin::cf::ToUtf8(appName));
    // Trailing slashes are stripped, so "/Apps/Foo.app/" becomes "/Apps/Foo.app", while "/" is
    // kept.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    std::error_code error;
    if (path.empty() || !fs::is_directory(standin::files::HostPath(path), error))
        return NO;
    const std::string executable = standin::launch::RunnableExecutable(standin::files::HostPath(path));
    if (executable.empty())
        return NO;
    try {
        // An application that is already running counts as launched, without a second open.
        if (IsRunningFrom(executable))
            return YES;
    } catch (const std::exception&) {
        // An unusable runtime folder lists no process: the launch below says what it can.
    }
    return Open(path);
}

BOOL NSWorkspace::openFile(CFStringRef path, CFStringRef appName, BOOL)
{
    if (appName)
        return NO; // only the default application is modelled
    return Open(standin::cf::ToUtf8(path));
}

BOOL NSWorkspace::openURL(CFURLRef url)
{
    // A null URL gives NO.
    return url && LSOpenCFURLRef(url, nullptr) == noErr ? YES : NO;
}
