#pragma once
// A self-signed certificate for "localhost" and 127.0.0.1 with its key, made when a test runs, so
// no private key is kept in the repository.

#include <filesystem>

namespace registration_server::testing {

struct TestCertificate {
    std::filesystem::path certificate; // PEM
    std::filesystem::path key;         // PEM, readable by the user only
};

// Writes "<name>.pem" and "<name>.key" into `folder`. Throws std::runtime_error on failure.
TestCertificate MakeTestCertificate(const std::filesystem::path& folder, const std::string& name);

}
