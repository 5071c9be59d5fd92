#pragma once
// The state and commands of the image editor's document view: titles, zoom, scroll bars, the
// focus, the input the document took and the host's zoom-with-scroll-wheel preference.

#include <optional>
#include <string>

namespace suitehost {

// key=value lines: document.N.title, document.N.zoom, document.N.scroll.horizontal and .vertical,
// document.zoomwheel, focus.user, focus.keyboard, event.N.
std::string DocumentState();
// The answer of a document command, or nothing when the verb is not one of them.
std::optional<std::string> RunDocumentCommand(const std::string& verb, const std::string& rest);

}
