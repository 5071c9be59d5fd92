#pragma once
// The state and commands of the host's windows, options, brush panel, dialog and clipboard.

#include <optional>
#include <string>

namespace suitehost {

// key=value lines: window.N (front first), window.N.control.M, option.<tool>.<option>,
// clipboard.N.M, windowlog.N.
std::string WindowsState();
// The answer of a windows command, or nothing when the verb is not one of them.
std::optional<std::string> RunWindowsCommand(const std::string& verb, const std::string& rest);

}
