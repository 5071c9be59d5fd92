/*
 * Starts the helper as a child process with the given arguments and requires its first line to be
 * "ready". Control sends a command and throws when no reply comes or the helper refuses it. Log
 * and Clients split the reply text into lines.
 */
#include "trelvo_helper/helper_process.h"

#include "trelvo_helper/control.h"

#include <stdexcept>

namespace trelvo_helper::testing {

HelperProcess::HelperProcess(const std::vector<std::string>& args)
{
    std::vector<std::string> argv { HelperPath() };
    argv.insert(argv.end(), args.begin(), args.end());
    m_child = std::make_unique<ChildProcess>(argv);
    auto line = m_child->ReadLine();
    if (!line || *line != "ready")
        throw std::runtime_error("TrelvoHelper did not start");
}

std::string HelperProcess::Control(const std::vector<std::string>& command)
{
    auto outcome = SendControl(command);
    const auto& reply = outcome.reply;
    if (!reply)
        throw std::runtime_error(DescribeFailure(outcome.failure));
    if (!reply->ok)
        throw std::runtime_error("TrelvoHelper refused: " + reply->text);
    return reply->text;
}

std::vector<std::string> HelperProcess::Log() { return SplitLines(Control({ "log" })); }

std::vector<std::string> HelperProcess::Clients() { return SplitLines(Control({ "clients" })); }

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // A trailing newline adds no empty last line: "a\nb\n" gives {"a","b"}, while "a\n\nb" keeps
    // the empty middle line.
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}
