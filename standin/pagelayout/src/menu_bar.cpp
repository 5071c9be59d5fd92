// The host's menu bar: its system menu, its own menus and the plug-ins' actions, rebuilt whenever
// an action is declared or changes, and its menu choices.
#include "host_ui_state.h"

#include "standin/cf.h"
#include "standin/events.h"
#include "standin/toolkit/menubar.h"
#include "standin/toolkit/menus.h"

#include <sstream>

namespace standin::pagelayout {

namespace {

// Command of a blank item added to the first menu; choosing that item rebuilds the menus through
// UpdateMenus.
constexpr MenuCommand kUpdateMenusCommand = 'updt';

struct HostItem {
    const char* menu;
    const char* title;
    uint32 action;
};

// The host's own actions (IDs of ours), by menu, in menu order.
const HostItem kHostItems[] = {
    { "Apple", "About InDesign...", 0x7F200 },
    { "File", "New", 0x7F210 },
    { "File", "Open...", 0x7F211 },
    { "File", "Place\u2026", 0x7F212 },
    { "File", "Close", 0x7F213 },
    { "Edit", "Undo", 0x7F220 },
    { "Edit", "Cut", 0x7F221 },
    { "Edit", "Copy", 0x7F222 },
    { "Edit", "Paste", 0x7F223 },
    { "Edit", "Select All", 0x7F224 },
    { "Object", "Group", 0x7F230 },
    { "Object", "Ungroup", 0x7F231 },
    { "View", "Zoom In", 0x7F240 },
    { "View", "Zoom Out", 0x7F241 },
    { "View", "Fit Page in Window", 0x7F242 },
    { "Window", "Pages", 0x7F250 },
    { "Help", "InDesign Help...", 0x7F260 },
};

// These menus are made first in every rebuild, in this order, before any menu an action path
// introduces.
const char* const kHostMenus[] = { "Apple", "File", "Edit", "Object", "View", "Window", "Help" };

// Splits text with getline: "Main:Edit:Cut" gives three parts, "a::b" keeps the empty middle part,
// and a trailing separator adds no part.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::istringstream in(text);
    std::string part;
    while (std::getline(in, part, separator))
        parts.push_back(part);
    return parts;
}

// Items whose command is not a known action, such as submenu holders with command 0, count as
// enabled. Known actions are enabled only when their state is enabled.
bool ActionEnabled(MenuRef menu, MenuItemIndex item)
{
    MenuCommand command = 0;
    GetMenuItemCommandID(menu, item, &command);
    const auto& actions = TheHostUI().actions;
    const auto it = actions.find(command);
    return it == actions.end() || it->second.state == ActionState::enabled;
}

MenuRef NewMenu(const std::string& title)
{
    // IDs keep rising across rebuilds, so every menu made gets a new ID.
    static MenuID nextID = 1;
    MenuRef menu = nullptr;
    CreateNewMenu(nextID++, 0, &menu);
    CFStringRef text = standin::cf::CreateStringUtf8(title);
    SetMenuTitleWithCFString(menu, text);
    CFRelease(text);
    standin::toolkit::SetMenuItemEnabledQuery(menu, ActionEnabled);
    return menu;
}

// Returns the 1-based index of the first item whose text equals title, or 0 when none matches.
// Items whose text cannot be copied are skipped.
MenuItemIndex FindItem(MenuRef menu, const std::string& title)
{
    for (MenuItemIndex i = 1; i <= CountMenuItems(menu); ++i) {
        CFStringRef text = nullptr;
        if (CopyMenuItemTextAsCFString(menu, i, &text) != noErr || !text)
            continue;
        const bool same = standin::cf::ToUtf8(text) == title;
        CFRelease(text);
        if (same)
            return i;
    }
    return 0;
}

MenuItemIndex Append(MenuRef menu, const std::string& title, MenuCommand command)
{
    CFStringRef text = standin::cf::CreateStringUtf8(title);
    MenuItemIndex index = 0;
    AppendMenuItemTextWithCFString(menu, text, 0, command, &index);
    CFRelease(text);
    return index;
}

// The menu named by `title` among `menus`, made at the end when missing.
MenuRef MenuNamed(std::vector<MenuRef>& menus, const std::string& title)
{
    for (MenuRef menu : menus) {
        CFStringRef text = nullptr;
        CopyMenuTitleAsCFString(menu, &text);
        const bool same = text && standin::cf::ToUtf8(text) == title;
        if (text)
            CFRelease(text);
        if (same)
            return menu;
    }
    menus.push_back(NewMenu(title));
    return menus.back();
}

// "Main:Help:About Trelvo...": the item below the menus the middle parts name, made as needed.
void PlaceAction(std::vector<MenuRef>& menus, const std::string& path, uint32 action)
{
    // Paths with fewer than three parts, or not starting with "Main", are ignored.
    // "Main:Edit:Arrange:Front" puts Front in a submenu Arrange of Edit. An existing item named
    // Arrange without a submenu gets one attached rather than a second item.
    std::vector<std::string> parts = Split(path, ':');
    if (parts.size() < 3 || parts.front() != "Main")
        return;
    MenuRef menu = MenuNamed(menus, parts[1]);
    for (std::size_t i = 2; i + 1 < parts.size(); ++i) {
        MenuItemIndex index = FindItem(menu, parts[i]);
        MenuRef submenu = nullptr;
        if (index)
            GetMenuItemHierarchicalMenu(menu, index, &submenu);
        if (!submenu) {
            if (!index)
                index = Append(menu, parts[i], 0);
            submenu = NewMenu(parts[i]);
            SetMenuItemHierarchicalMenu(menu, index, submenu);
            ReleaseMenu(submenu);
        }
        menu = submenu;
    }
    Append(menu, parts.back(), action);
}

OSStatus MenuChoice(EventHandlerCallRef, EventRef event, void*)
{
    HICommand command {};
    // The update command is handled first. Commands that are not known actions are left to other
    // handlers.
    if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command)
        != noErr)
        return eventNotHandledErr;
    if (command.commandID == kUpdateMenusCommand) {
        HostUI::UpdateMenus();
        return noErr;
    }
    if (!TheHostUI().actions.count(command.commandID))
        return eventNotHandledErr;
    PerformHostAction(GetActiveContext(), ActionID(command.commandID), kInvalidMousePoint, nullptr);
    return noErr;
}

}

