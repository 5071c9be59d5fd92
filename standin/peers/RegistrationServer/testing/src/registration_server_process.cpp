/*
 * Starts the registration server as a child process for a test and reads back the requests it
 * recorded. The constructor launches the executable with a working folder, an answers file and
 * optional TLS files. It then reads at most three startup lines for the port, the log path and
 * "ready". SetScript replaces the answers file the child was given. Requests and
 * RequestsOverSocket both return the recorded requests through ParseRequestLog, which reads a
 * "request" line, then method, path, header, body and parameter lines, then "end".
 */
#include "registration_server/registration_server_process.h"

#include <peer_text/hex.h>

#include <standin/core.h>
#include <standin/process/socket.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <strings.h>

namespace registration_server::testing {

using peer_text::FromHex;

// Names match regardless of case and the first matching header wins; an absent header gives an
// empty string.
std::string RecordedRequest::Header(const std::string& name) const
{
    for (auto& [field, value] : headers)
        if (strcasecmp(field.c_str(), name.c_str()) == 0)
            return value;
    return {};
}

std::vector<RecordedRequest> ParseRequestLog(const std::string& text)
{
    std::vector<RecordedRequest> requests;
    std::istringstream lines(text);
    std::string line;
    RecordedRequest current;
    while (std::getline(lines, line)) {
        auto space = line.find(' ');
        // A line with no space is all key with an empty value, so "request" and "end" need no
        // argument.
        std::string key = line.substr(0, space), value = space == std::string::npos ? "" : line.substr(space + 1);
        if (key == "request") {
            // Starting a record discards anything left from one that never reached "end".
            current = RecordedRequest();
        } else if (key == "method") {
            current.method = value;
        } else if (key == "path") {
            current.path = value;
        } else if (key == "header") {
            auto colon = value.find(": ");
            // Only the first ": " splits the line, so "X: a: b" gives name "X" and value "a: b";
            // with no separator the whole text is the name.
            current.headers.emplace_back(value.substr(0, colon), colon == std::string::npos ? "" : value.substr(colon + 2));
        } else if (key == "body") {
            current.body = FromHex(value);
        } else if (key == "parameter") {
            current.parameters.push_back(FromHex(value));
        } else if (key == "end") {
            // Only "end" commits a record, so lines after the last "end" are dropped.
            requests.push_back(current);
        }
    }
    return requests;
}

RegistrationServerProcess::RegistrationServerProcess(const std::filesystem::path& folder,
    const std::optional<TestCertificate>& tls, double connectionTimeout)
    : m_folder(folder)
    , m_tls(tls.has_value())
{
    std::vector<std::string> argv { REGISTRATION_SERVER_PATH, "--folder", folder.string(), "--script",
        (folder / "answers").string(), "--connection-timeout", std::to_string(connectionTimeout) };
    if (tls) {
        argv.insert(argv.end(), { "--certificate", tls->certificate.string(), "--key", tls->key.string() });
    }
    m_child = std::make_unique<trelvo_helper::testing::ChildProcess>(argv);
    // The child must finish within three lines: "port 5000", "log /x/log", "ready" returns, while
    // a fourth line or end of output falls through to the throw.
    for (int i = 0; i < 3; ++i) {
        auto line = m_child->ReadLine();
        if (!line)
            break;
        if (line->rfind("port ", 0) == 0)
            m_port = std::stoi(line->substr(5));
        else if (line->rfind("log ", 0) == 0)
            m_log = line->substr(4);
        else if (*line == "ready")
            return;
    }
    throw std::runtime_error("RegistrationServer did not start");
}

std::string RegistrationServerProcess::BaseURL() const
{
    return (m_tls ? "https://localhost:" : "http://127.0.0.1:") + std::to_string(m_port);
}

void RegistrationServerProcess::SetScript(const std::string& text)
{
    // The text goes to a side file that is then renamed over "answers", so a reader of the script
    // sees the whole old text or the whole new one, never a partly written file.
    auto partial = m_folder / "answers.new";
    std::ofstream(partial) << text;
    std::filesystem::rename(partial, m_folder / "answers");
}

std::vector<RecordedRequest> RegistrationServerProcess::Requests() const
{
    // A missing log gives an empty stream and so an empty list.
    std::ifstream in(m_log);
    std::stringstream text;
    text << in.rdbuf();
    return ParseRequestLog(text.str());
}

}

namespace registration_server::testing {

std::optional<std::vector<RecordedRequest>> RegistrationServerProcess::RequestsOverSocket() const
{
    auto channel = standin::ProcessChannel::Open(m_child->pid());
    // The request and the reply both use the kind 'RGrq'. A failure to open or send, no reply by
    // the deadline, or a reply of another kind gives nullopt, so callers can tell no answer from
    // no requests.
    if (!channel || !channel->Send({ 'RGrq', {} }))
        return std::nullopt;
    auto reply = channel->Receive(standin::Clock::Now() + 10);
    if (!reply || reply->kind != 'RGrq')
        return std::nullopt;
    return ParseRequestLog(std::string(reply->payload.begin(), reply->payload.end()));
}

}
