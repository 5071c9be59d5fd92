// The pane's import command in the configuration window: the chooser it starts.

#include "config_window_fixture.h"

#include "config/ConfigEntryPoints.h"
#include "config/CorvantConfigView.h"

#include <standin/nav.h>
#include <standin/ppxui.h>

namespace {

using NavDialogsOpenCommand = configtest::ConfigWindowTest;

TEST_F(NavDialogsOpenCommand, StartsTheImportChooserAsASheetOnTheWindow)
{
    CorvantConfigView* view = CreateConfigView(nullptr, false);
    ASSERT_NE(view, nullptr);
    WindowRef window = GetWindowRef(view);
    // Pending events are run and any earlier dialogs forgotten, so Dialogs() holds only what the
    // 'open' command starts.
    standin::events::RunUntilIdle();
    standin::nav::ForgetDialogs();
    EXPECT_EQ(PPx::EventUtils::SendCommandID('open', GetWindowEventTarget(window)), noErr);
    const auto dialogs = standin::nav::Dialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].kind, standin::nav::DialogKind::GetFile);
    // Every bit of 0x1441 must be set, while multiple-file selection stays off.
    EXPECT_EQ(dialogs[0].flags & 0x1441u, 0x1441u);
    EXPECT_EQ(dialogs[0].flags & kNavAllowMultipleFiles, 0u);
    EXPECT_EQ(dialogs[0].modality, kWindowModalityWindowModal);
    // Window-modal with this window as parent means the chooser opens as a sheet on it.
    EXPECT_EQ(dialogs[0].parent, window);
    EXPECT_EQ(dialogs[0].message, "Choose the exported menu sets to import.");
    EXPECT_TRUE(dialogs[0].hasFilter);
    // Cancelling the sheet leaves no dialog pending before the view and window are disposed.
    ASSERT_TRUE(standin::nav::AnswerSheet(window, kNavUserActionCancel));
    DeleteConfigView(view);
    DisposeWindow(window);
}

}
