#pragma once
// The plug-in's Carbon handlers on the application target; user data: the adjustment manager.

#include <standin/events.h>

namespace qvx {

// Device events ('zphr' 1-6).
OSStatus ZephrinHandler(EventHandlerCallRef call, EventRef event, void* manager);
// Ends an adjustment when the user does something else; installed only while one runs.
OSStatus EndZephrinAdjHandler(EventHandlerCallRef call, EventRef event, void* manager);
// The host deactivated and activated.
OSStatus ContextSwitchHandler(EventHandlerCallRef call, EventRef event, void* manager);
// "Configure..." in the Hudlet window's attribute menu.
OSStatus FeedbackViewHandler(EventHandlerCallRef call, EventRef event, void* manager);

}
