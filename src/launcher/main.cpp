// "Trelvo orbimenu Helper": gives the core a process and a bundle and hands control to it. Its
// exit status is run's: 0 when the program started and ended normally.

#include <standin/ae/application.h>
#include <standin/toolkit/remote.h>

#include <cstdio>
#include <exception>
#include <memory>

extern "C" int run();

int main(int, char**)
{
    // The system's part of starting an application: the process registration and the quit event.
    std::unique_ptr<standin::ProcessRegistration> registration;
    try {
        registration = standin::ae::StartApplication();
        // The window server's side: injected input and window snapshots reach the process.
        standin::toolkit::ServeOverProcessSocket();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Trelvo orbimenu Helper: %s\n", error.what());
        return 1;
    }
    return run();
}
