// UserSwitch: plays the user changing the situation of the running applications.
//
//   UserSwitch front NAME        the registered process NAME comes to the front
//   UserSwitch session away|back fast user switching moves this session away, or brings it back
//
// Every registered process of this user is told (standin/toolkit/switches.h). Exit status 0 when
// the change was made, 1 when it could not be, 2 for a wrong command line.

#include <standin/process/registry.h>
#include <standin/toolkit/switches.h>

#include <cstdio>
#include <exception>
#include <string>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: UserSwitch front NAME | UserSwitch session away|back\n");
    return 2;
}

int Front(const std::string& name)
{
    pid_t pid = 0;
    for (const auto& process : standin::ListProcesses())
        if (process.name == name)
            pid = process.pid;
    if (pid == 0) {
        std::fprintf(stderr, "UserSwitch: no process named \"%s\"\n", name.c_str());
        return 1;
    }
    const int told = standin::toolkit::MakeFrontProcess(pid);
    std::printf("%s is in front; %d processes told\n", name.c_str(), told);
    return 0;
}

}

int main(int argc, char** argv)
{
    if (argc != 3)
        return Usage();
    const std::string command = argv[1];
    const std::string argument = argv[2];
    try {
        if (command == "front")
            return Front(argument);
        if (command == "session" && (argument == "away" || argument == "back")) {
            const int told = standin::toolkit::SwitchUserSession(argument == "back");
            std::printf("session %s; %d processes told\n", argument.c_str(), told);
            return 0;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "UserSwitch: %s\n", error.what());
        return 1;
    }
    return Usage();
}
