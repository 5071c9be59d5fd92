/*
 * Writes each received request into the log file as one text block. Method, path and header fields
 * are flattened to single lines, while the body and any decoded <base64> parameters are written in
 * hex. Record builds the whole block first and holds the mutex only while appending, so blocks
 * from concurrent connection threads do not interleave.
 */
#include "RequestLog.h"

#include <peer_text/hex.h>

#include <fcntl.h>
#include <unistd.h>

namespace registration_server {

using peer_text::Hex;

namespace {

int Sextet(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Header text goes on one log line whatever it holds.
std::string OneLine(std::string text)
{
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text;
}

}

std::optional<std::string> DecodeBase64(std::string_view text)
{
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    int padding = 0;
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t')
            continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        // A data character after any '=' is refused, as is any character outside the alphabet.
        int value = Sextet(c);
        if (value < 0 || padding)
            return std::nullopt;
        buffer = (buffer << 6) | unsigned(value);
        bits += 6;
        // Emits a byte once eight bits are pending, and the mask drops the older bits. "TWE="
        // gives sextets 19, 22 and 4: the second completes 'M', the third 'a' and leaves 2 bits,
        // so the result is "Ma".
        if (bits >= 8) {
            bits -= 8;
            out += char((buffer >> bits) & 0xFF);
        }
    }
    // Six or more leftover bits mean a lone final character, as in "TWFhY", which is refused. More
    // than two '=' are refused too.
    if (padding > 2 || bits >= 6)
        return std::nullopt;
    return out;
}

std::vector<std::string> Base64Parameters(const std::string& body)
{
    std::vector<std::string> parameters;
    const std::string open = "<base64>", close = "</base64>";
    std::size_t at = 0;
    while ((at = body.find(open, at)) != std::string::npos) {
        auto start = at + open.size();
        auto end = body.find(close, start);
        if (end == std::string::npos)
            break;
        auto decoded = DecodeBase64(std::string_view(body).substr(start, end - start));
        // An undecodable element still takes a slot, as an empty string, so parameter positions
        // stay aligned. An unclosed <base64> ends the scan.
        parameters.push_back(decoded ? *decoded : std::string());
        at = end + close.size();
    }
    return parameters;
}

RequestLog::RequestLog(std::filesystem::path file) : m_file(std::move(file)) { }

void RequestLog::Record(const HttpRequest& request)
{
    std::string block = "request\nmethod " + OneLine(request.method) + "\npath " + OneLine(request.path) + "\n";
    for (auto& [name, value] : request.headers)
        block += "header " + OneLine(name) + ": " + OneLine(value) + "\n";
    block += "body " + Hex(request.body) + "\n";
    for (auto& parameter : Base64Parameters(request.body))
        block += "parameter " + Hex(parameter) + "\n";
    block += "end\n";
    std::lock_guard lock(m_mutex);
    // The file is opened per record with O_APPEND, so each block lands at the end, and it is
    // created owner-only. If it cannot be opened, the record is dropped.
    int fd = open(m_file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    std::size_t written = 0;
    // Repeats after partial writes and gives up on the first error.
    while (written < block.size()) {
        ssize_t n = write(fd, block.data() + written, block.size() - written);
        if (n <= 0)
            break;
        written += std::size_t(n);
    }
    close(fd);
}

}
