// Buttons' menus and content: objects the button holds a reference to, not bytes.
#include "internal.h"

#include <cstring>

using namespace standin::toolkit::detail;

namespace {

bool IsMenuTag(OSType tag) { return tag == kControlBevelButtonMenuRefTag || tag == kControlPopupButtonMenuRefTag; }

void HoldContent(ControlRef control, const ControlButtonContentInfo& content)
{
    if (content.contentType == kControlContentIconRef && content.u.iconRef)
        AcquireIconRef(content.u.iconRef);
    if (control->content.contentType == kControlContentIconRef && control->content.u.iconRef)
        ReleaseIconRef(control->content.u.iconRef);
    control->content = content;
}

// Copies one value out in the usual size-query manner. The size is reported first, so a call with
// a null buffer only learns the size and returns noErr. A buffer smaller than the value gets
// paramErr and is left untouched.
template <class T>
OSErr CopyOut(const T& value, Size bufferSize, void* buffer, Size* actualSize)
{
    if (actualSize)
        *actualSize = sizeof value;
    if (!buffer)
        return noErr;
    if (bufferSize < Size(sizeof value))
        return paramErr;
    std::memcpy(buffer, &value, sizeof value);
    return noErr;
}

}

namespace standin::toolkit::detail {

// Handles only the two menu tags and the bevel content tag. For these it returns true with the
// outcome in *status. For any other tag it returns false and leaves *status unset. The data must
// be exactly the size of the stored value: the menu tags carry a MenuRef itself, the content tag a
// whole ControlButtonContentInfo.
bool SetButtonData(ControlRef control, OSType tag, Size size, const void* data, OSErr* status)
{
    if (IsMenuTag(tag)) {
        MenuRef menu = nullptr;
        if (size != Size(sizeof menu)) {
            *status = paramErr;
            return true;
        }
        std::memcpy(&menu, data, sizeof menu);
        HoldMenu(control->menu, menu);
        *status = noErr;
        return true;
    }
    if (tag == kControlBevelButtonContentTag) {
        if (size != Size(sizeof(ControlButtonContentInfo))) {
            *status = paramErr;
            return true;
        }
        ControlButtonContentInfo content {};
        std::memcpy(&content, data, sizeof content);
        HoldContent(control, content);
        HIViewSetNeedsDisplay(control, true);
        *status = noErr;
        return true;
    }
    return false;
}

bool GetButtonData(ControlRef control, OSType tag, Size bufferSize, void* buffer, Size* actualSize, OSErr* status)
{
    // A control without a menu reports errDataNotSupported rather than handing back a null menu.
    if (IsMenuTag(tag)) {
        *status = control->menu ? CopyOut(control->menu, bufferSize, buffer, actualSize) : OSErr(errDataNotSupported);
        return true;
    }
    if (tag == kControlBevelButtonContentTag) {
        *status = CopyOut(control->content, bufferSize, buffer, actualSize);
        return true;
    }
    return false;
}

// Setting empty content gives up any icon the button holds through HoldContent. The menu slot is
// then handed a null menu.
void ReleaseButtonData(ControlRef control)
{
    HoldContent(control, ControlButtonContentInfo {});
    HoldMenu(control->menu, nullptr);
}

}

OSErr SetBevelButtonContentInfo(ControlRef button, ControlButtonContentInfoPtr content)
{
    if (!content)
        return paramErr;
    // Passes the full struct size, which is exactly what SetButtonData demands for this tag.
    return SetControlData(button, 0, kControlBevelButtonContentTag, sizeof *content, content);
}

OSErr GetBevelButtonContentInfo(ControlRef button, ControlButtonContentInfoPtr outContent)
{
    if (!outContent)
        return paramErr;
    return GetControlData(button, 0, kControlBevelButtonContentTag, sizeof *outContent, outContent, nullptr);
}
