#pragma once
// The state and commands of the drawing application's model: art, selection, tools, notifiers and
// the document view.

#include <optional>
#include <string>

namespace suitehost {

// key=value lines: tool.name, art.N, notifier.registration.N, notifier.call.N, view, drawingevent.N,
// redraws, memory.outstanding.
std::string DrawingState();
// The answer of a drawing command, or nothing when the verb is not one of them.
std::optional<std::string> RunDrawingCommand(const std::string& verb, const std::string& rest);

}
