#pragma once
// The current resource bundle and the process, launch and folder helpers of the qvx utilities.

#include <standin/cf.h>
#include <standin/ppx.h>

namespace qvx {

// The current bundle of this deliverable: the main bundle until SetBundle is called.
PPx::CFBundle& GetBundle();
// Makes the bundle at a POSIX path current (null when the path is not a bundle); throws
// RuntimeError 'cfnr' when no URL can be made of the path.
void SetBundle(CFStringRef posixPath);
// Registers the current bundle's help book when the bundle's URL converts to a file reference.
void RegisterHelpBook();

// Whether a running process was launched from the application file at `appURL`: its executable,
// or the bundle that holds it.
Boolean IsRunning(CFURLRef appURL, ProcessSerialNumber* psn);
// Opens a POSIX path with Launch Services, writing "LSOpenCFURLRef error: %ld\n" on failure.
OSStatus LSLaunchItem(CFStringRef posixPath);
// "UniversalAccessPref.prefPane" in the system domain's preference-panes folder.
PPx::FSObject UnivAccessPrefPane();

}

// Returns the bundle of whoever uses the library; starts out returning the current bundle, throwing
// RuntimeError 'cfnr' when that is null.
extern CFBundleRef (*GetCurrentBundle)();
