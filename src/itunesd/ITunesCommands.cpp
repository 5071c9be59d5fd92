/*
 * Parses the helper's command requests and carries them out. WPICallback splits the UTF-8 text at
 * the first "=" into a kind and an argument and matches the kind case-insensitively against the
 * four known kinds. It passes the argument to a step of the shared ITunesDynMgr session or to a
 * volume step. A failing step beeps and answers 2 when its argument cannot be decoded, or 4 when
 * the manager reports an error.
 */
#include "ITunesCommands.h"

#include "ITunesDynMgr.h"
#include "ITunesProduct.h"
#include "MacITunesUtils.h"

#include <cstdio>
#include <standin/ppx.h>

const CFStringRef kCorvantCmdSeparatorCF = CFSTR("=");
const CFStringRef kCorvantCmdKindDynBeginCF = CFSTR("DynamicBegin");
const CFStringRef kCorvantCmdKindDynChangeCF = CFSTR("DynamicChange");
const CFStringRef kCorvantCmdKindDynEndCF = CFSTR("DynamicEnd");
const CFStringRef kCorvantDynCmdEndAbortCF = CFSTR("Abort");
const CFStringRef kCorvantCommandKindToolCF = CFSTR("Tool");
const CFStringRef kCorvantCmdParamSeparatorCF = CFSTR(",");
const CFStringRef kCorvantCmdITunesVolIncrCF = CFSTR("iTunesCmdVolIncr");
const CFStringRef kCorvantCmdITunesVolDecrCF = CFSTR("iTunesCmdVolDecr");

namespace {

constexpr SInt32 kVolumeStep = 10;

using itunesd::kOurProductName;

// Case-insensitive equality of the whole strings, so "dynamicbegin" matches the DynamicBegin kind.
bool Is(CFStringRef text, CFStringRef constant)
{
    return CFStringCompare(text, constant, kCFCompareCaseInsensitive) == kCFCompareEqualTo;
}

// Beeps once and passes the given code through as the reply.
int Fail(int answer)
{
    SysBeep(1);
    return answer;
}

int BeginSession(CFStringRef argument)
{
    // The argument is comma-separated and the attribute is its second field; the first field is
    // not used. E.g. "x,0" begins a session for attribute 0, the volume.
    PPx::CFArray fields(CFStringCreateArrayBySeparatingStrings(nullptr, argument, kCorvantCmdParamSeparatorCF),
                        PPx::retain_No);
    if (fields.GetCount() < 2) {
        std::fprintf(stderr, "%s: [%d] WPICallback: wrong number of parameters in dyn attribute: %d\n",
                     kOurProductName, __LINE__, int(fields.GetCount()));
        return Fail(2);
    }
    const SInt32 attribute = CFStringGetIntValue(static_cast<CFStringRef>(fields.GetValueAt(1)));
    // CFStringGetIntValue saturates out-of-range text to these two values, so both are refused as
    // undecodable, also when they are written literally.
    if (attribute == INT32_MAX || attribute == INT32_MIN) {
        std::fprintf(stderr, "%s: [%d] %s\n", kOurProductName, __LINE__, "WPICallback: error decoding dyn attribute");
        return Fail(2);
    }
    // The attribute is not range-checked here; the manager reads the start value only for the
    // volume and uses 50 for any other. Its send of that start value is what can fail.
    if (Trelvo::ITunesDynMgr::instance().beginDynamicSession(ITunesAttrId(attribute), true) != 0)
        return Fail(4);
    return 0;
}

int ChangeValue(CFStringRef argument)
{
    const double value = CFStringGetDoubleValue(argument);
    // The value must round to a 32-bit integer; NaN and infinities are refused with 2.
    if (!Trelvo::ITunesDynMgr::fitsVolume(value)) {
        std::fprintf(stderr, "%s: [%d] %s\n", kOurProductName, __LINE__, "WPICallback: error decoding dyn value");
        return Fail(2);
    }
    // 4 when the session's attribute is not the volume or the volume script fails.
    if (Trelvo::ITunesDynMgr::instance().doChange(value) != 0)
        return Fail(4);
    return 0;
}

int StepVolume(CFStringRef argument)
{
    // The script runner's status is returned as is (0 or -1); an unknown argument does nothing and
    // answers 0.
    if (Is(argument, kCorvantCmdITunesVolIncrCF))
        return int(qvx::ChangeITunesVolumeWithDelta(kVolumeStep));
    if (Is(argument, kCorvantCmdITunesVolDecrCF))
        return int(qvx::ChangeITunesVolumeWithDelta(-kVolumeStep));
    return 0;
}

}

int WPICallback(unsigned char* request)
{
    // A null request is answered 0, like a kind that is not acted on.
    if (!request)
        return 0;
    PPx::CFString text(CFStringCreateWithCString(nullptr, reinterpret_cast<const char*>(request), kCFStringEncodingUTF8),
                       PPx::retain_No);
    // Bytes that do not convert from UTF-8 give no string and are answered 0.
    if (!text.IsValid())
        return 0;
    PPx::CFString kind;
    PPx::CFString argument;
    const CFRange separator = CFStringFind(text.Get(), kCorvantCmdSeparatorCF, 0);
    // Without "=", the whole text is the kind and the argument is empty: "DynamicEnd" alone takes
    // the non-abort end.
    if (separator.location == kCFNotFound) {
        kind = text;
        argument = PPx::CFString(CFSTR(""), PPx::retain_Yes);
    } else {
        const CFIndex length = CFStringGetLength(text.Get());
        kind = PPx::CFString(CFStringCreateWithSubstring(nullptr, text.Get(), CFRangeMake(0, separator.location)),
                             PPx::retain_No);
        // Only the first "=" splits, so in "Tool=a=b" the argument is "a=b".
        const CFIndex rest = separator.location + separator.length;
        argument = PPx::CFString(CFStringCreateWithSubstring(nullptr, text.Get(), CFRangeMake(rest, length - rest)),
                                 PPx::retain_No);
    }
    if (Is(kind.Get(), kCorvantCmdKindDynBeginCF))
        return BeginSession(argument.Get());
    if (Is(kind.Get(), kCorvantCmdKindDynChangeCF))
        return ChangeValue(argument.Get());
    if (Is(kind.Get(), kCorvantCmdKindDynEndCF)) {
        // Any other argument, the empty one included, ends rather than aborts; both answer 0.
        if (Is(argument.Get(), kCorvantDynCmdEndAbortCF))
            Trelvo::ITunesDynMgr::instance().abortDynamicSession();
        else
            Trelvo::ITunesDynMgr::instance().endDynamicSession();
        return 0;
    }
    if (Is(kind.Get(), kCorvantCommandKindToolCF))
        return StepVolume(argument.Get());
    return 0;
}
