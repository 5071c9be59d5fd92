#pragma once
// One pending assignment of a hot key to a menu. It is performed at once when the hot key is
// free, or handed to a sheet when another menu owns it (the user may move it) or the defaults
// reserve it (it is dropped).

#include "PPxUtils.h"
#include "generated/HotKeys.h"
#include "menus/orbimenuMenu.h"
#include "menus/retained.h"

#include <memory>

class AssignShortcut : public PPxUtils::Function {
public:
    // The record, item number and text fields are the menu's own; its record may be null.
    AssignShortcut(orbimenuMenu* menu, HotKeys::c_HotKeyType* menuRecord, UInt16* itemNumber,
        PPx::CFString* menuText, const PPx::CFString& newText, ControlRef list);
    ~AssignShortcut() override;

    void operator()() override { PerformAssignment(); }
    // Copies the new record into the menu's, makes the new text the menu's and, while the list
    // still exists, redraws it and sends it the command 'hotk'.
    virtual void PerformAssignment();

    HotKeys::c_HotKeyType& NewRecord() { return mNewRecord; }

    // Takes the assignment over and shows the sheet on the list's window: a caution that offers
    // to move the hot key from `other`, or, with no other menu, a note that the defaults keep it.
    static void ShowConflictWarning(ControlRef list, const PPx::CFString& newText, const PPx::CFString& menuName,
        orbimenuMenu* other, AssignShortcut* assignment);

protected:
    HotKeys::c_HotKeyType mNewRecord;
    UInt16* mItemNumber;
    trl::auto_retained<orbimenuMenu> mMenu;
    HotKeys::c_HotKeyType* mMenuRecord;
    PPx::CFString* mMenuText;
    ControlRef mList;
    PPx::CFString mNewText;
};

// A typed keyboard shortcut: item 1.
class AssignKeyboardShortcut : public AssignShortcut {
public:
    using AssignShortcut::AssignShortcut;
    void PerformAssignment() override;
};

// A mouse or device button chosen in the pop-up: its item number.
class AssignOtherShortcut : public AssignShortcut {
public:
    AssignOtherShortcut(orbimenuMenu* menu, HotKeys::c_HotKeyType* menuRecord, UInt16* itemNumber,
        PPx::CFString* menuText, const PPx::CFString& newText, ControlRef list, UInt16 chosenItem);
    void PerformAssignment() override;

private:
    UInt16 mChosenItem;
};

// The sheet's OK: assigns the hot key to its new menu, then takes it from the menu that had it.
class ReassignShortcut : public PPxUtils::Function {
public:
    ReassignShortcut(std::unique_ptr<AssignShortcut> assignment, orbimenuMenu* previousOwner);
    void operator()() override;

private:
    std::unique_ptr<AssignShortcut> mAssignment;
    trl::auto_retained<orbimenuMenu> mPreviousOwner;
};

namespace orbimenu {

// Sent up from the list after a menu's hot key changed, so that the pane marks the set changed.
inline constexpr UInt32 kHotKeyCommand = 'hotk';

// A menu's own hot-key fields, as its row hands them over.
struct MenuHotKeyFields {
    orbimenuMenu* menu;
    HotKeys::c_HotKeyType* record;
    UInt16* itemNumber;
    PPx::CFString* text;
};

// Whether the text is already the menu's hot key: its display text, or mapped to it.
bool IsMenusOwnHotKey(const orbimenuMenu& menu, const PPx::CFString& text);
// Performs a free assignment at once; one whose text is mapped (another menu's or reserved) goes
// to the conflict sheet.
void AssignOrConfirm(std::unique_ptr<AssignShortcut> assignment, ControlRef list, const PPx::CFString& newText,
    const PPx::CFString& menuName);
// A localized string of the core bundle (the key itself when the bundle lacks it).
PPx::CFString CoreString(CFStringRef key);

}
