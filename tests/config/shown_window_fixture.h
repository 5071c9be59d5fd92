#pragma once
// The configuration window shown in this process, driven where its nib draws its controls and its
// lists draw their rows, as a person presses them.

#include "config/orbimenuConfigPane.h"
#include "config/orbimenuItemMac.h"

#include "config_window_fixture.h"
#include "window_press.h"

#include <standin/ae.h>
#include <standin/loop.h>
#include <standin/toolkit.h>

#include <functional>
#include <string>
#include <unistd.h>

namespace configtest {

inline std::string NameOf(DBx::DataBrowser::Item* row)
{
    auto* item = dynamic_cast<orbimenuItemMac*>(row);
    return item ? standin::cf::ToUtf8(item->Name().Get()) : std::string();
}

// The saved sets' news, '3DCM'/'3dUP', sent to this process without waiting; the loop then runs
// until `done` or a while.
inline void SendMenuSetsChangedToSelf(const std::function<bool()>& done)
{
    ProcessSerialNumber self { 0, UInt32(getpid()) };
    AEAddressDesc target {};
    AECreateDesc(typeProcessSerialNumber, &self, sizeof self, &target);
    AppleEvent event {}, reply {};
    AECreateAppleEvent('3DCM', '3dUP', &target, kAutoGenerateReturnID, kAnyTransactionID, &event);
    EXPECT_EQ(AESendMessage(&event, &reply, kAENoReply, kAEDefaultTimeout), noErr);
    AEDisposeDesc(&event);
    AEDisposeDesc(&target);
    for (int i = 0; i < 300 && !done(); ++i)
        standin::RunLoop::Current().RunOnce(0.01);
    standin::events::RunUntilIdle();
}

// The menu bar's item of the command, picked as a person picks it.
inline void PickFromMenuBar(UInt32 commandID)
{
    HICommand command {};
    command.attributes = kHICommandFromMenu;
    command.commandID = commandID;
    bool found = false;
    for (MenuRef menu : standin::toolkit::MenuBar())
        if (!found
            && GetIndMenuItemWithCommandID(menu, commandID, 1, &command.menu.menuRef, &command.menu.menuItemIndex) == noErr)
            found = true;
    ASSERT_TRUE(found) << "no menu-bar item for the command";
    ProcessHICommand(&command);
    standin::events::RunUntilIdle();
}

class ShownWindowTest : public ConfigWindowTest {
protected:
    using DataBrowser = DBx::DataBrowser;

    // The window made and shown, with the menu bar of the configuration application when asked.
    void ShowConfigWindow(bool menuBar)
    {
        view = CreateConfigView(nullptr, menuBar);
        ASSERT_NE(view, nullptr);
        window = GetWindowRef(view);
        pane = view->GetPane();
        ShowWindow(window);
        standin::events::RunUntilIdle();
    }
    // A person's press at a point of the window, released where it was pressed.
    void PressAt(HIPoint point)
    {
        PressAtWindowPoint(window, point);
        standin::events::RunUntilIdle();
    }
    HIPoint CellPoint(DataBrowser& list, DataBrowser::Item* row, DataBrowserPropertyID column, CGFloat dx) const
    {
        return CellPointInWindow(list.GetControl(), DataBrowser::IDOf(row), column, dx);
    }
    DataBrowser::Item* RowNamed(DataBrowser& list, const std::string& name) const
    {
        for (DataBrowserTableViewRowIndex index = 0; list[index]; ++index)
            if (NameOf(list[index]) == name)
                return list[index];
        ADD_FAILURE() << "no row " << name;
        return nullptr;
    }
    HIRect Frame(HIViewRef view) const
    {
        HIRect frame {};
        HIViewGetFrame(view, &frame);
        return frame;
    }
    // The middle of where the view is drawn, in the window's coordinates: where a person presses it.
    HIPoint Centre(HIViewRef view) const
    {
        HIPoint centre = CGPointMake(Frame(view).size.width / 2, Frame(view).size.height / 2);
        HIViewConvertPoint(&centre, view, nullptr);
        return centre;
    }
    HIPoint Centre(OSType signature, SInt32 number) const { return Centre(Find(window, signature, number)); }
    // The set of that item of the pop-up, chosen as a person chooses it.
    void ChooseSet(MenuItemIndex item)
    {
        standin::toolkit::QueuePopUpChoice(item);
        PressAt(Centre('menu', -1));
    }
    // The gear menu's item, picked as a person picks it.
    void PickFromGear(MenuItemIndex item)
    {
        standin::toolkit::QueuePopUpChoice(item);
        PressAt(Centre('actn', 0));
    }

    CorvantConfigView* view = nullptr;
    WindowRef window = nullptr;
    orbimenuConfigPane* pane = nullptr;
};

}
