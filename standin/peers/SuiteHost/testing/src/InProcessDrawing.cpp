/*
 * Prepares the shared in-process model for a drawing plug-in test in a fixed order: reset, switch
 * to the drawing model, load its menu bar, register the plug-in, clear accessibility presses and
 * menu bar history, switch to the virtual clock, then set up the drawing window and give it user
 * focus. The destructor restores the menu bar, the accessibility switch, the model and the real
 * clock.
 */
#include "suitehost/drawing_testing.h"

#include "standin/ax.h"
#include "standin/core.h"
#include "standin/toolkit.h"
#include "standin/toolkit/menubar.h"

#include <stdexcept>

namespace suitehost::testing {

InProcessDrawing::InProcessDrawing(const std::string& pluginBundlePath)
{
    standin::suitehost::ResetModel();
    standin::suitehost::UseHostModel(standin::suitehost::HostModel::drawing);
    if (standin::suitehost::LoadMenuBar(SUITEHOST_MENUS "/drawing/Contents/Resources/MainMenu.nib") != noErr)
        throw std::runtime_error("the drawing application's menu bar template did not load");
    m_message = standin::suitehost::MessageFor(standin::suitehost::RegisterPlugin(pluginBundlePath));
    standin::ax::SetAPIEnabled(true);
    standin::ax::ClearPresses();
    standin::toolkit::ClearMenuBarHistory();
    standin::Clock::UseVirtual(true);
    standin::suitehost::SetUpDrawingWindow();
    SetUserFocusWindow(standin::suitehost::DrawingWindow());
}

InProcessDrawing::~InProcessDrawing()
{
    ShowMenuBar();
    standin::ax::SetAPIEnabled(true);
    standin::suitehost::ResetModel();
    standin::Clock::UseVirtual(false);
}

}
