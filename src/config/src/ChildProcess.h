#pragma once
// Running a helper program as a child: found on the command search path, given an argument
// vector (never a shell command line), and waited for.

#include <string>
#include <vector>

enum class ChildEnd { kEnded, kNotStarted, kStopped };

// Runs `program` with `arguments` (argv[0] is the program's name) and waits for it to end; after
// `mostSeconds` (when above 0) a child still running is killed (kStopped).
ChildEnd RunAndWaitAtMost(const std::string& program, const std::vector<std::string>& arguments, double mostSeconds);

// Without a time limit; false when it could not be started.
inline bool RunAndWait(const std::string& program, const std::vector<std::string>& arguments)
{
    return RunAndWaitAtMost(program, arguments, 0) != ChildEnd::kNotStarted;
}
