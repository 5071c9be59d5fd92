/*
 * Runs the control commands sent over the process socket. The handler splits a frame's payload at
 * newlines into words. RunControl picks the command by its first word and word count, and either
 * edits the reply script, reads or clears the command port's request log, or stops the server. The
 * result goes back in a reply frame.
 */
#include "ControlService.h"

#include "ControlFrames.h"

#include <charconv>
#include <cstdio>

namespace command_server {

namespace {

std::vector<std::string> SplitWords(const standin::Bytes& payload)
{
    // Starting with one empty word means an empty payload yields one empty word, and a trailing
    // newline adds an empty last word, so "quit\n" has two words and is refused.
    std::vector<std::string> words(1);
    for (UInt8 byte : payload) {
        if (byte == '\n')
            words.emplace_back();
        else
            words.back() += char(byte);
    }
    return words;
}

std::string Hex(const std::string& bytes)
{
    std::string text;
    char pair[3];
    for (unsigned char byte : bytes) {
        // Each byte becomes two lowercase hex digits, so "GET" becomes "474554"; the buffer of
        // three leaves room for snprintf's terminator.
        std::snprintf(pair, sizeof pair, "%02x", byte);
        text += pair;
    }
    return text;
}

bool ParseDelay(const std::string& text, int& delay)
{
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), delay);
    // The whole text must be a non-negative decimal: "250" passes, while "-1", "25ms" and "" fail.
    return error == std::errc() && end == text.data() + text.size() && delay >= 0;
}

}

ControlResult RunControl(const std::vector<std::string>& words, ReplyScript& script, RequestService* service,
                         const std::function<void()>& quit)
{
    const std::string verb = words.empty() ? "" : words[0];
    // answer PREFIX TEXT [DELAY]: requests starting with PREFIX get TEXT, after DELAY milliseconds
    // when given; an existing rule for PREFIX is replaced.
    if (verb == "answer" && (words.size() == 3 || words.size() == 4)) {
        Reply reply { Reply::Kind::kAnswer, words[2], 0 };
        if (words.size() == 4 && !ParseDelay(words[3], reply.delayMS))
            return { false, "bad delay\n" };
        script.Set(words[1], reply);
        return { true, "" };
    }
    if ((verb == "close" || verb == "never") && words.size() == 2) {
        script.Set(words[1], { verb == "close" ? Reply::Kind::kClose : Reply::Kind::kNever, "", 0 });
        return { true, "" };
    }
    if (verb == "requests" && words.size() == 1) {
        std::string text;
        // Without a command port the log is empty, but the command still succeeds.
        if (service)
            for (const auto& request : service->requests())
                text += Hex(request) + "\n";
        return { true, text };
    }
    if (verb == "clear" && words.size() == 1) {
        if (service)
            service->ClearRequests();
        return { true, "" };
    }
    if (verb == "quit" && words.size() == 1) {
        quit();
        return { true, "" };
    }
    return { false, "unknown command\n" };
}

void InstallControl(ReplyScript& script, RequestService* service, std::function<void()> quit)
{
    standin::RegisterMessageKind(kControlFrame, [&script, service, quit](standin::Connection& connection,
                                                                         standin::Frame frame) {
        const ControlResult result = RunControl(SplitWords(frame.payload), script, service, quit);
        // The status line always comes first and the command's text follows it, so a refused
        // command reads "error\nunknown command\n".
        const std::string reply = (result.ok ? "ok\n" : "error\n") + result.text;
        connection.Send({ kControlReplyFrame, standin::Bytes(reply.begin(), reply.end()) });
    });
}

}
