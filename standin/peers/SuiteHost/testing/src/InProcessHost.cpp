#include "suitehost/testing.h"

#include "standin/ax.h"
#include "standin/core.h"
#include "standin/toolkit/menubar.h"
#include "standin/toolkit/menus.h"

#include <sstream>
#include <stdexcept>

namespace suitehost::testing {

namespace {

std::string Utf8(CFStringRef text)
{
    char buffer[512] = {};
    if (text)
        CFStringGetCString(text, buffer, sizeof buffer, kCFStringEncodingUTF8);
    return buffer;
}

}

InProcessImageEditor::InProcessImageEditor(const std::string& pluginBundlePath)
{
    standin::suitehost::ResetModel();
    if (standin::suitehost::LoadMenuBar(SUITEHOST_IMAGE_EDITOR_RESOURCES "/MainMenu.nib") != noErr)
        throw std::runtime_error("the image editor's menu bar template did not load");
    m_message = standin::suitehost::MessageFor(standin::suitehost::RegisterPlugin(pluginBundlePath));
    standin::ax::SetAPIEnabled(true);
    standin::ax::ClearPresses();
    standin::toolkit::ClearMenuBarHistory();
    standin::Clock::UseVirtual(true);
}

InProcessImageEditor::~InProcessImageEditor()
{
    ShowMenuBar();
    while (standin::toolkit::ScreenUpdatesDisabledDepth() > 0)
        EnableScreenUpdates();
    standin::ax::SetAPIEnabled(true);
    standin::suitehost::ResetModel();
    standin::Clock::UseVirtual(false);
}

MenuRef InProcessImageEditor::MenuOf(const std::string& path, MenuItemIndex* outIndex) const
{
    MenuRef menu = AcquireRootMenu();
    if (menu)
        ReleaseMenu(menu); // the bar keeps it
    std::istringstream parts(path.substr(path.rfind('^', 0) == 0 ? 1 : 0));
    std::string part;
    MenuRef itemMenu = nullptr;
    MenuItemIndex itemIndex = 0;
    while (menu && std::getline(parts, part, '^')) {
        itemMenu = nullptr;
        for (MenuItemIndex i = 1; i <= CountMenuItems(menu) && !itemMenu; ++i) {
            CFStringRef title = nullptr;
            CopyMenuItemTextAsCFString(menu, i, &title);
            if (Utf8(title) == part) {
                itemMenu = menu;
                itemIndex = i;
            }
            if (title)
                CFRelease(title);
        }
        if (!itemMenu)
            return nullptr;
        MenuRef submenu = nullptr;
        GetMenuItemHierarchicalMenu(itemMenu, itemIndex, &submenu);
        if (submenu)
            menu = submenu;
    }
    if (outIndex)
        *outIndex = itemIndex;
    return itemMenu;
}

}
