#pragma once
// The configuration window the entry points make, for the pane's commands that ask in a file
// dialog: a command is sent to the window and its dialog answered as a user would.

#include "config/ConfigEntryPoints.h"
#include "config/CorvantConfigView.h"

#include "config_window_fixture.h"

#include <standin/launch.h>
#include <standin/nav.h>

namespace configtest {

class CommandTest : public configtest::ConfigWindowTest {
protected:
    void SetUp() override
    {
        ConfigWindowTest::SetUp();
        standin::launch::ResetRecords();
        view = CreateConfigView(nullptr, false);
        ASSERT_NE(view, nullptr);
        window = GetWindowRef(view);
        standin::events::RunUntilIdle();
        standin::nav::ForgetDialogs();
    }
    void TearDown() override
    {
        DeleteConfigView(view);
        DisposeWindow(window);
        ConfigWindowTest::TearDown();
    }
    // Sends the command; the one dialog it shows, or an empty record.
    standin::nav::DialogRecord Ask(UInt32 command)
    {
        EXPECT_EQ(PPx::EventUtils::SendCommandID(command, GetWindowEventTarget(window)), noErr);
        const auto dialogs = standin::nav::Dialogs();
        if (dialogs.size() != 1) {
            ADD_FAILURE() << dialogs.size() << " dialogs";
            return {};
        }
        return dialogs[0];
    }
    // Sends the command and answers its sheet with save-as into `folder` under `name`.
    standin::nav::DialogRecord Confirm(UInt32 command, const fs::path& folder, const std::string& name, bool replacing)
    {
        const standin::nav::DialogRecord dialog = Ask(command);
        standin::nav::Reply reply;
        reply.action = kNavUserActionSaveAs;
        reply.selection = { folder.string() };
        reply.saveName = name;
        reply.replacing = replacing;
        EXPECT_TRUE(standin::nav::AnswerDialog(window, reply));
        return dialog;
    }
    static NavDialogOptionFlags Defaults()
    {
        NavDialogCreationOptions options {};
        NavGetDefaultDialogCreationOptions(&options);
        return options.optionFlags;
    }

    CorvantConfigView* view = nullptr;
    WindowRef window = nullptr;
};

}
