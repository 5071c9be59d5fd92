/*
 * Captures a keyboard shortcut for a menu row in a list. StartEditingShortcut suspends the hot
 * keys and lays an edit field over the row's 'hotk' cell, kept in a static slot. CaptureKeyPress
 * translates each key with the current keyboard layout. Escape cancels, delete clears, and a key
 * with command, option or control becomes a hot key record passed to AssignOrConfirm.
 * StopEditingShortcut destroys the field and re-enables the hot keys, and EditFieldHelper calls it
 * on outside clicks, wheel moves and app deactivation. The layout is cached until
 * detail::ForgetKeyboardLayout clears it.
 */
#include "config/ShortcutCapture.h"

#include "DeviceEventClient.h"
#include "config/HotKeyPopUp.h"
#include "menus/HotKeyText.h"
#include "PPxUtils.h"

#include <standin/keyboard_layout.h>
#include <standin/toolkit/focus.h>
#include <standin/toolkit/sheets.h>
#include <standin/toolkit/theme.h>

#include <cstdio>

namespace {

constexpr UInt32 kEnclosingPart = '----';
// Points taken off the field's width after the cell is shrunk by the frame outset.
constexpr SInt16 kFieldWidthTrim = 10;
// A selection end past any text length, so selecting 0 to this covers the whole text.
constexpr SInt16 kWholeText = 32767;
// Capacity of the glyph buffer handed to ModifierGlyphString; count goes in as this and comes back
// changed.
constexpr long kMaxGlyphs = 4;

constexpr UniChar kEscape = 0x1B;
constexpr UniChar kBackspace = 0x08;
constexpr UniChar kDelete = 0x7F;
constexpr UniChar kEnter = 0x03;
constexpr UniChar kReturn = 0x0D;
// Visible glyphs that stand in for the enter and return characters in the shortcut text.
constexpr UniChar kEnterGlyph = 0x2324;
constexpr UniChar kReturnGlyph = 0x23CE;

// Shared by KeyboardLayout, which fills it, and ForgetKeyboardLayout, which empties it.
const UCKeyboardLayout*& CachedLayout()
{
    static const UCKeyboardLayout* layout = nullptr;
    return layout;
}

// The layout of the current keyboard script, looked up until one is found.
const UCKeyboardLayout* KeyboardLayout()
{
    const UCKeyboardLayout*& layout = CachedLayout();
    if (!layout) {
        // The keyboard resource ID comes from the current key script. A lookup that finds nothing
        // leaves the cache null, so the next call tries again.
        const short script = short(GetScriptManagerVariable(smKeyScript));
        if (Handle resource = GetResource(kUCKeyboardLayoutResource, short(GetScriptVariable(script, smScriptKeys))))
            layout = reinterpret_cast<const UCKeyboardLayout*>(*resource);
    }
    return layout;
}

PPx::CFString Uppercased(UniChar unit)
{
    // A one-unit string is copied into a mutable string to uppercase it. The copy is wrapped with
    // retain_No, so the wrapper takes over its single reference.
    PPx::CFString single(&unit, 1);
    CFMutableStringRef upper = CFStringCreateMutableCopy(nullptr, 0, single.Get());
    CFStringUppercase(upper, nullptr);
    return PPx::CFString(upper, PPx::retain_No);
}

ControlRef FieldList(const ShortcutEditField& field)
{
    // The field's superview is the list it was added to when the capture started.
    return HIViewGetSuperview(field.GetSysView());
}

void ShowNoModifierWarning(const ShortcutEditField& field)
{
    const PPx::CFString message = orbimenu::CoreString(CFSTR("NoModifierWarning"));
    auto* alert = new PPxUtils::SelfDisposingSheetAlert(kAlertNoteAlert, message.Get(), nullptr);
    alert->Show(HIViewGetWindow(field.GetSysView()), nullptr, nullptr, nullptr);
}

}

ShortcutEditField::~ShortcutEditField()
{
    // The key handler goes first, so no key event reaches a field whose control is being disposed.
    mKeyHandler.Remove();
    // Disposing gives up the list's hold; the view's own hold goes with the base.
    if (ControlRef control = GetSysView(); control && IsValidControlHandle(control))
        DisposeControl(control);
}

EditFieldHelper::EditFieldHelper()
{
    // The mouse-down and wheel handlers sit on the dispatcher target, so they see events anywhere
    // in the application. Deactivation is watched on the application target.
    PPx::MouseDownDoer::Install(GetEventDispatcherTarget());
    PPx::MouseWheelMovedDoer::Install(GetEventDispatcherTarget());
    PPx::AppDeactivatedDoer::Install(GetApplicationEventTarget());
}

OSStatus EditFieldHelper::DoMouseDown(PPx::SysCarbonEvent& ioEvent, HIPoint, UInt32)
{
    return orbimenu::CaptureMouseDown(ioEvent);
}

OSStatus EditFieldHelper::DoMenuOpening(PPx::SysCarbonEvent&, MenuRef)
{
    return orbimenu::ShowModifiersOnHotKeyMenu(GetCurrentKeyModifiers());
}

