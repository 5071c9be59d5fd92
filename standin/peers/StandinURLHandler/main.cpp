// StandinURLHandler: stands in for the user's e-mail program and web browser. The scheme table
// maps "mailto", "http" and "https" to its bundle; Launch Services starts it with the URL as its
// argument. It records every URL it is handed in "StandinURLHandler.log" in the runtime folder,
// a mailto URL also decoded into its address, subject and body, then ends. It sends and fetches
// nothing.
//
// Log blocks: "url TEXT" (line breaks percent-escaped), then for mailto "address HEX",
// "subject HEX", "body HEX" (the decoded UTF-8 bytes), then "end".

#include <peer_text/hex.h>
#include <standin/process/registry.h>

#include <cctype>
#include <cstdio>
#include <strings.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

using peer_text::Hex;

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = char(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Percent escapes decoded; a broken escape stays as it is. "+" is itself in a mailto URL.
std::string PercentDecode(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
            out += char(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string OneLine(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += "%0A";
        else if (c == '\r')
            out += "%0D";
        else
            out += c;
    }
    return out;
}

std::string Record(const std::string& url)
{
    std::string block = "url " + OneLine(url) + "\n";
    if (url.size() >= 7 && strncasecmp(url.c_str(), "mailto:", 7) == 0) {
        std::string rest = url.substr(7);
        auto question = rest.find('?');
        std::string subject, body;
        std::string query = question == std::string::npos ? std::string() : rest.substr(question + 1);
        std::size_t at = 0;
        while (question != std::string::npos && at <= query.size()) {
            auto end = query.find('&', at);
            if (end == std::string::npos)
                end = query.size();
            std::string field = query.substr(at, end - at);
            auto equals = field.find('=');
            std::string name = field.substr(0, equals);
            for (char& c : name)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            std::string value = equals == std::string::npos ? std::string() : PercentDecode(field.substr(equals + 1));
            if (name == "subject")
                subject = value;
            else if (name == "body")
                body = value;
            at = end + 1;
        }
        block += "address " + Hex(PercentDecode(rest.substr(0, question))) + "\n";
        block += "subject " + Hex(subject) + "\nbody " + Hex(body) + "\n";
    }
    return block + "end\n";
}

}

int main(int argc, char** argv)
{
    try {
        auto log = standin::RuntimeDir() / "StandinURLHandler.log";
        int fd = open(log.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            std::perror("StandinURLHandler");
            return 1;
        }
        for (int i = 1; i < argc; ++i) {
            std::string block = Record(argv[i]);
            if (write(fd, block.data(), block.size()) != ssize_t(block.size())) {
                std::perror("StandinURLHandler");
                close(fd);
                return 1;
            }
        }
        close(fd);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "StandinURLHandler: %s\n", error.what());
        return 1;
    }
    return 0;
}
