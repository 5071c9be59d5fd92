#pragma once
// What the form window and its nib loading both ask of a toolkit view.

#include <standin/toolkit.h>

namespace standin::cocoa::detail {

// An edit-text view: typing goes into it and editing ends in it.
inline bool IsEditableText(HIViewRef view)
{
    ControlKind kind {};
    GetControlKind(view, &kind);
    return kind.kind == kControlKindEditUnicodeText || kind.kind == kControlKindEditText;
}

}
