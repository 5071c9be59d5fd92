#pragma once
// The script runner's record of its runs: one line per run, the exit status and then each
// argument (argv[0] first), separated by tabs, with backslash, tab and line end escaped.

#include <filesystem>
#include <string>
#include <vector>

namespace script_runner {

inline constexpr const char* kRunsFile = "osascript-runs";

struct Run {
    std::vector<std::string> arguments;
    int status = 0;
};

void AppendRun(const std::filesystem::path& file, const Run& run);
// The runs recorded in the stand-in runtime folder of this process (TRELVO_STANDIN_DIR).
std::vector<Run> RecordedRuns();
void ForgetRuns();
// The folder that holds the runner as "osascript" (for PATH).
std::filesystem::path RunnerFolder();

}
