#pragma once
// Running a helper program as a child: found on the command search path, given an argument
// vector (never a shell command line), and waited for.

#include <string>
#include <vector>

// Runs `program` with `arguments` (argv[0] is the program's name) and waits for it to end.
// Returns false when it could not be started.
bool RunAndWait(const std::string& program, const std::vector<std::string>& arguments);
