#pragma once
// The standard application handler turns the quit command (kHICommandQuit) into the quit Apple
// event sent to the application itself, which the application answers (a window with unsaved
// changes may ask first). The Apple event library installs the sender; a program without one, or
// whose sender finds no quit handler, ends its application loop on the command.

namespace standin::events {

// Answers true when a quit handler of this process took the event.
using QuitEventSender = bool (*)();
// One sender per process; null removes it.
void SetQuitEventSender(QuitEventSender sender);

}
