/*
 * Implements both sides of a host's state and command frames over the process socket. Clients go
 * through Exchange, which tries each registered process of the host's name in turn and takes the
 * first reply of the same frame kind. On the host side, ServeFrames registers one handler per
 * kind. A command reply starts with a status byte, 0 for done and 1 for refused, followed by the
 * text.
 */
#include "peer_control/peer_control.h"

#include "standin/process/registry.h"
#include "standin/process/socket.h"

#include <cstdio>
#include <sstream>

namespace peer_control {

namespace {

std::optional<standin::Frame> Exchange(const Frames& frames, FourCharCode kind, const std::string& payload,
    double timeout_seconds)
{
    for (const auto& process : standin::ListProcesses()) {
        if (process.name != frames.processName)
            continue;
        auto channel = standin::ProcessChannel::Open(process.pid);
        // A process whose channel cannot be opened or sent to is skipped, and so is one that
        // answers with another kind or not at all.
        if (!channel || !channel->Send({ kind, standin::Bytes(payload.begin(), payload.end()) }))
            continue;
        // The host answers on the real clock even when the caller's clock is virtual.
        auto frame = channel->Receive(
            standin::Clock::IsVirtual() ? std::nullopt : std::optional(standin::Clock::Now() + timeout_seconds));
        if (frame && frame->kind == kind)
            return frame;
    }
    return std::nullopt;
}

// A status of -1, the default, leaves out the status byte, as the state reply does.
void Reply(standin::Connection& connection, FourCharCode kind, const std::string& text, int status = -1)
{
    standin::Bytes payload;
    if (status >= 0)
        payload.push_back(UInt8(status));
    payload.insert(payload.end(), text.begin(), text.end());
    connection.Send({ kind, std::move(payload) });
}

}

std::optional<std::string> RequestState(const Frames& frames, double timeout_seconds)
{
    auto frame = Exchange(frames, frames.state, "", timeout_seconds);
    if (!frame)
        return std::nullopt;
    return std::string(frame->payload.begin(), frame->payload.end());
}

std::optional<CommandReply> SendCommand(const Frames& frames, const std::string& line, double timeout_seconds)
{
    auto frame = Exchange(frames, frames.command, line, timeout_seconds);
    // An empty payload has no status byte and counts as no answer.
    if (!frame || frame->payload.empty())
        return std::nullopt;
    // Any status other than 0 reads as refused.
    return CommandReply { frame->payload[0] == 0, std::string(frame->payload.begin() + 1, frame->payload.end()) };
}

std::vector<std::string> Words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    // Splits on any whitespace, so repeated blanks give no empty words.
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

void ServeFrames(const Frames& frames, std::function<std::string()> dump,
    std::function<CommandReply(const std::string& line)> run)
{
    const FourCharCode state = frames.state;
    const FourCharCode command = frames.command;
    standin::RegisterMessageKind(state, [state, dump = std::move(dump)](standin::Connection& connection, standin::Frame) {
        Reply(connection, state, dump());
    });
    standin::RegisterMessageKind(command,
        [command, run = std::move(run)](standin::Connection& connection, standin::Frame frame) {
            const CommandReply reply = run(std::string(frame.payload.begin(), frame.payload.end()));
            Reply(connection, command, reply.text, reply.done ? 0 : 1);
        });
}

int ControlMain(const Frames& frames, const char* program, int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s state | <command...>\n", program);
        return 2;
    }
    // "state" followed by more words is sent as a command line instead.
    if (std::string(argv[1]) == "state" && argc == 2) {
        auto dump = RequestState(frames, 10);
        if (!dump) {
            std::fprintf(stderr, "%s: no %s answers\n", program, frames.processName);
            return 1;
        }
        std::fputs(dump->c_str(), stdout);
        return 0;
    }
    std::string line;
    // The arguments "redraw" and "250" become the line "redraw 250".
    for (int i = 1; i < argc; ++i)
        line.append(i > 1 ? " " : "").append(argv[i]);
    auto reply = SendCommand(frames, line, 10);
    if (!reply) {
        std::fprintf(stderr, "%s: no %s answers\n", program, frames.processName);
        return 1;
    }
    // Exit status is 1 for a refused command or when no host answers, and 2 for wrong usage.
    std::fputs(reply->text.c_str(), reply->done ? stdout : stderr);
    return reply->done ? 0 : 1;
}

}
