// A plug-in for the host's tests: its static objects, entry, implementations and service say
// what happens to them on standard output.

#include "standin/pagelayout.h"

#include <cstdio>

namespace {

void Say(const char* line)
{
    std::printf("test plug-in: %s\n", line);
    std::fflush(stdout);
}

struct LoadLines {
    LoadLines() { Say("static initialiser"); }
    ~LoadLines() { Say("static destructor"); }
} gLoadLines;

class IGreeting : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0xC2DF0 };
    virtual const char* Greeting() const = 0;
};

class GreetingImpl final : public CPMUnknown<IGreeting> {
public:
    explicit GreetingImpl(IPMUnknown* boss) : CPMUnknown(boss) { Say("implementation created"); }
    const char* Greeting() const override { return "hello"; }
};

class StartupImpl final : public CPMUnknown<IStartupShutdownService> {
public:
    using CPMUnknown::CPMUnknown;
    void Startup() override
    {
        InterfacePtr<IApplication> app(QueryHostApplication());
        InterfacePtr<IGreeting> greeting(app.get(), IGreeting::kDefaultIID);
        Say(greeting ? "Startup, the application says hello" : "Startup, the application is silent");
    }
    void Shutdown() override { Say("Shutdown"); }
};

}

CREATE_PMINTERFACE(GreetingImpl, 0xC2D12)
CREATE_PMINTERFACE(StartupImpl, 0xC2D11)
DEFINE_PLUGIN_IMPLEMENTATION_TABLE()

extern "C" __attribute__((visibility("default"))) PlugIn* GetPlugIn()
{
    Say("GetPlugIn");
    static PlugIn plugIn(PlugInImplementationTable());
    return &plugIn;
}
