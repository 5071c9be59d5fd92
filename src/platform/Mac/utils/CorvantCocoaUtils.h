#pragma once
// What the Carbon code needs of Cocoa and the file system: the Cocoa environment, path
// normalisation, folder listing, the workspace, AppleScript, standard folders and the trace-log
// path. Returned strings and arrays are autoreleased (they live until the process's pool goes)
// unless a line says otherwise. Main thread only.

#include <standin/cf.h>
#include <standin/cocoa.h>
#include <standin/opentop/exception.h>

#include <string>

// Any int is a value of it, since callers may pass others (which do nothing).
enum CocoaOp : int {
    kQvxCocoaShutdown = 0,
    kQvxCocoaStartup = 1,
};

extern "C" {

// Startup makes the process-wide autorelease pool and loads Cocoa, once per process; shutdown
// releases the pool, once. Any other value does nothing.
void CocoaSetup(CocoaOp op);

// Trims blanks and line ends, expands "~" and "~user", and ends an existing folder, or a missing
// path written with a trailing "/", with "/".
CFStringRef StringByExpandingTildeInPath(CFStringRef path);

// Appends the full path (with "/") of every sub-folder of `path` to `directories` and returns it.
CFMutableArrayRef DirectoriesAtPath(CFStringRef path, CFMutableArrayRef directories);

BOOL LaunchAppWithCocoa(const char* appName);
// Opens with the default application, which comes to the front.
BOOL OpenFileWithCocoa(CFStringRef path);

// The path of a standard folder, created when missing, ending with "/"; null on any failure. Right
// for folders two levels below the home folder (such as the user's Logs folder).
CFStringRef GetStandardFolderFullPath(OSType folderType, SInt16 domain);

// 0 with the script's integer result stored through `result` (when given), or -1 with the error
// logged and, when `errorInfo` is given, the error dictionary (message, application name)
// stored through it; `*result` is then left as it was.
int AppleScriptCocoaExec(CFStringRef source, CFDictionaryRef* errorInfo, SInt32* result);

bool isFileExisting(CFStringRef path);

}

// The same normalisation for a C string in `encoding`; throws when the result cannot be encoded.
std::string StdStringByExpandingTildeInPath(const char* path, CFStringEncoding encoding);

// The full path of `fileName` in the user's Logs folder (the home folder when there is none). The
// file is created when missing, and given mode 0644.
std::string GetCorvantLogFullPath(std::string& fileName);

namespace qvx {

// The exception's message, full text and type name, run together.
std::string stringValue(const ot::Exception& exception);

}
