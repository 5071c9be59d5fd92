// The image editor with device navigation and the value adjustment started, in a process of its
// own (the device bridge starts once per process). Prints "init", "registered ID" once the device
// task has registered, then whenever they change: "scroll H V" (the document's scroll values),
// "window shown|hidden VALUE MIN MAX ATTRIBUTE" (the Levercast window's slider and chosen option),
// "diameter D" (the brush), "opacity O" (the painting tool's option) and "reading on|off" (a read
// of the option's value from the host under way). With a folder as its
// argument it saves the Levercast window there as "Levercast.png" each time it is shown. With
// "derive" as its second argument the host gives no plug-in path: the probe prints the bundle the
// plug-in found ("bundle PATH") and whether its window could be made ("levercast ready|none").

#include "Navigation.h"
#include "PSSuiteHolders.h"
#include "QvxMacUtils.h"
#include "ToolbarActivation.h"
#include "ValueAdjustment.h"
#include "ZephrinInterface.h"

#include "HudletMac.h"
#include "standin/process/registry.h"
#include "standin/suitehost/host_document.h"
#include "standin/suitehost/host_windows.h"
#include "standin/toolkit.h"
#include "standin/toolkit/remote.h"
#include "suitehost/testing.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

namespace host = standin::suitehost;
std::string gSnapshots;
bool gDerive = false;

void Print(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

}

void Initialize(CFStringRef pluginBundlePath)
{
    if (gDerive)
        Print("bundle " + standin::cf::ToUtf8(pluginBundlePath));
    qvx::SetBundle(pluginBundlePath);
}

namespace {

std::string WindowLine()
{
    if (!trl::ui)
        return "window none";
    ControlRef slider = (*trl::ui)[Trelvo::Hudlet::kSlider];
    return std::string("window ") + (trl::ui->IsShown() ? "shown " : "hidden ") + std::to_string(trl::ui->GetValue())
        + " " + std::to_string(GetControl32BitMinimum(slider)) + " " + std::to_string(GetControl32BitMaximum(slider))
        + " " + std::to_string(trl::ui->CurrentAttribute());
}

void PrintChange(std::string& last, const std::string& now)
{
    if (now != last) {
        last = now;
        Print(now);
    }
}

void Watch(EventLoopTimerRef, void*)
{
    static bool registered = false;
    static std::string scroll, window, diameter, opacity, reading = "reading off";
    if (!registered && qvx::gDeviceState.clientID.load() != 0) {
        registered = true;
        Print("registered " + std::to_string(qvx::gDeviceState.clientID.load()));
        window = WindowLine();
    }
    if (!registered)
        return;
    PrintChange(scroll, "scroll " + std::to_string(GetControl32BitValue(host::DocumentScrollBar(1))) + " "
            + std::to_string(GetControl32BitValue(host::DocumentScrollBar(2))));
    const std::string before = window;
    PrintChange(window, WindowLine());
    if (window != before && trl::ui && trl::ui->IsShown() && !gSnapshots.empty())
        standin::toolkit::SnapshotWindow(trl::ui->GetWindow(), (gSnapshots + "/Levercast.png").c_str());
    PrintChange(diameter, "diameter " + std::to_string(std::lround(host::Brush().at("masterDiameter").value)));
    PrintChange(opacity, "opacity " + std::to_string(host::Options().at("paintbrushTool.opacity")));
    PrintChange(reading, std::string("reading ") + (trl::gRefreshing ? "on" : "off"));
}

}

int main(int argc, char** argv)
{
    dup2(STDOUT_FILENO, STDERR_FILENO);
    if (argc > 1)
        gSnapshots = argv[1];
    gDerive = argc > 2 && std::string(argv[2]) == "derive";
    auto registration = standin::RegisterProcess("Adobe Photoshop CS2", '8BIM', "");
    suitehost::testing::InProcessImageEditor editor;
    standin::toolkit::ServeOverProcessSocket();
    standin::Clock::UseVirtual(false);
    sSPBasic = editor.Message().basic;
    host::UserSelectsTool("paintbrushTool");
    selectedToolClass = 'PbTl';
    trl::InitNavigation('8BIM');
    std::string bundle = gDerive ? "" : IMAGEEDITOR_BUNDLE;
    trl::InitValueAdjustment(bundle.data());
    if (gDerive)
        Print(trl::ui ? "levercast ready" : "levercast none");
    Print("init");
    EventLoopTimerRef watch = nullptr;
    InstallEventLoopTimer(GetMainEventLoop(), 0.005, 0.005, Watch, nullptr, &watch);
    RunApplicationEventLoop();
    trl::TerminateValueAdjustment();
    trl::TerminateNavigation();
    return 0;
}
