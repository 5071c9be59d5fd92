#pragma once
// The stand-in e-mail program and browser for tests: its bundle made in a test's folder, and the
// URLs it recorded in the runtime folder.

#include <filesystem>
#include <string>
#include <vector>

namespace standin_url_handler::testing {

// Makes "<folder>/StandinURLHandler.app" and answers its path.
std::filesystem::path MakeURLHandlerBundle(const std::filesystem::path& folder);

struct HandledURL {
    std::string url;
    bool isMail = false;
    std::string address;
    std::string subject;
    std::string body;
};

// What the handler recorded so far in this runtime folder.
std::vector<HandledURL> HandledURLs();
// Waits (real time, a few seconds at most) until `count` URLs are recorded.
std::vector<HandledURL> WaitForHandledURLs(std::size_t count);

}
