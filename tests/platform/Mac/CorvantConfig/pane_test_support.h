#pragma once
// Reading the host's state dump and the files the pane changes, and waiting for real processes.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace pane_test {

// The last value of `key` in the dump, or "<none>".
inline std::string Value(const std::string& dump, const std::string& key)
{
    std::istringstream in(dump);
    std::string found = "<none>";
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + "=", 0) == 0)
            found = line.substr(key.size() + 1);
    return found;
}

inline std::string Read(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Real processes starting and ending are waited for on the real clock.
template <class F>
bool WaitFor(F done, std::chrono::seconds bound = std::chrono::seconds(30))
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}
