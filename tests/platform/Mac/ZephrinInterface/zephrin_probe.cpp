// Runs the device bridge in a process of its own (it starts once per process) and prints what
// reaches the main queue, one line each; standard error goes to the same pipe.
//
//   zephrin_probe SIG FILTER KIND MASK [then-mask M] [then-terminate]
//       "init 1|0", "registered ID" once the task has registered, then per 'zphr' event
//       "zphr KIND attrs=A name=value ..." (parameters present, in a fixed order), and after
//       "registered": "mask ERR" / "terminated" when asked for.
//   zephrin_probe direct SIG KIND MASK
//       runs the task's body on this thread and prints "ended N" when it returns.

#include "ZephrinInterface.h"
#include "zephrin_records.h"

#include <standin/process/registry.h>
#include <standin/toolkit.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using zephrin_test::Read;

UInt32 Number(const char* text) { return UInt32(std::strtoul(text, nullptr, 0)); }

void Print(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string FourCC(UInt32 code)
{
    char text[5];
    standin::FourCCToText(code, text);
    return text;
}

OSStatus PrintEvent(EventHandlerCallRef, EventRef event, void*)
{
    std::string line = "zphr " + std::to_string(GetEventKind(event)) + " attrs=" + std::to_string(GetEventAttributes(event));
    for (EventParamName name : { 'mbtn', 'kmod', 'mled', 'minc', 'mscl', 'mpnx', 'mpny', 'mzom', 'mfOn', 'mtim' }) {
        UInt8 bytes[8] = {};
        ByteCount size = 0;
        EventParamType type = 0;
        if (GetEventParameter(event, name, typeWildCard, &type, sizeof bytes, &size, bytes) != noErr)
            continue;
        long long value = Read<SInt64>(bytes);
        if (size == 1)
            value = bytes[0];
        else if (size == 2)
            value = Read<SInt16>(bytes);
        else if (size == 4 && type == typeUInt32)
            value = Read<UInt32>(bytes);
        else if (size == 4)
            value = Read<SInt32>(bytes);
        line += ' ' + FourCC(name) + '=' + std::to_string(value);
    }
    Print(line);
    return noErr;
}

struct Afterwards {
    bool mask = false;
    UInt32 newMask = 0;
    bool terminate = false;
};

void WhenRegistered(EventLoopTimerRef timer, void* raw)
{
    const UInt16 id = qvx::gDeviceState.clientID.load();
    if (id == 0)
        return;
    SetEventLoopTimerNextFireTime(timer, kEventDurationForever);
    Print("registered " + std::to_string(id));
    const auto* after = static_cast<Afterwards*>(raw);
    if (after->mask)
        Print("mask " + std::to_string(qvx::CorvantSetTrelvoClientMask(after->newMask)));
    if (after->terminate) {
        qvx::TerminateTrelvoDevice();
        Print("terminated");
    }
}

}

int main(int argc, char** argv)
{
    dup2(STDOUT_FILENO, STDERR_FILENO);
    if (argc == 5 && std::string(argv[1]) == "direct") {
        auto* parameters = std::make_unique<qvx::TrelvoTaskParameters>(
            qvx::TrelvoTaskParameters { Number(argv[2]), UInt16(Number(argv[3])), Number(argv[4]) }).release();
        Print("ended " + std::to_string(qvx::trelvoThread(parameters))); // the task deletes its parameters
        return 0;
    }
    if (argc < 5) {
        std::fprintf(stderr, "usage: zephrin_probe SIG FILTER KIND MASK [then-mask M] [then-terminate]\n");
        return 2;
    }
    Afterwards after;
    for (int i = 5; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "then-mask" && i + 1 < argc) {
            after.mask = true;
            after.newMask = Number(argv[++i]);
        } else if (word == "then-terminate") {
            after.terminate = true;
        }
    }

    auto registration = standin::RegisterProcess("ZephrinProbe", 'ZPRB', "");
    standin::toolkit::ServeOverProcessSocket();
    const EventTypeSpec kinds[] = { { kEventClassZephrin, 1 }, { kEventClassZephrin, 2 }, { kEventClassZephrin, 3 },
        { kEventClassZephrin, 4 }, { kEventClassZephrin, 5 }, { kEventClassZephrin, 6 } };
    InstallApplicationEventHandler(PrintEvent, std::size(kinds), kinds, nullptr, nullptr);

    const bool started = qvx::InitTrelvoDevice(Number(argv[1]), Number(argv[2]) != 0, UInt16(Number(argv[3])), Number(argv[4]));
    Print(std::string("init ") + (started ? "1" : "0"));
    EventLoopTimerRef poll = nullptr;
    InstallEventLoopTimer(GetMainEventLoop(), 0.005, 0.005, WhenRegistered, &after, &poll);
    RunApplicationEventLoop();
    return 0;
}
