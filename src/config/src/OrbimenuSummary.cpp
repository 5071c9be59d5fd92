#include "config/OrbimenuSummary.h"

#include "ChildProcess.h"
#include "CorvantCocoaUtils.h"
#include "QvxMacUtils.h"
#include "QvxUtils.h"
#include "SummaryTemporaryFile.h"
#include "standin/cocoa.h"
#include "standin/files.h"

#include <cstdio>
#include <unistd.h>

namespace qvx {

const CFStringRef OrbimenuSummary::kTmpSummary = CFSTR("/tmp/Trelvoorbimenu-Summary");
const CFStringRef OrbimenuSummary::kPerlScriptName = CFSTR("menu-summary-gen.pl");
const CFStringRef OrbimenuSummary::kPerlScriptFolderName = CFSTR("menu-summary");
const CFStringRef OrbimenuSummary::kTrelvoLogoImgName = CFSTR("Trelvo.png");

double OrbimenuSummary::sScriptTimeLimit = OrbimenuSummary::kScriptTimeLimit;

namespace {

PPx::CFString AbsolutePath(const PPx::FSObject& object)
{
    const PPx::CFURL url = object.GetURL();
    PPx::ThrowIfNilCF(url.Get());
    const PPx::CFURL absolute(CFURLCopyAbsoluteURL(url.UseRef()), PPx::retain_No);
    return PPx::CFString(CFURLCopyFileSystemPath(absolute.UseRef(), kCFURLPOSIXPathStyle), PPx::retain_No);
}

// The expanded path is autoreleased: a pool of our own keeps it from leaking where none is in place.
PPx::CFString Expanded(CFStringRef path)
{
    const NSAutoreleasePool pool;
    return PPx::CFString(StringByExpandingTildeInPath(path), PPx::retain_Yes);
}

// The POSIX path of a resource of the core's bundle, invalid when there is none.
PPx::CFString ResourcePath(CFStringRef name, CFStringRef folder)
{
    const PPx::CFURL url = GetBundle().CopyResourceURL(name, nullptr, folder);
    if (!url.IsValid())
        return PPx::CFString(nullptr, PPx::retain_No);
    return PPx::CFString(CFURLCopyFileSystemPath(url.UseRef(), kCFURLPOSIXPathStyle), PPx::retain_No);
}

}

OrbimenuSummary::OrbimenuSummary(const PPx::FSObject& destination)
    : mDestination(AbsolutePath(destination)), mTmpFile(TemporaryPathFor(getuid()))
{
}

OrbimenuSummary::OrbimenuSummary(CFStringRef path) : mDestination(Expanded(path)), mTmpFile(TemporaryPathFor(getuid()))
{
}

OrbimenuSummary::~OrbimenuSummary() = default;

PPx::CFString OrbimenuSummary::TemporaryPathFor(uid_t user)
{
    return PPx::CFString(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@%u.html"), kTmpSummary,
                             static_cast<unsigned>(user)),
        PPx::retain_No);
}

int OrbimenuSummary::generate()
{
    const PPx::CFString script = ResourcePath(kPerlScriptName, kPerlScriptFolderName);
    PPx::ThrowIfNilCF(script.Get());
    std::vector<std::string> arguments { script.GetUTF8() };
    const PPx::CFString logo = ResourcePath(kTrelvoLogoImgName, nullptr);
    if (logo.IsValid())
        arguments.push_back(logo.GetUTF8());
    else
        std::fprintf(stderr, "%s: [%d] Unable to find the logo image while constructing the Orbimenu Summary\n",
            kOurProductName, 83);

    // The temporary name is fixed and "/tmp" is everybody's: an entry that is not the user's own
    // stops the run, and the page is taken only from a file the script has just made.
    const uid_t user = getuid();
    const std::string temporary = mTmpFile.GetUTF8();
    if (!ClearOwnLeftover(temporary, user))
        return -1;
    const ChildEnd end = RunAndWaitAtMost("perl", arguments, sScriptTimeLimit);
    if (end == ChildEnd::kNotStarted)
        std::fprintf(stderr, "%s: cannot start perl for the Orbimenu Summary\n", kOurProductName);
    if (end == ChildEnd::kStopped) {
        std::fprintf(stderr,
            "%s: [%d] The Orbimenu Summary was not written within %g seconds; its script was stopped\n",
            kOurProductName, __LINE__, sScriptTimeLimit);
        // A page the script had begun is cut short: no page.
        ClearOwnLeftover(temporary, user);
    }
    const int result = end != ChildEnd::kStopped
            && CopyOwnFile(temporary, user, standin::files::HostPath(mDestination.GetUTF8()))
        ? 0
        : -1;
    LSLaunchItem(mDestination.UseRef());
    return result;
}

}
