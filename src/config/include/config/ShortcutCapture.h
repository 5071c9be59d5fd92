#pragma once
// Typing a menu's keyboard shortcut: an edit field over the menu's hot-key cell takes the next
// key press. There is one capture at a time; while its field exists the background program's hot
// keys stay suspended, and ending it restores them.

#include "config/AssignShortcut.h"
#include "standin/ppxui.h"
#include "standin/toolkit/databrowser.h"

#include <memory>

// The capture's field. Deleting it takes it out of the list, with the key handler installed on it.
class ShortcutEditField : public PPx::EditUnicodeText {
public:
    explicit ShortcutEditField(PPx::RawKeyDownDoer& keyHandler) : mKeyHandler(keyHandler) {}
    ~ShortcutEditField() override;
    const char* ClassName() const override { return "ShortcutEditField"; }

private:
    PPx::RawKeyDownDoer& mKeyHandler;
};

// Ends a capture on a click outside its field, the mouse wheel or the loss of the front, and
// keeps the pop-up's button items showing the modifier keys held while it is open.
class EditFieldHelper : public PPx::MouseDownDoer,
                        public PPx::AppDeactivatedDoer,
                        public PPx::MouseWheelMovedDoer,
                        public PPx::MenuOpeningDoer,
                        public PPx::RawKeyModifiersChangedDoer {
public:
    // Installs the mouse handlers on the event dispatcher and the deactivation handler on the
    // application; the pop-up's handlers are installed by whoever installs the pop-up.
    EditFieldHelper();

protected:
    OSStatus DoMouseDown(PPx::SysCarbonEvent& ioEvent, HIPoint inGlobal, UInt32 inModifiers) override;
    OSStatus DoMenuOpening(PPx::SysCarbonEvent& ioEvent, MenuRef inMenu) override;
    OSStatus DoAppDeactivated(PPx::SysCarbonEvent& ioEvent) override;
    OSStatus DoMouseWheelMoved(PPx::SysCarbonEvent& ioEvent, UInt16 inAxis, SInt32 inDelta, UInt32 inModifiers) override;
    OSStatus DoRawKeyModifiersChanged(PPx::SysCarbonEvent& ioEvent, UInt32 inModifiers) override;
};

namespace orbimenu {

// Empty when no capture runs.
std::unique_ptr<ShortcutEditField>& sEditField();
std::unique_ptr<EditFieldHelper>& sEditFieldHelper();

// Deletes the field and sends "reenable_hotkeys" (whether or not a capture ran).
void StopEditingShortcut();

// Puts a field holding `text`, all selected, over the row's hot-key cell, gives it the focus and
// installs the key handler on it. Hot keys are suspended here unless the pop-up already did.
// False when no field could be made.
bool StartEditingShortcut(ControlRef list, DataBrowserItemID row, const PPx::CFString& text,
    PPx::RawKeyDownDoer& keyHandler, bool hotKeysSuspended);

// One key press in the field for the menu whose cell is captured; always consumed.
OSStatus CaptureKeyPress(const MenuHotKeyFields& fields, UInt32 keyCode, UInt32 modifiers, UInt32 keyboardType);
// A mouse-down anywhere: a click in the field's window outside the field ends the capture; the
// click always goes on.
OSStatus CaptureMouseDown(PPx::SysCarbonEvent& event);
// The full installation of the shortcuts pop-up: the pop-up itself (InstallHotKeyMenu), a new
// EditFieldHelper and its pop-up handlers.
void InstallShortcutsMenu(MenuRef menu);
// The pop-up's button items follow the modifier keys; the event goes on.
OSStatus ShowModifiersOnHotKeyMenu(UInt32 modifiers);

namespace detail {
// Lets a test look the keyboard layout up again.
void ForgetKeyboardLayout();
}

}
