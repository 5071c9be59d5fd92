/*
 * Performs AXPress on menu-item elements. The press runs as a menu choice would, by sending a
 * command-process event to the application target. Every press on an item is recorded with its
 * title path, command and whether it ran, and the records are read and cleared through Presses and
 * ClearPresses.
 */
#include "element.h"

#include "standin/events.h"
#include "standin/toolkit/menus.h"

namespace {

std::vector<standin::ax::PressRecord>& Records()
{
    static std::vector<standin::ax::PressRecord> records;
    return records;
}

// What choosing the item from the menu would do: the process command to the application.
void RunAsMenuChoice(MenuRef menu, MenuItemIndex index, MenuCommand command)
{
    EventRef event = nullptr;
    if (CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, 0, kEventAttributeUserEvent, &event) != noErr)
        return;
    HICommand hiCommand {};
    hiCommand.attributes = kHICommandFromMenu;
    hiCommand.commandID = command;
    hiCommand.menu.menuRef = menu;
    hiCommand.menu.menuItemIndex = index;
    // The menu and index tell a command handler which item was chosen.
    SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof hiCommand, &hiCommand);
    SendEventToEventTarget(event, GetApplicationEventTarget());
    ReleaseEvent(event);
}

}

AXError AXUIElementPerformAction(AXUIElementRef ref, CFStringRef action)
{
    if (!AXAPIEnabled())
        return kAXErrorAPIDisabled;
    const OpaqueAXUIElement* element = standin::ax::detail::ElementOf(ref);
    if (!element || !action)
        return kAXErrorIllegalArgument;
    if (CFStringCompare(action, kAXPressAction, 0) != kCFCompareEqualTo)
        return kAXErrorActionUnsupported;
    if (element->index > CountMenuItems(element->menu))
        return kAXErrorInvalidUIElement;
    // The index check comes first, so a removed item gives kAXErrorInvalidUIElement, while a menu
    // element, which has nothing to press, gives kAXErrorActionUnsupported.
    if (element->index == 0)
        return kAXErrorActionUnsupported;
    MenuCommand command = 0;
    // command starts at 0, so an item with no command ID is recorded with 0.
    GetMenuItemCommandID(element->menu, element->index, &command);
    // A disabled item is recorded with run false and fails without sending anything.
    if (!IsMenuItemEnabled(element->menu, element->index)) {
        Records().push_back({element->Path(), command, false});
        return kAXErrorFailure;
    }
    Records().push_back({element->Path(), command, true});
    RunAsMenuChoice(element->menu, element->index, command);
    return kAXErrorSuccess;
}

const std::vector<standin::ax::PressRecord>& standin::ax::Presses() { return Records(); }
void standin::ax::ClearPresses() { Records().clear(); }
