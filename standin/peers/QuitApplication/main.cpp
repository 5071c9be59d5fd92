// QuitApplication NAME: sends the standard quit Apple event to the registered process of that
// name, as the preference pane or the configuration window does, and waits for its answer.
// Exit status 0 when the event was answered without error; otherwise the status is printed.

#include <standin/ae.h>
#include <standin/process/registry.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: QuitApplication NAME\n");
        return 2;
    }
    const std::string name = argv[1];
    pid_t pid = 0;
    try {
        if (auto process = standin::FindProcessNamed(name))
            pid = process->pid;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "QuitApplication: %s\n", error.what());
        return 1;
    }
    if (pid == 0) {
        std::fprintf(stderr, "QuitApplication: no process named \"%s\"\n", name.c_str());
        return 1;
    }
    ProcessSerialNumber psn = { 0, UInt32(pid) };
    AEAddressDesc target {};
    OSStatus status = AECreateDesc(typeProcessSerialNumber, &psn, sizeof psn, &target);
    AppleEvent event {};
    if (status == noErr)
        status = AECreateAppleEvent(kCoreEventClass, kAEQuitApplication, &target, kAutoGenerateReturnID,
                                    kAnyTransactionID, &event);
    AEDisposeDesc(&target);
    AppleEvent reply {};
    if (status == noErr)
        status = AESendMessage(&event, &reply, kAEWaitReply, kAEDefaultTimeout);
    SInt32 handlerError = 0;
    if (status == noErr
        && AEGetParamPtr(&reply, keyErrorNumber, typeSInt32, nullptr, &handlerError, sizeof handlerError, nullptr) == noErr)
        status = handlerError;
    AEDisposeDesc(&event);
    AEDisposeDesc(&reply);
    if (status != noErr) {
        std::fprintf(stderr, "QuitApplication: %d\n", int(status));
        return 1;
    }
    return 0;
}
