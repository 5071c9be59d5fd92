// Feeds any message of 1 to 1023 bytes to the application object's dispatch, as the event server
// hands it over (NUL-terminated), and runs the main loop, where the wheel opens: the wheel is asked
// to open only for a tag beginning with "display_menu", and then for a part of the message. The
// process's bundle has no default menus, so every request writes its "unable to find" line, except
// one that names an existing file, which is opened as it is.
#include "App.h"
#include "wheel/orbimenuWheel.h"

#include <standin/events.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const std::string kUnable = "Trelvo orbimenu: unable to find ";
std::string gErrors;

// Runs the main loop with standard error going to a file, and keeps what was written.
void RunLoopRecordingErrors(const std::string& home)
{
    const std::string file = home + "/stderr.txt";
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    std::FILE* into = std::fopen(file.c_str(), "w");
    dup2(fileno(into), STDERR_FILENO);
    standin::events::RunUntilIdle();
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::fclose(into);
    std::ifstream in(file);
    gErrors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string& Home()
{
    static std::string home;
    return home;
}

int FreePort()
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

qvx::App& StartedApp()
{
    static qvx::App* app = [] {
        char folder[] = "/tmp/trelvo-fuzz-XXXXXX";
        std::string home = mkdtemp(folder);
        Home() = home;
        setenv("HOME", home.c_str(), 1);
        setenv("TRELVO_STANDIN_DIR", (home + "/run").c_str(), 1);
        std::filesystem::create_directories(home + "/Library/Preferences");
        std::ofstream(home + "/Library/Preferences/com.karvesta.trelvo.orbimenuhelper.plist")
            << "<plist version=\"1.0\"><dict><key>Port 5539</key><integer>" << FreePort() << "</integer></dict></plist>";
        // Never destroyed: its server runs until the process ends.
        auto* started = new qvx::App;
        started->start((home + "/fuzz.log").c_str());
        return started;
    }();
    return *app;
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > 1023)
        return 0;
    qvx::App& app = StartedApp();
    std::string message(reinterpret_cast<const char*>(data), size);
    message.resize(std::strlen(message.c_str())); // the server hands over up to the first NUL
    if (message.empty())
        return 0;
    std::string buffer = message;
    app.processSocketCommand(buffer.data());
    RunLoopRecordingErrors(Home());

    const bool display = message.rfind("<display_menu", 0) == 0;
    const auto line = gErrors.find(kUnable);
    if (!display && line != std::string::npos)
        std::abort();
    if (display && line != std::string::npos) {
        const std::string path = gErrors.substr(line + kUnable.size(), gErrors.find('\n', line) - line - kUnable.size());
        if (message.find(path) == std::string::npos)
            std::abort();
    }
    if (display && line == std::string::npos) {
        // Opened without a line: the request named an existing file.
        const orbimenuMenu* shown = orbimenuWheel::sCurrentWheel ? orbimenuWheel::sCurrentWheel->MenuAt(0) : nullptr;
        if (shown && message.find(std::filesystem::path(shown->File().GetPOSIXPath()).filename().string()) == std::string::npos)
            std::abort();
    }
    return 0;
}
