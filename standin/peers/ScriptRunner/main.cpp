// The script runner ("osascript"): runs `-e text` (one or more, joined by line ends) or a script
// file through the AppleScript stand-in, prints the result, or the error on standard error and
// exits 1. Every run is appended to "osascript-runs" in the stand-in runtime folder.

#include "script_runner/runs.h"

#include <standin/cocoa.h>
#include <standin/process/registry.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A first argument other than "-e" is a file path read whole. Otherwise the arguments must come in
// "-e text" pairs joined by line ends, so "-e a -e b" gives "a\nb". On failure it returns nullopt
// with `problem` set.
std::optional<std::string> Source(const std::vector<std::string>& arguments, std::string& problem)
{
    if (arguments.empty()) {
        problem = "usage: osascript -e text ... | script-path";
        return std::nullopt;
    }
    if (arguments.front() != "-e") {
        // Only the first argument is used as the file; any further arguments are ignored.
        std::ifstream file(arguments.front(), std::ios::binary);
        if (!file) {
            problem = "can't open " + arguments.front();
            return std::nullopt;
        }
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }
    std::string source;
    for (std::size_t i = 0; i < arguments.size(); i += 2) {
        // A stray argument or a final "-e" with no text fails the whole run.
        if (arguments[i] != "-e" || i + 1 >= arguments.size()) {
            problem = "usage: osascript -e text ... | script-path";
            return std::nullopt;
        }
        if (!source.empty())
            source += "\n";
        source += arguments[i + 1];
    }
    return source;
}

int Run(const std::vector<std::string>& arguments)
{
    std::string problem;
    const std::optional<std::string> source = Source(arguments, problem);
    if (!source) {
        std::fprintf(stderr, "osascript: %s\n", problem.c_str());
        return 1;
    }
    // The pool lives until Run returns, around the script's creation and execution.
    NSAutoreleasePool pool;
    CFStringRef text = standin::cf::CreateStringUtf8(*source);
    NSAppleScript script(text);
    // Our created string is released once the script object has been built from it.
    CFRelease(text);
    CFDictionaryRef error = nullptr;
    // A result is an integer only, printed in decimal with exit status 0.
    const std::optional<SInt32> result = script.executeAndReturnError(&error);
    if (result) {
        std::printf("%d\n", int(*result));
        return 0;
    }
    std::string message = "script error";
    // The message from the error dictionary replaces the generic "script error" when it is
    // present.
    if (error) {
        if (auto value = static_cast<CFStringRef>(CFDictionaryGetValue(error, NSAppleScriptErrorMessage)))
            message = standin::cf::ToUtf8(value);
    }
    std::fprintf(stderr, "osascript: %s\n", message.c_str());
    return 1;
}

}

int main(int argc, char** argv)
{
    // argv[0] stays in `all` for the run record but is left out of what Run parses.
    std::vector<std::string> all(argv, argv + argc);
    const std::vector<std::string> arguments(all.begin() + 1, all.end());
    const int status = Run(arguments);
    // The result is flushed before recording, so it is already out if recording throws.
    std::fflush(stdout);
    try {
        // A failure to record is reported on standard error but never changes the exit status.
        script_runner::AppendRun(standin::RuntimeDir() / script_runner::kRunsFile, { all, status });
    } catch (const std::exception& error) {
        std::fprintf(stderr, "osascript: cannot record the run: %s\n", error.what());
    }
    return status;
}
