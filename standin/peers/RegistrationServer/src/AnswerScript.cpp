/*
 * Turns the answer script into an AnswerScript. ReadAnswerScript checks the file's size, then
 * hands each line whose first word is "path" or "post" to ReadPathLine or ReadPostLine. Those two
 * fill the script only when the whole instruction reads. Lines with any other first word, and
 * instructions that fail, are dropped without touching what earlier lines set. Path answers are
 * keyed by the exact path text, so a later line for the same path replaces the earlier one, and
 * the last readable post line wins.
 */
#include "AnswerScript.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

namespace registration_server {

namespace {

// Accepts only a whole token that is a non-negative number, and the negated test also refuses NaN.
// Values above the limit are clamped, not refused, so "5000" for a delay becomes kMaxDelay. An
// empty token fails the parse.
bool ReadNumber(const std::string& text, double& value, double limit)
{
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !(value >= 0))
        return false;
    value = std::min(value, limit);
    return true;
}

std::string RestOfLine(std::istringstream& words)
{
    std::string rest;
    std::getline(words, rest);
    // Only leading spaces are dropped; the rest of the line, inner spaces included, is kept, so a
    // fault text can hold several words.
    auto start = rest.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : rest.substr(start);
}

void ReadPathLine(std::istringstream& words, AnswerScript& script)
{
    std::string path, kind, argument;
    words >> path >> kind;
    // Keys must start with a slash to match request paths, which Serve compares after cutting off
    // query and fragment.
    if (path.empty() || path[0] != '/')
        return;
    PathAnswer answer;
    double number = 0;
    if (kind == "status") {
        words >> argument;
        // The value is clamped at 999 first, then anything below 100 is refused; a fractional code
        // such as 404.5 truncates to 404.
        if (!ReadNumber(argument, number, 999) || number < 100)
            return;
        answer.kind = PathAnswer::Kind::Status;
        answer.status = int(number);
    } else if (kind == "redirect") {
        answer.kind = PathAnswer::Kind::Redirect;
        answer.location = RestOfLine(words);
        // The location is written verbatim into a response header, so an empty value or one
        // holding CR or LF is refused.
        if (answer.location.empty() || answer.location.find_first_of("\r\n") != std::string::npos)
            return;
    } else if (kind == "delay") {
        words >> argument;
        if (!ReadNumber(argument, number, kMaxDelay))
            return;
        answer.kind = PathAnswer::Kind::Delay;
        answer.seconds = number;
    } else if (kind == "large") {
        words >> argument;
        if (!ReadNumber(argument, number, double(kMaxLargeBody)))
            return;
        answer.kind = PathAnswer::Kind::Large;
        // Truncates toward zero; the clamp keeps the size at most kMaxLargeBody.
        answer.bytes = std::size_t(number);
    } else if (kind == "empty") {
        answer.kind = PathAnswer::Kind::Empty;
    } else if (kind == "silent") {
        answer.kind = PathAnswer::Kind::Silent;
    } else if (kind == "trickle") {
        answer.kind = PathAnswer::Kind::Trickle;
    } else if (kind == "close") {
        answer.kind = PathAnswer::Kind::Close;
    } else {
        return;
    }
    script.paths[path] = answer;
}

void ReadPostLine(std::istringstream& words, AnswerScript& script)
{
    std::string kind;
    words >> kind;
    PostAnswer answer;
    if (kind == "true") {
        answer.kind = PostAnswer::Kind::True;
    } else if (kind == "false") {
        answer.kind = PostAnswer::Kind::False;
    } else if (kind == "fault") {
        answer.kind = PostAnswer::Kind::Fault;
        // Takes the next whitespace-separated word as the code, or leaves it empty when the line
        // ends there. XmlRpcAnswer escapes it and places it in an int element.
        words >> answer.faultCode;
        answer.text = RestOfLine(words);
    } else if (kind == "fault-noint") {
        answer.kind = PostAnswer::Kind::FaultWithoutInt;
        answer.text = RestOfLine(words);
    } else if (kind == "unterminated") {
        answer.kind = PostAnswer::Kind::Unterminated;
    } else if (kind == "neither") {
        answer.kind = PostAnswer::Kind::Neither;
    } else if (kind == "not-utf8") {
        answer.kind = PostAnswer::Kind::NotUtf8;
    } else if (kind == "reset") {
        answer.kind = PostAnswer::Kind::Reset;
    } else if (kind == "delay") {
        std::string argument;
        words >> argument;
        if (!ReadNumber(argument, answer.seconds, kMaxDelay))
            return;
        answer.kind = PostAnswer::Kind::Delay;
    } else {
        return;
    }
    script.post = answer;
}

}

AnswerScript ReadAnswerScript(const std::filesystem::path& file)
{
    AnswerScript script;
    // An empty path means no script. The default has no path entries and answers every POST with
    // true.
    if (file.empty())
        return script;
    std::error_code error;
    auto size = std::filesystem::file_size(file, error);
    // A missing file fails file_size and lands here too. Files over kMaxScriptSize are ignored
    // whole rather than read in part.
    if (error || size > kMaxScriptSize)
        return script;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "path")
            ReadPathLine(words, script);
        else if (first == "post")
            ReadPostLine(words, script);
    }
    return script;
}

}
