/*
 * Stores a help-content callback for each control and asks it for the tag at a screen point. The
 * callback is kept as raw pointer bytes in the control's property map, and CallbackOf reads it
 * back only when the stored size matches a pointer. HelpTagAt finds the frontmost visible window
 * under the point, walks up from the hit view to the nearest control with a callback, then asks it
 * to supply content and dispose of it. HMHideTag only counts calls, for HelpTagHideCount to read
 * back.
 */
#include "internal.h"

#include "standin/toolkit/help_tags.h"

#include <cstring>

using namespace standin::toolkit::detail;

namespace {

// Kept among the control's properties, so that it ends with the control.
const std::pair<OSType, OSType> kCallbackProperty { 'HMgr', 'ccbk' };

// Counts HMHideTag calls; nothing resets it.
unsigned g_hides = 0;

HMControlContentUPP CallbackOf(ControlRef control)
{
    if (!IsLiveControl(control))
        return nullptr;
    const auto found = control->properties.find(kCallbackProperty);
    if (found == control->properties.end() || found->second.size() != sizeof(HMControlContentUPP))
        return nullptr;
    HMControlContentUPP callback = nullptr;
    std::memcpy(&callback, found->second.data(), sizeof callback);
    return callback;
}

// Text that does not fit in 1024 bytes with its terminator comes out empty, because
// CFStringGetCString then fails.
std::string Utf8(CFStringRef text)
{
    char buffer[1024] = {};
    return text && CFStringGetCString(text, buffer, sizeof buffer, kCFStringEncodingUTF8) ? buffer : "";
}

}

OSStatus HMInstallControlContentCallback(ControlRef control, HMControlContentUPP callback)
{
    if (!IsLiveControl(control))
        return errUnknownControl;
    // A null callback removes the stored one instead of storing null.
    if (callback) {
        std::vector<unsigned char> bytes(sizeof callback);
        std::memcpy(bytes.data(), &callback, sizeof callback);
        control->properties[kCallbackProperty] = std::move(bytes);
    } else {
        control->properties.erase(kCallbackProperty);
    }
    return noErr;
}

OSStatus HMGetControlContentCallback(ControlRef control, HMControlContentUPP* outCallback)
{
    if (!IsLiveControl(control) || !outCallback)
        return errUnknownControl;
    *outCallback = CallbackOf(control);
    return noErr;
}

OSStatus HMHideTag()
{
    ++g_hides;
    return noErr;
}

namespace standin::toolkit {

HelpTag HelpTagAt(Point global)
{
    HelpTag tag;
    // Iterates over a copy, so changes to the window order during the callback cannot disturb the
    // loop.
    for (WindowRef window : std::vector<WindowRef>(WindowOrder())) {
        if (!window->visible || !window->root || !CGRectContainsPoint(window->bounds, CGPointMake(global.h, global.v)))
            continue;
        const HIPoint inWindow = CGPointMake(global.h - window->bounds.origin.x, global.v - window->bounds.origin.y);
        HIViewRef view = nullptr;
        HIViewGetSubviewHit(window->root, &inWindow, true, &view);
        HMControlContentUPP callback = nullptr;
        // Climbs the superviews until a live control with a callback is found. No callback up to
        // the root gives an empty tag.
        while (IsLiveControl(view) && !(callback = CallbackOf(view)))
            view = HIViewGetSuperview(view);
        // Only the frontmost window containing the point is consulted; windows behind it are never
        // tried.
        if (!callback)
            return tag;
        HMHelpContentRec content {};
        HMContentProvidedType provided = kHMContentNotProvided;
        callback(view, global, kHMSupplyContent, &provided, &content);
        if (provided == kHMContentProvided) {
            tag.shown = true;
            tag.hotRect = content.absHotRect;
            tag.side = content.tagSide;
            if (content.content[0].contentType == kHMCFStringContent)
                tag.text = Utf8(content.content[0].u.tagCFString);
            if (content.content[1].contentType == kHMCFStringContent)
                tag.extended = Utf8(content.content[1].u.tagCFString);
        }
        // The dispose call follows the supply call whether or not content was provided.
        callback(view, global, kHMDisposeContent, &provided, &content);
        return tag;
    }
    return tag;
}

unsigned HelpTagHideCount() { return g_hides; }

}
