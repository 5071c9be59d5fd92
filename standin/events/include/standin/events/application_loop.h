#pragma once
// The application event loop run pass by pass by its caller, which wraps each pass (a Cocoa
// application empties an autorelease pool after every event) (ours).

namespace standin::events {

// Starts the loop as RunApplicationEventLoop does.
void BeginApplicationEventLoop();
// Runs one pass, waiting as long as it takes; false once QuitApplicationEventLoop was called.
bool RunApplicationEventLoopPass();

}
