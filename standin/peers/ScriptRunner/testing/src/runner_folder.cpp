/*
 * Answers the folder of the built runner, whose path is fixed at compile time as
 * SCRIPT_RUNNER_PATH.
 */
#include "script_runner/runs.h"

namespace script_runner {

std::filesystem::path RunnerFolder()
{
    return std::filesystem::path(SCRIPT_RUNNER_PATH).parent_path();
}

}
