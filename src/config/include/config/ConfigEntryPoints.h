#pragma once
// The core library's four entry points for the configuration application and the preference pane,
// which look them up by these plain names.

#include <standin/core.h>
#include <standin/toolkit_refs.h>

class CorvantConfigView;

extern "C" {

// The window's view in `parent`, or in a window of its own when `parent` is not a view; null when
// it cannot be made from the core's resources.
CorvantConfigView* CreateConfigView(HIViewRef parent, Boolean installMenuBar);
WindowRef GetWindowRef(CorvantConfigView* view);
// Asks the window to close as its close box would; 0 when the request was taken.
SInt32 ReadyToClose(CorvantConfigView* view);
void DeleteConfigView(CorvantConfigView* view);
}
