// The core library from outside, as its hosts see it: loaded by path, its entry points looked up
// on its own handle.

#include <standin/ax.h>
#include <standin/core.h>
#include <standin/events.h>
#include <testsupport/temp_environment.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>

// The radial-menu manager is made while the library loads, with the wheel's help-tag callback
// before it: the application target answers the close command before anything else has run.
TEST(CoreLibrary, RadialMenuManagerAnswersAsSoonAsTheLibraryIsLoaded)
{
    trelvo::test::TempEnvironment env;
    void* core = dlopen(CORE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(core, nullptr) << dlerror();
    for (UInt32 command : { UInt32('clos'), UInt32('ABOU') }) {
        EventRef event = nullptr;
        // The framework's menu-status event for 'ABOU', its command event for 'clos'.
        CreateEvent(nullptr, command == 'clos' ? 'Pcmd' : 'Pups', command, 0, kEventAttributeNone, &event);
        HICommand hiCommand {};
        hiCommand.commandID = command;
        SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof hiCommand, &hiCommand);
        EXPECT_EQ(SendEventToEventTarget(event, GetApplicationEventTarget()), noErr);
        ReleaseEvent(event);
    }
}

TEST(CoreLibrary, ExportsItsEntryPointsAndItsMainRunsTheProgram)
{
    trelvo::test::TempEnvironment env;
    standin::Clock::UseVirtual(true);
    // Never unloaded: its threads and handlers may outlive a call.
    void* core = dlopen(CORE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(core, nullptr) << dlerror();
    auto coreMain = reinterpret_cast<int (*)(int, char**)>(dlsym(core, "main"));
    auto run = dlsym(core, "run");
    auto initialize = dlsym(core, "Initialize");
    auto app = static_cast<void**>(dlsym(core, "app"));
    ASSERT_NE(coreMain, nullptr);
    EXPECT_NE(run, nullptr);
    EXPECT_NE(initialize, nullptr);
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(*app, nullptr);
    EXPECT_EQ(dlsym(core, "BeginProgram"), nullptr);
    EXPECT_EQ(dlsym(core, "_Z12BeginProgramv"), nullptr);

    // Assistive access off and no Universal Access pane: the start-up throws, main reports it.
    standin::ax::SetAPIEnabled(false);
    testing::internal::CaptureStderr();
    char name[] = "core";
    char* argv[] = { name, nullptr };
    int status = coreMain(1, argv);
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 2);
    EXPECT_NE(errors.find("Trelvo orbimenu: ended by PPx::Exception 'cfnr'"), std::string::npos) << errors;
    EXPECT_NE(*app, nullptr); // made before the failure, as the start-up order has it
}
