#pragma once
// Finding, starting and stopping the background program and the media-player helper, both of
// which lie next to the executable of a bundle. `bundlePath` is a POSIX path, or null for the
// current bundle.

#include <standin/cf.h>

namespace orbimenu {

// The executable URL of the background program (caller owns it), or null. `outName` gets the
// helper's name and `outAppURL` the helper application's URL, each when the pointer is given.
CFURLRef CopyBackendURL(CFStringRef bundlePath, CFStringRef* outName, CFURLRef* outAppURL);
CFURLRef CopyITunesHelperURL(CFStringRef bundlePath, CFStringRef* outName, CFURLRef* outAppURL);

Boolean IsBackendRunning(CFStringRef bundlePath, Boolean* found);
Boolean IsITunesHelperRunning(CFStringRef bundlePath, Boolean* found);

// Starts or stops the background program; false only when it was not found. `launched` tells that
// a start brought it up; a start that did not takes away the login item it added.
Boolean ToggleBackendState(CFStringRef bundlePath, Boolean* launched, Boolean resumeOnly);

// 0 when running already, else the launch result; kLSApplicationNotFoundErr when not found.
OSStatus LaunchITunesHelper(CFStringRef bundlePath);
// 0 after the quit event was sent, -1 when the helper is not running, -2 when it was not found.
int QuitITunesHelper(CFStringRef bundlePath);

}
