/*
 * Drives a CommandServer child process in tests. The constructor starts the server and waits for
 * its "ready" line. Control sends control commands to it by process id and turns a missing answer
 * or a refusal into an exception. Requests decodes the hex-per-line request log back into raw
 * bytes.
 */
#include "command_server/command_server_process.h"

#include "command_server/control.h"

#include <stdexcept>

namespace command_server::testing {

namespace {

std::string FromHex(const std::string& hex)
{
    std::string bytes;
    // Pairs of hex digits become one byte each; an odd trailing digit is ignored.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

}

CommandServerProcess::CommandServerProcess(const std::string& processName, std::optional<int> port)
{
    std::vector<std::string> argv { COMMAND_SERVER_PATH, "--name", processName };
    if (port) {
        argv.push_back("--port");
        argv.push_back(std::to_string(*port));
    }
    m_child = std::make_unique<trelvo_helper::testing::ChildProcess>(argv);
    auto line = m_child->ReadLine();
    // The first line the child prints must be "ready", or the start is treated as failed.
    if (!line || *line != "ready")
        throw std::runtime_error("CommandServer did not start");
}

std::string CommandServerProcess::Control(const std::vector<std::string>& command)
{
    auto reply = SendControl(pid(), command);
    if (!reply)
        throw std::runtime_error("CommandServer did not answer");
    if (!reply->ok)
        throw std::runtime_error("CommandServer refused: " + reply->text);
    return reply->text;
}

std::vector<std::string> CommandServerProcess::Requests()
{
    std::vector<std::string> requests;
    const std::string text = Control({ "requests" });
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find('\n', start);
        // An empty line decodes to an empty request, so requests with no bytes are kept.
        requests.push_back(FromHex(text.substr(start, end - start)));
        start = end + 1;
    }
    return requests;
}

}
