#pragma once
// What the server answers, read from the script file at every request so a test can change it
// between requests. One instruction a line:
//   path PATH status CODE | redirect LOCATION | empty | delay SECONDS | silent | trickle | large BYTES | close
//   post true | false | fault CODE TEXT | fault-noint TEXT | unterminated | neither | not-utf8 | delay SECONDS | reset
// A path line applies to every method on that path; "post" to every POST that no path line takes.

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>

namespace registration_server {

struct PathAnswer {
    enum class Kind { Status, Redirect, Empty, Delay, Silent, Trickle, Large, Close };
    Kind kind = Kind::Status;
    int status = 200;
    std::string location;
    double seconds = 0;
    std::size_t bytes = 0;
};

struct PostAnswer {
    enum class Kind { True, False, Fault, FaultWithoutInt, Unterminated, Neither, NotUtf8, Delay, Reset };
    Kind kind = Kind::True;
    std::string faultCode;
    std::string text;
    double seconds = 0;
};

struct AnswerScript {
    std::map<std::string, PathAnswer> paths;
    PostAnswer post;
};

inline constexpr std::size_t kMaxScriptSize = 64 * 1024;
inline constexpr std::size_t kMaxLargeBody = 16 << 20;
inline constexpr double kMaxDelay = 600;

// A missing, unreadable or oversized file is the default script; lines it cannot read are skipped.
AnswerScript ReadAnswerScript(const std::filesystem::path& file);

}