OSStatus EditFieldHelper::DoAppDeactivated(PPx::SysCarbonEvent&)
{
    // The capture ends, but eventNotHandledErr lets the event go on to its usual handling.
    orbimenu::StopEditingShortcut();
    return eventNotHandledErr;
}

OSStatus EditFieldHelper::DoMouseWheelMoved(PPx::SysCarbonEvent&, UInt16, SInt32, UInt32)
{
    orbimenu::StopEditingShortcut();
    return eventNotHandledErr;
}

OSStatus EditFieldHelper::DoRawKeyModifiersChanged(PPx::SysCarbonEvent&, UInt32 inModifiers)
{
    return orbimenu::ShowModifiersOnHotKeyMenu(inModifiers);
}

namespace orbimenu {

std::unique_ptr<ShortcutEditField>& sEditField()
{
    static std::unique_ptr<ShortcutEditField> field;
    return field;
}

std::unique_ptr<EditFieldHelper>& sEditFieldHelper()
{
    static std::unique_ptr<EditFieldHelper> helper;
    return helper;
}

void StopEditingShortcut()
{
    // Resetting runs the field's destructor, which removes its key handler and disposes its
    // control. The hot keys are re-enabled on every call, even when no field existed.
    sEditField().reset();
    qvx::DeviceEventClient::sendEnableHotKeysEvent();
}

bool StartEditingShortcut(ControlRef list, DataBrowserItemID row, const PPx::CFString& text,
    PPx::RawKeyDownDoer& keyHandler, bool hotKeysSuspended)
{
    // Callers that already suspended the hot keys, such as the pop-up, pass true so they are not
    // suspended twice.
    if (!hotKeysSuspended)
        qvx::DeviceEventClient::sendDisableHotKeysEvent();
    Rect cell {};
    GetDataBrowserItemPartBounds(list, row, 'hotk', kEnclosingPart, &cell);
    SInt32 outset = 0;
    GetThemeMetric(kThemeMetricEditTextFrameOutset, &outset);
    // The cell shrinks by the edit frame outset on every side. For example, left 100 and right 200
    // with outset 3 give 103 to 197, and a field width of 94 minus 10, so 84.
    cell.left += SInt16(outset);
    cell.top += SInt16(outset);
    cell.right -= SInt16(outset);
    cell.bottom -= SInt16(outset);
    const HIRect frame = CGRectMake(cell.left, cell.top, cell.right - cell.left - kFieldWidthTrim, cell.bottom - cell.top);

    ControlFontStyleRec style {};
    GetControlData(list, 0, kControlFontStyleTag, sizeof style, &style, nullptr);
    style.flags |= kControlUseJustMask;
    style.just = teCenter;

    ControlRef control = nullptr;
    // Rect takes its fields as top, left, bottom, right.
    const Rect bounds {SInt16(frame.origin.y), SInt16(frame.origin.x), SInt16(frame.origin.y + frame.size.height),
        SInt16(frame.origin.x + frame.size.width)};
    // Any earlier field is destroyed first, so at most one capture field exists at a time.
    sEditField().reset();
    if (CreateEditUnicodeTextControl(nullptr, &bounds, text.Get(), false, &style, &control) != noErr || !control) {
        // The capture ends before it began: the hot keys suspended here come back now; those the
        // pop-up suspended come back when it closes without a field.
        if (!hotKeysSuspended)
            qvx::DeviceEventClient::sendEnableHotKeysEvent();
        return false;
    }
    auto field = std::make_unique<ShortcutEditField>(keyHandler);
    field->Initialize(control, nullptr, frame, true, true);
    CFRelease(control); // the field object holds it now
    HIViewAddSubview(list, control);
    sEditField() = std::move(field);

    // The field takes focus and the caller's key handler, then its whole text is selected, so the
    // next typed key replaces it.
    SetKeyboardFocus(GetControlOwner(list), control, kControlFocusNextPart);
    keyHandler.Install(GetControlEventTarget(control));
    const ControlEditTextSelectionRec all {0, kWholeText};
    SetControlData(control, 0, kControlEditTextSelectionTag, sizeof all, &all);
    return true;
}

OSStatus CaptureKeyPress(const MenuHotKeyFields& fields, UInt32 keyCode, UInt32 modifiers, UInt32 keyboardType)
{
    const std::unique_ptr<ShortcutEditField>& field = sEditField();
    // With no field, no capture is running and the key is ignored.
    if (!field)
        return noErr;
    UniChar glyphs[kMaxGlyphs] {};
    long count = kMaxGlyphs;
    const PPx::CFString glyphText = ModifierGlyphString(modifiers, glyphs, &count);

    const UCKeyboardLayout* layout = KeyboardLayout();
    if (!layout) {
        // Without a layout no key can be named, so the capture ends with a beep.
        SysBeep(1);
        StopEditingShortcut();
        return noErr;
    }
    UInt32 deadKeys = 0;
    UniCharCount length = 0;
    UniChar unit = 0;
    // The key is translated for display with no modifier state and dead keys off, so at most one
    // unit of its base character comes back.
    UCKeyTranslate(layout, UInt16(keyCode & 0xFFFF), kUCKeyActionDisplay, 0, keyboardType,
        1 << kUCKeyTranslateNoDeadKeysBit, &deadKeys, 1, &length, &unit);
    if (length == 0)
        return noErr; // a key that types nothing decides nothing

    switch (unit) {
    case kEscape:
        StopEditingShortcut();
        return noErr;
    case kBackspace:
    case kDelete: {
        // The field is moved out of the static slot before the command is sent, so no capture is
        // open while it runs. `taken` keeps the field alive, because FieldList still needs its
        // view.
        fields.menu->ClearShortcut();
        std::unique_ptr<ShortcutEditField> taken = std::move(sEditField());
        qvx::DeviceEventClient::sendEnableHotKeysEvent();
        PPx::EventUtils::SendCommandID(orbimenu::kHotKeyCommand, GetControlEventTarget(FieldList(*taken)));
        return noErr;
    }
    case kEnter:
        // Enter and return are recorded as their visible glyphs, not as control characters.
        unit = kEnterGlyph;
        break;
    case kReturn:
        unit = kReturnGlyph;
        break;
    default:
        break;
    }

    // Shift alone or no modifier is refused with a warning sheet, and the field stays open for
    // another key.
    if (!(modifiers & (cmdKey | optionKey | controlKey))) {
        ShowNoModifierWarning(*field);
        return noErr;
    }
    const PPx::CFString keyText = Uppercased(unit);
    // The shortcut text is the modifier glyphs followed by the uppercased key, for example the
    // command glyph then "A".
    const PPx::CFString newText = CFText(WideText(glyphText.Get()) + WideText(keyText.Get()));
    if (IsMenusOwnHotKey(*fields.menu, newText)) {
        // A shortcut equal to the menu's own hot key ends the capture and assigns nothing.
        StopEditingShortcut();
        return noErr;
    }
    // The list is taken from the field before StopEditingShortcut destroys the field.
    const ControlRef list = FieldList(*field);
    auto assignment = std::make_unique<AssignKeyboardShortcut>(fields.menu, fields.record, fields.itemNumber,
        fields.text, newText, list);
    HotKeys::c_HotKeyType& record = assignment->NewRecord();
    record.set_Key(WideText(keyText.Get()));
    record.set_Device(kKeyboardDevice);
    record.set_Modifier(Wide(GetModifierString(newText)));
    char virtualKey[16];
    // The virtual key code is stored as decimal text; key code 36 gives "36". The ASCII digits are
    // widened one char at a time.
    std::snprintf(virtualKey, sizeof virtualKey, "%d", int(keyCode));
    record.set_VirtualKey(std::wstring(virtualKey, virtualKey + std::char_traits<char>::length(virtualKey)));
    AssignOrConfirm(std::move(assignment), list, newText, fields.menu->Name());
    StopEditingShortcut();
    return noErr;
}

OSStatus CaptureMouseDown(PPx::SysCarbonEvent& event)
{
    const std::unique_ptr<ShortcutEditField>& field = sEditField();
    if (!field)
        return eventNotHandledErr;
    WindowRef window = nullptr;
    HIPoint where {};
    // Only clicks in the field's own window that carry a window-relative location are considered.
    if (!event.TryGetParameter(kEventParamWindowRef, typeWindowRef, window)
        || window != HIViewGetWindow(field->GetSysView())
        || !event.TryGetParameter(kEventParamWindowMouseLocation, typeHIPoint, where))
        return eventNotHandledErr;
    HIRect frame {};
    HIViewGetFrame(field->GetSysView(), &frame);
    // The frame is converted out of the list's coordinates so it can be compared with the event's
    // window-relative mouse location.
    HIViewConvertRect(&frame, FieldList(*field), nullptr);
    if (!CGRectContainsPoint(frame, where))
        StopEditingShortcut();
    // The click is always passed on, so it still reaches whatever was clicked after a click
    // outside ends the capture.
    return eventNotHandledErr;
}

void InstallShortcutsMenu(MenuRef menu)
{
    InstallHotKeyMenu(menu);
    // The helper is made even without a menu, since its mouse and deactivation handlers do not
    // depend on one. Only the menu handlers need the menu.
    sEditFieldHelper() = std::make_unique<EditFieldHelper>();
    if (!menu)
        return;
    sEditFieldHelper()->PPx::RawKeyModifiersChangedDoer::Install(GetMenuEventTarget(menu));
    sEditFieldHelper()->PPx::MenuOpeningDoer::Install(GetMenuEventTarget(menu));
}

OSStatus ShowModifiersOnHotKeyMenu(UInt32 modifiers)
{
    // The modifier glyphs on the hot key menu's buttons follow the keys held. Returning
    // eventNotHandledErr lets the event go on.
    ShowModifiersOnButtons(sHotKeyMenu().Get(), modifiers);
    return eventNotHandledErr;
}

namespace detail {

void ForgetKeyboardLayout()
{
    // The next KeyboardLayout call looks the layout up again for the current key script.
    CachedLayout() = nullptr;
}

}

}
