#pragma once
// The Help Manager's tag delay and Apple Help's book registration. No help viewer: registrations
// are recorded for tests.

#include <standin/cf.h>
#include <standin/files.h>

#include <string>
#include <vector>

using Duration = SInt32;

// The delay before a help tag shows (default 1, as the system's).
OSStatus HMGetTagDelay(Duration* outDelay);
OSStatus HMSetTagDelay(Duration inDelay);

// Registers the help book of the bundle folder at `appBundleRef`; paramErr for a null reference,
// fnfErr when the folder is not a bundle (has no Contents/Info.plist).
OSStatus AHRegisterHelpBook(const FSRef* appBundleRef);
// Opens a page of a help book (the viewer is not there: the request is recorded); paramErr
// without a book name.
OSStatus AHGotoPage(CFStringRef bookName, CFStringRef path, CFStringRef anchor);

namespace standin::help {

// POSIX paths of the bundles registered so far (ours).
std::vector<std::string> RegisteredHelpBooks();

// One AHGotoPage request; a null path or anchor is recorded as absent.
struct HelpPage {
    std::string book;
    bool hasPath = false;
    std::string path;
    bool hasAnchor = false;
    std::string anchor;
};
std::vector<HelpPage> PagesShown();
void ClearPagesShown();

}
