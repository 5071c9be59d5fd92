// "Trelvo orbimenu": the configuration application. It loads the core library from beside the
// launcher's executable, hands it its bundle and shows the configuration window, then runs the
// application loop. The quit event asks the window to close; the program ends when it is gone.

#include "quit.h"

#include <standin/ae/application.h>
#include <standin/cf.h>
#include <standin/events.h>
#include <standin/nav.h>
#include <standin/toolkit.h>
#include <standin/toolkit/remote.h>

#include <cstdio>
#include <dlfcn.h>
#include <exception>
#include <filesystem>
#include <memory>

// The core's own window object, opaque here; named as the core names it so that the entry points
// are called through their exact types.
class CorvantConfigView;

namespace {

using ConfigView = CorvantConfigView;
using InitializeProc = void (*)(CFStringRef);
using CreateConfigViewProc = ConfigView* (*)(HIViewRef, Boolean);
using GetWindowRefProc = WindowRef (*)(ConfigView*);
using ReadyToCloseProc = SInt32 (*)(ConfigView*);
using DeleteConfigViewProc = void (*)(ConfigView*);

constexpr const char* kName = "Trelvo orbimenu";

int Fail(const std::string& line)
{
    std::fprintf(stderr, "%s: %s\n", kName, line.c_str());
    return 1;
}

// The core library lies beside the launcher's executable, inside this bundle's MacOS folder.
std::filesystem::path CoreLibraryPath()
{
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe");
    return executable.parent_path() / "Trelvo orbimenu Helper.app/Contents/MacOS/Trelvo orbimenu.so";
}

std::filesystem::path BundlePath()
{
    // Contents/MacOS/<exe> -> the bundle folder.
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path().parent_path();
}

struct Core {
    InitializeProc initialize = nullptr;
    CreateConfigViewProc create = nullptr;
    GetWindowRefProc window = nullptr;
    ReadyToCloseProc readyToClose = nullptr;
    DeleteConfigViewProc destroy = nullptr;
};

ConfigView* gView = nullptr;
WindowRef gWindow = nullptr;
const Core* gCore = nullptr;

OSStatus WindowGone(EventHandlerCallRef callRef, EventRef event, void*)
{
    gWindow = nullptr;
    QuitApplicationEventLoop();
    return CallNextEventHandler(callRef, event);
}

}

int main(int, char**)
{
    std::unique_ptr<standin::ProcessRegistration> registration;
    try {
        registration = standin::ae::StartApplication();
        standin::toolkit::ServeOverProcessSocket();
        standin::nav::ServeOverProcessSocket();
    } catch (const std::exception& error) {
        return Fail(error.what());
    }

    const std::filesystem::path libraryPath = CoreLibraryPath();
    void* library = dlopen(libraryPath.c_str(), RTLD_NOW);
    if (!library)
        return Fail("cannot load the core library " + libraryPath.string() + ": " + dlerror());
    Core core;
    core.initialize = reinterpret_cast<InitializeProc>(dlsym(library, "Initialize"));
    core.create = reinterpret_cast<CreateConfigViewProc>(dlsym(library, "CreateConfigView"));
    core.window = reinterpret_cast<GetWindowRefProc>(dlsym(library, "GetWindowRef"));
    core.readyToClose = reinterpret_cast<ReadyToCloseProc>(dlsym(library, "ReadyToClose"));
    core.destroy = reinterpret_cast<DeleteConfigViewProc>(dlsym(library, "DeleteConfigView"));
    if (!core.initialize || !core.create || !core.window || !core.readyToClose || !core.destroy)
        return Fail("the core library lacks the configuration entry points");
    gCore = &core;

    try {
        CFStringRef bundle = CFStringCreateWithCString(nullptr, BundlePath().c_str(), kCFStringEncodingUTF8);
        core.initialize(bundle);
        CFRelease(bundle);
        gView = core.create(nullptr, true);
    } catch (const std::exception& error) {
        return Fail(std::string("no configuration window: ") + error.what());
    }
    gWindow = gView ? core.window(gView) : nullptr;
    if (!gWindow)
        return Fail("no configuration window");

    // The standard handler disposes of the window once it closes.
    const EventTypeSpec disposed { kEventClassWindow, kEventWindowClosed };
    InstallEventHandler(GetWindowEventTarget(gWindow), &WindowGone, 1, &disposed, nullptr, nullptr);
    InstallQuitEventHandler([] {
        // A window without changes is closed and its object deleted here; a modified one asks.
        if (gView && gWindow && gCore->readyToClose(gView) == 0 && !gWindow)
            gView = nullptr;
    });

    RunApplicationEventLoop();

    // Only an object whose window is still there still exists.
    if (gView && gWindow && IsValidWindowPtr(gWindow))
        core.destroy(gView);
    return 0;
}