void AddHostActions(HostUIState& ui)
{
    // Seeds one enabled action per host item with the path "Main:" + menu + ":" + title, such as
    // "Main:File:New". An existing entry under the same ID is overwritten.
    for (const auto& item : kHostItems)
        ui.actions[item.action] = ActionData { std::string("Main:") + item.menu + ":" + item.title, ActionState::enabled, {} };
}

void BuildMenuBar()
{
    // Two passes place actions without a component, the host's among them, before those with one,
    // so within a menu they come first. Late actions are left out until UpdateMenus enables them.
    std::vector<MenuRef> menus;
    for (const char* title : kHostMenus)
        menus.push_back(NewMenu(title));
    Append(menus.front(), "", kUpdateMenusCommand);
    for (const auto& [action, data] : TheHostUI().actions) {
        if (data.state != ActionState::late && !data.component.get())
            PlaceAction(menus, data.menuPath, action);
    }
    for (const auto& [action, data] : TheHostUI().actions) {
        if (data.state != ActionState::late && data.component.get())
            PlaceAction(menus, data.menuPath, action);
    }
    // The local menu references are released once the root menu has been set from them.
    standin::toolkit::SetRootMenuFromMenus(menus);
    for (MenuRef menu : menus)
        ReleaseMenu(menu);
}

void HostUI::InstallMenuBar()
{
    HostUIState& ui = TheHostUI();
    // The command handler is installed only on the first call, while every call rebuilds the menu
    // bar.
    if (!ui.menuBarInstalled) {
        static const EventTypeSpec kChoice { kEventClassCommand, kEventCommandProcess };
        InstallApplicationEventHandler(NewEventHandlerUPP(MenuChoice), 1, &kChoice, nullptr, nullptr);
    }
    ui.menuBarInstalled = true;
    BuildMenuBar();
}

void HostUI::UpdateMenus()
{
    // Turns every late action enabled, then rebuilds only when the bar is installed; calls before
    // InstallMenuBar just change the action states.
    for (auto& [action, data] : TheHostUI().actions) {
        if (data.state == ActionState::late)
            data.state = ActionState::enabled;
    }
    if (TheHostUI().menuBarInstalled)
        BuildMenuBar();
}

}
