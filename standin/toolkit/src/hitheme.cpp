/*
 * Carries out HITheme text calls through the theme text functions, and records theme sounds and
 * cursors instead of acting on them. Text drawing copies the string, truncates the copy to the box
 * width when asked, and draws it into a Rect made from the HIRect. The sound and cursor requests
 * are appended to lists that the toolkit accessors read and clear.
 */
#include "internal.h"

#include "standin/toolkit/hitheme.h"

#include <algorithm>

namespace {

std::vector<ThemeCursor>& Cursors()
{
    static std::vector<ThemeCursor> cursors;
    return cursors;
}

// Maps the flush onto the justification DrawThemeTextBox takes: 1 for centre, -1 for right, and -2
// for anything else, left included.
SInt16 Justification(HIThemeTextHorizontalFlush flush)
{
    switch (flush) {
    case kHIThemeTextHorizontalFlushCenter: return 1;
    case kHIThemeTextHorizontalFlushRight: return -1;
    default: return -2;
    }
}

}

OSStatus HIThemeDrawTextBox(CFStringRef text, const HIRect* bounds, HIThemeTextInfo* info, CGContextRef context,
    HIThemeOrientation)
{
    // Only version 0 of the info record is accepted.
    if (!text || !bounds || !info || !context || info->version != 0)
        return paramErr;
    CFMutableStringRef shown = CFStringCreateMutableCopy(nullptr, 0, text);
    Boolean truncated = false;
    // Middle truncation uses truncMiddle; any other non-none position truncates at the end. The
    // width is cut to SInt16.
    if (info->truncationPosition != kHIThemeTextTruncationNone)
        TruncateThemeText(shown, info->fontID, info->state, SInt16(bounds->size.width),
            info->truncationPosition == kHIThemeTextTruncationMiddle ? truncMiddle : truncEnd, &truncated);
    info->truncationHappened = truncated;
    // The Rect lists top, left, bottom, right. For example, bounds at (10, 20) with size 100×30
    // give {20, 10, 50, 110}.
    const Rect box { SInt16(bounds->origin.y), SInt16(bounds->origin.x), SInt16(bounds->origin.y + bounds->size.height),
        SInt16(bounds->origin.x + bounds->size.width) };
    const OSStatus status = DrawThemeTextBox(shown, info->fontID, info->state, false, &box,
        Justification(info->horizontalFlushness), context);
    CFRelease(shown);
    return status;
}

OSStatus HIThemeGetTextDimensions(CFStringRef text, CGFloat width, HIThemeTextInfo* info, CGFloat* outWidth,
    CGFloat* outHeight, CGFloat* outBaseline)
{
    if (!text || !info)
        return paramErr;
    Point size {};
    SInt16 baseline = 0;
    const OSStatus status = GetThemeTextDimensions(text, info->fontID, info->state, false, &size, &baseline);
    if (status != noErr)
        return status;
    if (outWidth)
        *outWidth = width > 0 ? std::min<CGFloat>(size.h, width) : CGFloat(size.h);
    if (outHeight)
        *outHeight = size.v;
    if (outBaseline)
        *outBaseline = baseline;
    return noErr;
}

namespace {

std::vector<ThemeSoundKind>& Sounds()
{
    static std::vector<ThemeSoundKind> sounds;
    return sounds;
}

}

OSStatus PlayThemeSound(ThemeSoundKind kind)
{
    Sounds().push_back(kind);
    return noErr;
}

OSStatus SetThemeCursor(ThemeCursor cursor)
{
    Cursors().push_back(cursor);
    return noErr;
}

namespace standin::toolkit {

const std::vector<ThemeCursor>& ThemeCursorsSet() { return Cursors(); }
void ClearThemeCursorsSet() { Cursors().clear(); }
const std::vector<ThemeSoundKind>& ThemeSoundsPlayed() { return Sounds(); }
void ClearThemeSoundsPlayed() { Sounds().clear(); }

}
