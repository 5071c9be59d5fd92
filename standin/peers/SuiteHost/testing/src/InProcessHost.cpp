/*
 * Prepares the shared in-process model for an image editor plug-in test: reset, load the menu bar,
 * register the plug-in, clear accessibility presses, menu bar history and the clipboard, switch to
 * the virtual clock, then set up the windows. The destructor also restores the menu bar, the
 * accessibility switch, screen updates, the model, the clipboard and the real clock.
 */
#include "suitehost/testing.h"

#include "standin/ax.h"
#include "standin/core.h"
#include "standin/pasteboard.h"
#include "standin/suitehost/host_windows.h"
#include "standin/toolkit/menubar.h"
#include "standin/toolkit/menus.h"

#include <stdexcept>

namespace suitehost::testing {

InProcessImageEditor::InProcessImageEditor(const std::string& pluginBundlePath)
{
    standin::suitehost::ResetModel();
    if (standin::suitehost::LoadMenuBar(SUITEHOST_IMAGE_EDITOR_RESOURCES "/MainMenu.nib") != noErr)
        throw std::runtime_error("the image editor's menu bar template did not load");
    m_message = standin::suitehost::MessageFor(standin::suitehost::RegisterPlugin(pluginBundlePath));
    standin::ax::SetAPIEnabled(true);
    standin::ax::ClearPresses();
    standin::toolkit::ClearMenuBarHistory();
    standin::pasteboard::ResetClipboard();
    standin::Clock::UseVirtual(true);
    standin::suitehost::SetUpWindows();
}

InProcessImageEditor::~InProcessImageEditor()
{
    ShowMenuBar();
    // Screen updates are disabled by depth, so EnableScreenUpdates is called once for each level
    // still open, until the depth is zero.
    while (standin::toolkit::ScreenUpdatesDisabledDepth() > 0)
        EnableScreenUpdates();
    standin::ax::SetAPIEnabled(true);
    standin::suitehost::ResetModel();
    standin::pasteboard::ResetClipboard();
    standin::Clock::UseVirtual(false);
}

}
