#pragma once
// The HTML summary of the user's menus: a script among the core's resources writes it to a
// temporary file of the user's own, which is then copied to the file the user chose and opened.

#include "standin/ppx.h"

#include <sys/types.h>

namespace qvx {

class OrbimenuSummary {
public:
    static const CFStringRef kTmpSummary;           // "/tmp/Trelvoorbimenu-Summary"
    static const CFStringRef kPerlScriptName;       // "menu-summary-gen.pl"
    static const CFStringRef kPerlScriptFolderName; // "menu-summary"
    static const CFStringRef kTrelvoLogoImgName;    // "Trelvo.png"

    // The destination is the object's absolute POSIX path (it need not exist); no URL throws 'cfnr'.
    explicit OrbimenuSummary(const PPx::FSObject& destination);
    // The path trimmed of blanks and line ends, a leading "~" expanded.
    explicit OrbimenuSummary(CFStringRef path);
    virtual ~OrbimenuSummary();
    OrbimenuSummary(const OrbimenuSummary&) = delete;
    OrbimenuSummary& operator=(const OrbimenuSummary&) = delete;

    // Runs the script, copies its page to the destination and opens the destination. 0 when the
    // page reached the destination, -1 otherwise; a missing script throws 'cfnr'.
    int generate();

    // kTmpSummary, the user id in decimal and ".html": each user's temporary file.
    static PPx::CFString TemporaryPathFor(uid_t user);

    // The window waits for the script on its main thread: a run that takes longer than this is
    // stopped, with a line, and gives no page (ours). Tests shorten it.
    static constexpr double kScriptTimeLimit = 30.0;
    static void SetScriptTimeLimit(double seconds) { sScriptTimeLimit = seconds; }

private:
    static double sScriptTimeLimit;
    PPx::CFString mDestination;
    PPx::CFString mTmpFile;
};

}
