// "Trelvo iTunes Helper": carries out the wheel's media-player commands. Exits with 0 whatever
// happened, also when it could not serve its port.

#include "ITunesHelper.h"
#include "ITunesProduct.h"

#include <standin/ae/application.h>

#include <cstdio>
#include <exception>
#include <memory>

int main(int, char**)
{
    // The system's part of starting an application: the process registration and the quit event.
    std::unique_ptr<standin::ProcessRegistration> registration;
    try {
        registration = standin::ae::StartApplication();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", itunesd::kOurProductName, error.what());
        return 0;
    }
    if (BeginProgram()) {
        RunProgram();
        EndProgram();
    }
    return 0;
}
