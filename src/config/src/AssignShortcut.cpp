/*
 * Applies a new hot-key text to a menu, or asks first when the text is already taken.
 * AssignOrConfirm looks the text up in the shared menu mappings: with no entry the assignment runs
 * at once, otherwise ShowConflictWarning takes ownership of it. A mapping to another menu gets a
 * caution sheet whose reassignment runs the assignment and then clears that menu's shortcut; a
 * mapping to no menu gets only a note, and the assignment is dropped. The subclasses set the
 * chosen item number before the shared step writes the record and refreshes the list.
 */
#include "config/AssignShortcut.h"

#include "QvxMacUtils.h"

#include <standin/toolkit/sheets.h>
#include <standin/toolkit/views.h>

namespace {

// Looks up the localized format by key and fills in one argument, or two when `second` is given;
// the new string is adopted without another retain, since the create call hands its reference to
// the caller.
PPx::CFString Formatted(CFStringRef formatKey, CFStringRef first, CFStringRef second = nullptr)
{
    const PPx::CFString format = orbimenu::CoreString(formatKey);
    CFStringRef text = second ? CFStringCreateWithFormat(nullptr, nullptr, format.Get(), first, second)
                              : CFStringCreateWithFormat(nullptr, nullptr, format.Get(), first);
    return PPx::CFString(text, PPx::retain_No);
}

void CopyHotKey(const HotKeys::c_HotKeyType& from, HotKeys::c_HotKeyType& to)
{
    to.set_Menu(from.get_Menu());
    to.set_Device(from.get_Device());
    to.set_Key(from.get_Key());
    to.set_Modifier(from.get_Modifier());
    to.set_VirtualKey(from.get_VirtualKey());
}

}

AssignShortcut::AssignShortcut(orbimenuMenu* menu, HotKeys::c_HotKeyType* menuRecord, UInt16* itemNumber,
    PPx::CFString* menuText, const PPx::CFString& newText, ControlRef list)
    : mItemNumber(itemNumber), mMenu(menu), mMenuRecord(menuRecord), mMenuText(menuText), mList(list),
      mNewText(newText)
{
    // The new record's menu name comes from the existing record when there is one, otherwise from
    // the menu's own name as wide text.
    mNewRecord.set_Menu(menuRecord ? menuRecord->get_Menu() : orbimenu::WideText(menu->Name().Get()));
}

AssignShortcut::~AssignShortcut() = default;

// The menu's record is overwritten only when one was given; the text and sequence are reset either
// way.
void AssignShortcut::PerformAssignment()
{
    if (mMenuRecord)
        CopyHotKey(mNewRecord, *mMenuRecord);
    ResetHotKeySequence(mMenu.get(), mMenuText, mNewText);
    // The list's handle is checked before the list is redrawn and sent kHotKeyCommand, since a
    // sheet may answer after the list is gone.
    if (mList && IsValidControlHandle(mList)) {
        HIViewSetNeedsDisplay(mList, true);
        PPx::EventUtils::SendCommandID(orbimenu::kHotKeyCommand, GetControlEventTarget(mList));
    }
}

void AssignShortcut::ShowConflictWarning(ControlRef list, const PPx::CFString& newText,
    const PPx::CFString& menuName, orbimenuMenu* other, AssignShortcut* assignment)
{
    // Owning the assignment at once means every path frees it unless it is moved into the
    // ReassignShortcut.
    std::unique_ptr<AssignShortcut> owned(assignment);
    SysBeep(1);
    // With no valid list the window stays null.
    const WindowRef window = list && IsValidControlHandle(list) ? GetControlOwner(list) : nullptr;
    if (other) {
        const PPx::CFString message = Formatted(CFSTR("HotKeyUsedWarning"), newText.Get(), other->Name().Get());
        const PPx::CFString explanation = Formatted(CFSTR("HotKeyUsedExplanation"), menuName.Get());
        const PPx::CFString reassign = orbimenu::CoreString(CFSTR("ReassignShortcut"));
        // Reassign is the default button and the standard Cancel text is the cancel button.
        AlertStdCFStringAlertParamRec params {kStdCFStringAlertVersionOne, false, false, reassign.Get(),
            kAlertDefaultCancelText, nullptr, kAlertStdAlertOKButton, kAlertStdAlertCancelButton, 0, 0};
        auto* alert = new PPxUtils::SelfDisposingSheetAlert(kAlertCautionAlert, message.Get(), explanation.Get(), &params);
        alert->Show(window, new ReassignShortcut(std::move(owned), other), nullptr, nullptr);
    } else {
        // A text mapped to no menu is reserved: it is never assigned, so the assignment is freed
        // before the note is shown.
        owned.reset();
        const PPx::CFString message = Formatted(CFSTR("HotKeyReserved"), newText.Get());
        auto* alert = new PPxUtils::SelfDisposingSheetAlert(kAlertNoteAlert, message.Get(), nullptr);
        alert->Show(window, nullptr, nullptr, nullptr);
    }
}

void AssignKeyboardShortcut::PerformAssignment()
{
    *mItemNumber = 1;
    AssignShortcut::PerformAssignment();
}

AssignOtherShortcut::AssignOtherShortcut(orbimenuMenu* menu, HotKeys::c_HotKeyType* menuRecord, UInt16* itemNumber,
    PPx::CFString* menuText, const PPx::CFString& newText, ControlRef list, UInt16 chosenItem)
    : AssignShortcut(menu, menuRecord, itemNumber, menuText, newText, list), mChosenItem(chosenItem)
{
}

void AssignOtherShortcut::PerformAssignment()
{
    *mItemNumber = mChosenItem;
    AssignShortcut::PerformAssignment();
}

ReassignShortcut::ReassignShortcut(std::unique_ptr<AssignShortcut> assignment, orbimenuMenu* previousOwner)
    : mAssignment(std::move(assignment)), mPreviousOwner(previousOwner)
{
}

// The assignment runs first, and only then does the previous owner lose its shortcut.
void ReassignShortcut::operator()()
{
    (*mAssignment)();
    mPreviousOwner->ClearShortcut();
}

namespace orbimenu {

// True when the text is the menu's own hot-key text, or when the mappings give it to this very
// menu (compared by address).
bool IsMenusOwnHotKey(const orbimenuMenu& menu, const PPx::CFString& text)
{
    if (menu.HotKeyText().IsValid() && menu.HotKeyText() == text)
        return true;
    const auto& mappings = orbimenuMenu::sMenuMappings();
    const auto found = mappings.find(text);
    return found != mappings.end() && found->second == &menu;
}

void AssignOrConfirm(std::unique_ptr<AssignShortcut> assignment, ControlRef list, const PPx::CFString& newText,
    const PPx::CFString& menuName)
{
    const auto& mappings = orbimenuMenu::sMenuMappings();
    const auto found = mappings.find(newText);
    if (found == mappings.end()) {
        assignment->PerformAssignment();
        return;
    }
    // Ownership passes to ShowConflictWarning, which takes the raw pointer back into a unique_ptr.
    AssignShortcut::ShowConflictWarning(list, newText, menuName, found->second, assignment.release());
}

PPx::CFString CoreString(CFStringRef key)
{
    return PPx::CFString(CFBundleCopyLocalizedString(qvx::GetBundle().Get(), key, nullptr, nullptr), PPx::retain_No);
}

}
