/*
 * Wraps Cocoa and file-system calls for Carbon code. The path helpers share one normalisation,
 * StringByExpandingTildeInPath, which DirectoriesAtPath, GetStandardFolderFullPath, isFileExisting
 * and the std::string variant all pass through. Its trailing "/" on folders lets callers append
 * names directly, as DirectoriesAtPath does. CocoaSetup's startup makes the process pool that
 * results autoreleased here are put in.
 */
#include "CorvantCocoaUtils.h"

#include "Platform.h"
#include "QvxUtils.h"

#include <standin/files.h>
#include <standin/ppx.h>

#include <memory>

namespace {

// Hands a created string to the current autorelease pool, so callers of WithDelimiter do not
// release it.
CFStringRef Autoreleased(CFStringRef string)
{
    return static_cast<CFStringRef>(NSAutorelease(string));
}

bool Exists(CFStringRef path, BOOL* isDirectory)
{
    return NSFileManager::defaultManager().fileExistsAtPath(path, isDirectory) == YES;
}

bool EndsWithDelimiter(CFStringRef path)
{
    // An empty string never counts as ending with the delimiter.
    CFIndex length = CFStringGetLength(path);
    return length > 0 && CFStringGetCharacterAtIndex(path, length - 1) == UniChar(qvx::Platform::kPathDelimiter);
}

CFStringRef WithDelimiter(CFStringRef path)
{
    // Example: "/Users/a/Docs" becomes "/Users/a/Docs/"; the %c takes the delimiter character.
    return Autoreleased(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@%c"), path, qvx::Platform::kPathDelimiter));
}

// The name of the folder an FSRef names, and the reference of its parent.
CFStringRef CopyName(const FSRef& ref, FSRef* parent)
{
    HFSUniStr255 name;
    // Returns null on failure; GetStandardFolderFullPath then never reads *parent.
    if (FSGetCatalogInfo(&ref, 0, nullptr, &name, nullptr, parent) != noErr)
        return nullptr;
    // Created, not autoreleased: the caller releases it.
    return CFStringCreateWithCharacters(nullptr, name.unicode, name.length);
}

}

extern "C" {

void CocoaSetup(CocoaOp op)
{
    // Process-wide. Because `released` is set at shutdown, a startup after shutdown builds no new
    // pool, so the pair runs once per process.
    static std::unique_ptr<NSAutoreleasePool> pool;
    static bool released = false;
    switch (op) {
    case kQvxCocoaStartup:
        if (!pool && !released) {
            pool = std::make_unique<NSAutoreleasePool>();
            // Loads Cocoa into the Carbon process, after the pool is in place.
            NSApplicationLoad();
        }
        break;
    case kQvxCocoaShutdown:
        if (pool) {
            pool.reset();
            released = true;
        }
        break;
    }
}

CFStringRef StringByExpandingTildeInPath(CFStringRef path)
{
    // Trimming first means "  ~/x " is expanded as "~/x"; an all-blank path comes back empty,
    // untouched.
    CFStringRef trimmed = NSString::stringByTrimmingWhitespaceAndNewlines(path);
    if (CFStringGetLength(trimmed) == 0)
        return trimmed;
    CFStringRef expanded = NSString::stringByExpandingTildeInPath(trimmed);
    BOOL isDirectory = NO;
    bool exists = Exists(expanded, &isDirectory);
    // A missing path keeps a trailing delimiter the caller wrote, so "~/new/" stays a folder path;
    // an existing file never gains one.
    if ((exists && isDirectory) || (!exists && EndsWithDelimiter(trimmed)))
        return EndsWithDelimiter(expanded) ? expanded : WithDelimiter(expanded);
    return expanded;
}

CFMutableArrayRef DirectoriesAtPath(CFStringRef path, CFMutableArrayRef directories)
{
    CFStringRef folder = StringByExpandingTildeInPath(path);
    // Names are joined to folder with no separator, which relies on the trailing "/" the
    // normalisation gives an existing folder. A missing folder gives null names, and the array
    // comes back unchanged.
    CFArrayRef names = NSFileManager::defaultManager().directoryContentsAtPath(folder);
    for (CFIndex index = 0; names && index < CFArrayGetCount(names); ++index) {
        auto name = static_cast<CFStringRef>(CFArrayGetValueAtIndex(names, index));
        CFStringRef full = CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@%@"), folder, name);
        BOOL isDirectory = NO;
        if (Exists(full, &isDirectory) && isDirectory)
            CFArrayAppendValue(directories, full);
        CFRelease(full);
    }
    return directories;
}

BOOL LaunchAppWithCocoa(const char* appName)
{
    CFStringRef name = CFStringCreateWithCString(nullptr, appName, kCFStringEncodingUTF8);
    // A name that cannot be made from UTF-8 launches nothing and returns NO.
    BOOL launched = name ? NSWorkspace::sharedWorkspace().launchApplication(name) : NO;
    if (name)
        CFRelease(name);
    return launched;
}

BOOL OpenFileWithCocoa(CFStringRef path)
{
    return NSWorkspace::sharedWorkspace().openFile(path, nullptr, YES);
}

CFStringRef GetStandardFolderFullPath(OSType folderType, SInt16 domain)
{
    FSRef folder;
    // kCreateFolder makes the folder when missing; any lookup failure returns null.
    if (FSFindFolder(domain, folderType, kCreateFolder, &folder) != noErr)
        return nullptr;
    FSRef parent;
    FSRef grandParent;
    CFStringRef folderName = CopyName(folder, &parent);
    CFStringRef parentName = folderName ? CopyName(parent, &grandParent) : nullptr;
    CFStringRef result = nullptr;
    if (parentName) {
        // Rebuilt relative to home from the last two names only. For example, Logs inside Library
        // gives "~/Library/Logs", which the normalisation expands and ends with "/".
        CFStringRef relative = CFStringCreateWithFormat(nullptr, nullptr, CFSTR("~/%@/%@"), parentName, folderName);
        result = StringByExpandingTildeInPath(relative);
        CFRelease(relative);
    }
    // Only the two created names are released here; result comes from the normalisation.
    if (parentName)
        CFRelease(parentName);
    if (folderName)
        CFRelease(folderName);
    return result;
}

int AppleScriptCocoaExec(CFStringRef source, CFDictionaryRef* errorInfo, SInt32* result)
{
    NSAppleScript script(source);
    // The caller's dictionary, if any, seeds errors; it is written back only on failure.
    CFDictionaryRef errors = errorInfo ? *errorInfo : nullptr;
    std::optional<SInt32> value = script.executeAndReturnError(&errors);
    if (value) {
        if (result)
            *result = *value;
        return 0;
    }
    // Each lookup tolerates a null dictionary, so the log line is still written without one.
    auto entry = [errors](CFStringRef key) {
        return errors ? static_cast<CFTypeRef>(CFDictionaryGetValue(errors, key)) : nullptr;
    };
    NSLog(CFSTR("NSAppleScriptErrorMessage: %@; NSAppleScriptErrorAppName: %@"), entry(NSAppleScriptErrorMessage),
          entry(NSAppleScriptErrorAppName));
    if (errorInfo)
        *errorInfo = errors;
    return -1;
}

bool isFileExisting(CFStringRef path)
{
    // Normalised first, so "~/x" and a path with trailing blanks are checked at their real
    // location.
    return PPx::FSObject(standin::cf::ToUtf8(StringByExpandingTildeInPath(path))).Exists();
}

}

std::string StdStringByExpandingTildeInPath(const char* path, CFStringEncoding encoding)
{
    CFStringRef text = CFStringCreateWithCString(nullptr, path, encoding);
    PPx::ThrowIfNilCF(text);
    std::string result;
    // text is released on both the normal and the throwing path, because the conversion may throw.
    try {
        result = qvx::conv_string_CF2S(StringByExpandingTildeInPath(text), encoding);
    } catch (...) {
        CFRelease(text);
        throw;
    }
    CFRelease(text);
    return result;
}

namespace qvx {

std::string stringValue(const ot::Exception& exception)
{
    // The three parts are joined with no separator.
    return exception.getMessage() + exception.toString() + exception.getExceptionType();
}

}
