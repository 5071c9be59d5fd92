// Feeds any message of 1 to 1023 bytes to the application object's dispatch, as the event server
// hands it over (NUL-terminated), with a recording wheel opener: the wheel is asked to open only
// for a tag beginning with "display_menu", and then for a part of the message.
#include "App.h"
#include "MenuWheelSeam.h"

#include <standin/events.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

std::string gOpened;
int gOpenings = 0;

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
        setenv("HOME", home.c_str(), 1);
        setenv("TRELVO_STANDIN_DIR", (home + "/run").c_str(), 1);
        std::filesystem::create_directories(home + "/Library/Preferences");
        std::ofstream(home + "/Library/Preferences/com.karvesta.trelvo.orbimenuhelper.plist")
            << "<plist version=\"1.0\"><dict><key>Port 5539</key><integer>" << FreePort() << "</integer></dict></plist>";
        qvx::SetMenuWheelOpener([](const char* path) {
            gOpened = path;
            ++gOpenings;
        });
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
    gOpenings = 0;
    app.processSocketCommand(buffer.data());
    standin::events::RunUntilIdle();

    const bool display = message.rfind("<display_menu", 0) == 0;
    if (gOpenings != (display ? 1 : 0))
        std::abort();
    if (display && message.find(gOpened) == std::string::npos)
        std::abort();
    return 0;
}
