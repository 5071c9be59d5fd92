#pragma once
// A control of the configuration window by its ID; null when the window has none.

#include <standin/toolkit.h>

inline HIViewRef FindWindowView(WindowRef window, OSType signature, SInt32 number)
{
    HIViewRef view = nullptr;
    HIViewFindByID(HIViewGetRoot(window), HIViewID { signature, number }, &view);
    return view;
}

inline void SetViewVisible(HIViewRef view, bool visible)
{
    if (view)
        HIViewSetVisible(view, visible);
}
