#pragma once
// A running RegistrationServer for tests: started in the current runtime folder with an endpoint
// folder and an answer script, read through its request log, stopped at the end.

#include "registration_server/test_certificate.h"
#include "trelvo_helper/child_process.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace registration_server::testing {

struct RecordedRequest {
    std::string method;
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::vector<std::string> parameters; // the <base64> parameters, decoded

    // The first field of that name (any letter case); empty when there is none.
    std::string Header(const std::string& name) const;
};

class RegistrationServerProcess {
public:
    // `folder` holds the endpoint files and the script "answers"; with a certificate the server
    // speaks TLS. Waits until it serves; throws std::runtime_error when it does not start.
    explicit RegistrationServerProcess(const std::filesystem::path& folder,
        const std::optional<TestCertificate>& tls = std::nullopt, double connectionTimeout = 30);

    int port() const { return m_port; }
    pid_t pid() const { return m_child->pid(); }
    // "http://127.0.0.1:PORT" or "https://localhost:PORT".
    std::string BaseURL() const;
    // Replaces the answer script (whole, at once).
    void SetScript(const std::string& text);
    std::vector<RecordedRequest> Requests() const;
    // The same records, asked for over the server's process socket; nullopt when it does not answer.
    std::optional<std::vector<RecordedRequest>> RequestsOverSocket() const;
    // Ends the server (SIGTERM unless `terminate` is false) and answers its exit status.
    int Stop(bool terminate = true) { return m_child->Wait(terminate); }

private:
    std::filesystem::path m_folder;
    std::filesystem::path m_log;
    bool m_tls = false;
    int m_port = 0;
    std::unique_ptr<trelvo_helper::testing::ChildProcess> m_child;
};

// Parses the server's log (exposed for the server's own tests).
std::vector<RecordedRequest> ParseRequestLog(const std::string& text);

}
