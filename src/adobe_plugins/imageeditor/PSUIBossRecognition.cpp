/*
 * Identifies which options bar the host shows from a signature: the four-character kinds of the
 * bar window's top-level controls in index order, each followed by a space. An exact match in
 * kSignatures gives a kind, and one row's kind is split further by the selected tool class.
 * Failing that, a bar of one or two controls is sorted by its pop-up titles and right edges.
 * SetToolbarID stores the result in mToolbarKind, kUnknownToolbar when no bar is found or nothing
 * matches, and calls mToolChangeCB only when the kind changed.
 */
#include "PSUIBoss.h"
#include "ToolbarActivation.h"

#include <string>
#include <vector>

namespace trl {

namespace {

struct SignatureKind {
    const char* signature;
    int kind;
};

const SignatureKind kSignatures[] = {
    {"popb upan popb upan upan ", 7},
    {"upan popb upan upan ", 8},
    {"upan upan upan upan ", 9},
    {"popb popb upan upan ", 11},
    {"popb rdio rdio ", 13},
    {"popb upan upan ", 1},
    {"popb popb upan ", 15},
};

std::string KindText(ControlRef control)
{
    ControlKind kind {};
    GetControlKind(control, &kind);
    std::string text;
    // The four bytes are taken from high to low, so the text reads in the usual four-character
    // order.
    for (int shift = 24; shift >= 0; shift -= 8)
        text += char((kind.kind >> shift) & 0xFF);
    return text;
}

// Non-lossy ASCII of at most 99 bytes; anything else compares as no title.
std::string AsciiTitle(ControlRef control)
{
    CFStringRef title = nullptr;
    CopyControlTitleAsCFString(control, &title);
    char buffer[100] = {};
    const bool converted = title && CFStringGetCString(title, buffer, sizeof buffer, kCFStringEncodingASCII);
    if (title)
        CFRelease(title);
    return converted ? std::string(buffer) : std::string();
}

SInt16 RightEdge(ControlRef control)
{
    Rect bounds {};
    GetControlBounds(control, &bounds);
    return bounds.right;
}

int RefineByTool(int kind)
{
    // Only kind 1 is refined; a tool class not listed here keeps 1.
    if (kind == 1)
        switch (selectedToolClass) {
        case 'ClTl': return 2;
        case 'PaTl': return 3;
        case 'ErTl': return 4;
        case 'HBTl': return 5;
        }
    return kind;
}

// Decided by the second control's right edge: 600 gives kUnknownToolbar, 410 gives 20, 322 with an
// unlisted tool class gives 22, and 300 gives 18.
int ModeKind(SInt16 right)
{
    if (right > 550)
        return PSUIBoss::kUnknownToolbar;
    if (right > 400)
        return 20;
    if ((right > 318 && right < 328) || (right > 339 && right < 345) || right > 350)
        switch (selectedToolClass) {
        case 'BlTl': return 21;
        case 'ShTl': return 23;
        case 'SrTl': return 24;
        default: return 22;
        }
    return 18;
}

int KindByCount(const std::vector<ControlRef>& controls, const std::string& signature)
{
    if (controls.size() == 1 && signature == "upan ") {
        const SInt16 right = RightEdge(controls[0]);
        // A lone field whose right edge is 193, 194 or beyond 200 gives 28; one at 198 gives 27.
        return right == 193 || right == 194 || right > 200 ? 28 : 27;
    }
    if (controls.size() == 2 && signature == "upan upan ")
        return RightEdge(controls[1]) > 400 ? 17 : 16;
    if (controls.size() == 2 && signature == "popb upan ") {
        const std::string title = AsciiTitle(controls[0]);
        if (title == "Mode:")
            return ModeKind(RightEdge(controls[1]));
        if (title == "Limits:")
            return 19;
        if (title == "Range:")
            return selectedToolClass == 'BrTl' ? 26 : 25;
    }
    return PSUIBoss::kUnknownToolbar;
}

}

void PSUIBoss::SetToolbarID()
{
    const int oldKind = mToolbarKind;
    // Reset first, so a missing bar or no match leaves kUnknownToolbar.
    mToolbarKind = kUnknownToolbar;
    FindToolbar();
    if (mToolbar) {
        ControlRef root = nullptr;
        GetRootControl(mToolbar, &root);
        UInt16 count = 0;
        CountSubControls(root, &count);
        std::vector<ControlRef> controls;
        std::string signature;
        // Sub-control indices start at 1; a failed lookup leaves that control out of both the list
        // and the signature.
        for (UInt16 i = 1; i <= count; ++i) {
            ControlRef control = nullptr;
            if (GetIndexedSubControl(root, i, &control) != noErr)
                continue;
            controls.push_back(control);
            signature += KindText(control) + " ";
        }
        // A row must match the whole signature exactly, trailing space included.
        for (const SignatureKind& row : kSignatures)
            if (signature == row.signature)
                mToolbarKind = RefineByTool(row.kind);
        // Kind 13 stays only when the second control's title is "Sampled"; otherwise it becomes
        // 14.
        if (mToolbarKind == 13 && (controls.size() < 2 || AsciiTitle(controls[1]) != "Sampled"))
            mToolbarKind = 14;
        if (mToolbarKind == kUnknownToolbar)
            mToolbarKind = KindByCount(controls, signature);
    }
    // The callback runs only on a change, so re-recognising the same bar calls nothing.
    if (mToolChangeCB && mToolbarKind != oldKind)
        mToolChangeCB();
}

}
