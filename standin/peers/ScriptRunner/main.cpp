// ScriptRunner: stands in for the AppleScript interpreter behind NSAppleScript. It takes the script
// text as its one argument and answers one line on standard output:
//   "result <integer>"                          for  return <integer>
//   "error -2700\t\t<message>"                  for  error "<message>"
//   "error -2700\t<application>\t<message>"     for  tell application "<application>" to error "<message>"
//   "error -2741\t\t<syntax message>"           for anything else
// and the media-player helper's three volume scripts, exactly as written (VolumeScripts.h).
// Blanks and line ends around the script and its words do not matter.

#include "VolumeScripts.h"

#include <cstdio>
#include <optional>
#include <regex>
#include <string>

namespace {

std::string Answer(const std::string& script)
{
    static const std::regex returnInteger(R"re(^\s*return\s+(-?[0-9]{1,10})\s*$)re");
    static const std::regex plainError(R"re(^\s*error\s+"([^"\n]*)"\s*$)re");
    static const std::regex appError(R"re(^\s*tell\s+application\s+"([^"\n]*)"\s+to\s+error\s+"([^"\n]*)"\s*$)re");
    if (auto volume = script_runner::AnswerVolumeScript(script))
        return *volume;
    std::smatch match;
    if (std::regex_match(script, match, returnInteger)) {
        long long value = std::stoll(match[1].str());
        if (value >= INT32_MIN && value <= INT32_MAX)
            return "result " + std::to_string(value);
        return "error -2702\t\tThe result is not a 32-bit integer.";
    }
    if (std::regex_match(script, match, plainError))
        return "error -2700\t\t" + match[1].str();
    if (std::regex_match(script, match, appError))
        return "error -2700\t" + match[1].str() + "\t" + match[2].str();
    return "error -2741\t\tExpected end of line but found unknown token.";
}

}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: ScriptRunner <script text>\n");
        return 2;
    }
    std::printf("%s\n", Answer(argv[1]).c_str());
    return 0;
}
