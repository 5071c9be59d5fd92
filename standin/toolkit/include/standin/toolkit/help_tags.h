#pragma once
// Help tags with a content callback per control. Nothing is shown on screen: a test asks for the
// tag at a global point (`HelpTagAt`), which calls the callback of the view under that point (or
// of its nearest enclosing view that has one) to supply and then to dispose of the content.

#include "standin/toolkit/help_types.h"
#include "standin/toolkit/views.h"

#include <string>

enum : HMTagDisplaySide {
    kHMOutsideTopCenterAligned = 13,
};

using HMControlContentProcPtr = OSStatus (*)(ControlRef control, Point globalMouse, HMContentRequest request,
    HMContentProvidedType* outContentProvided, HMHelpContentPtr ioHelpContent);
using HMControlContentUPP = HMControlContentProcPtr;

inline HMControlContentUPP NewHMControlContentUPP(HMControlContentProcPtr proc) { return proc; }
inline void DisposeHMControlContentUPP(HMControlContentUPP) { }

// errUnknownControl for a control that is not live; a null callback removes it.
OSStatus HMInstallControlContentCallback(ControlRef control, HMControlContentUPP callback);
OSStatus HMGetControlContentCallback(ControlRef control, HMControlContentUPP* outCallback);
OSStatus HMHideTag();

namespace standin::toolkit {

struct HelpTag {
    bool shown = false;     // the callback provided content
    std::string text;       // content 0 ('cfst'), UTF-8
    std::string extended;   // content 1
    Rect hotRect {};
    HMTagDisplaySide side = kHMDefaultSide;
};
// The tag that would show with the mouse at the global point, over a visible window of the process.
HelpTag HelpTagAt(Point global);
// How often HMHideTag was called.
unsigned HelpTagHideCount();

}
