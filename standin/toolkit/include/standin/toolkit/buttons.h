#pragma once
// Buttons' menus and content. A bevel button ('mhnd') or a pop-up button ('mhan') holds its menu:
// setting one retains it, the button releases it when replaced or disposed, reading answers it
// unretained. A bevel button's icon content is held the same way and drawn centred, with a small
// arrow beside it when the button has a menu.

#include "standin/icons.h"
#include "standin/toolkit/views.h"

enum : OSType {
    kControlBevelButtonContentTag = 'cont',
    kControlPopupButtonMenuHandleTag = 'mhan',
    kControlPopupButtonMenuRefTag = 'mhan',
};

using ControlContentType = SInt16;
enum : ControlContentType { kControlContentIconRef = 132 };
struct ControlButtonContentInfo {
    ControlContentType contentType;
    union {
        SInt16 resID;
        IconRef iconRef;
        CGImageRef imageRef;
    } u;
};
using ControlButtonContentInfoPtr = ControlButtonContentInfo*;

OSErr SetBevelButtonContentInfo(ControlRef button, ControlButtonContentInfoPtr content);
OSErr GetBevelButtonContentInfo(ControlRef button, ControlButtonContentInfoPtr outContent);
