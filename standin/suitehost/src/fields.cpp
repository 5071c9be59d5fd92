/*
 * Numeric text fields that sit on option bars, built as user panes that draw themselves. MakeField
 * creates a pane, stores its option key in TheWindows().fieldKeys and installs click, key and draw
 * handlers, each of which gets the field as its user data. A click starts an edit in the shared
 * TheWindows().edit with all text selected. Key presses then change only that edit's text, and
 * Return or Enter commits it to the brush model or the options map. Only one field is edited at a
 * time: starting an edit calls EndEdit first, which drops the focus and clears the edit state.
 */
#include "model.h"
#include "windows_model.h"

#include "standin/events.h"
#include "standin/pasteboard.h"

#include <algorithm>

namespace standin::suitehost::detail {

namespace {

// Raw virtual key codes, compared with kEventParamKeyCode rather than with the typed character.
constexpr UInt32 kKeyForwardDelete = 117;
constexpr UInt32 kKeyReturn = 36;
constexpr UInt32 kKeyEnter = 76;
constexpr UInt32 kKeyC = 8;

void SetText(ControlRef field, const std::string& text)
{
    CFStringRef string = CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
    SetControlTitleWithCFString(field, string);
    CFRelease(string);
}

std::string TextOf(ControlRef field)
{
    CFStringRef title = nullptr;
    CopyControlTitleAsCFString(field, &title);
    std::string text = title ? standin::cf::ToUtf8(title) : std::string();
    if (title)
        CFRelease(title);
    return text;
}

// Clears the clipboard and puts the text as one item, with item ID 1, under the traditional
// plain-text flavor. If the pasteboard cannot be created it returns without logging anything.
void CopyToClipboard(const std::string& text)
{
    PasteboardRef clipboard = nullptr;
    if (PasteboardCreate(kPasteboardClipboard, &clipboard) != noErr)
        return;
    PasteboardClear(clipboard);
    CFDataRef data = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(text.data()), CFIndex(text.size()));
    PasteboardPutItemFlavor(clipboard, reinterpret_cast<PasteboardItemID>(std::uintptr_t(1)),
        CFSTR("com.apple.traditional-mac-plain-text"), data, kPasteboardFlavorNoFlags);
    CFRelease(data);
    CFRelease(clipboard);
    TheWindows().log.push_back("copy " + text);
}

// Return: the option takes the number, clamped; text without digits leaves it as it was.
void Commit(ControlRef field)
{
    // The key and the text are copied before EndEdit, because EndEdit resets TheWindows().edit and
    // that empties edit.text.
    Windows& w = TheWindows();
    const std::string key = w.fieldKeys[field];
    const std::string text = w.edit.text;
    EndEdit();
    // Every character must be a digit, so empty text or text such as "-5" keeps the field's
    // current value. "-5" can occur when a field holding a negative value is committed without
    // typing, since the edit starts from the field's title.
    const bool hasDigits = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    int value = GetControl32BitValue(field);
    if (hasDigits) {
        // Only the first 12 digits are parsed, so stoll cannot overflow. For example,
        // "99999999999999" becomes 999999999999 and is then clamped to the field's maximum.
        const long long typed = std::stoll(text.substr(0, 12));
        value = int(std::clamp<long long>(typed, GetControl32BitMinimum(field), GetControl32BitMaximum(field)));
    }
    // A key such as "brush.hardness" goes to the brush model under "hardness". The field then
    // shows the value read back from Brush(), already clamped to the brush limits and converted to
    // int by truncation.
    if (key.rfind("brush.", 0) == 0) {
        SetBrushProperty(key.substr(6), value);
        value = int(Brush().at(key.substr(6)).value);
        BrushChanged();
    } else
        w.options[key] = value;
    SetControl32BitValue(field, value);
    SetText(field, std::to_string(value));
    HIViewSetNeedsDisplay(field, true);
    w.log.push_back("commit " + key + " " + std::to_string(value));
}

// Ends any other field's edit, then starts one here with the current text fully selected, so the
// first digit typed replaces it. It also gives the window user focus and the field keyboard focus.
OSStatus FieldClick(EventHandlerCallRef, EventRef, void* data)
{
    auto field = static_cast<ControlRef>(data);
    WindowRef window = GetControlOwner(field);
    EndEdit();
    TheWindows().edit = {field, TextOf(field), true};
    SetUserFocusWindow(window);
    SetKeyboardFocus(window, field, 1);
    HIViewSetNeedsDisplay(field, true);
    return noErr;
}

// Ignores keys unless this field holds the edit. Command-C is checked first, so it copies even
// though C is not a digit. Any other key that is not a digit or forward delete is passed on
// unhandled. Example: editing "13" with all selected, typing 5 gives "5", and then typing 0 gives
// "50".
OSStatus FieldKey(EventHandlerCallRef, EventRef event, void* data)
{
    auto field = static_cast<ControlRef>(data);
    FieldEdit& edit = TheWindows().edit;
    if (edit.control != field)
        return eventNotHandledErr;
    UInt32 keyCode = 0;
    UInt32 modifiers = 0;
    char character = 0;
    GetEventParameter(event, kEventParamKeyCode, typeUInt32, nullptr, sizeof keyCode, nullptr, &keyCode);
    GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr, &modifiers);
    GetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, nullptr, sizeof character, nullptr, &character);
    if ((modifiers & cmdKey) && keyCode == kKeyC) {
        CopyToClipboard(edit.text);
        return noErr;
    }
    if (keyCode == kKeyReturn || keyCode == kKeyEnter) {
        Commit(field);
        return noErr;
    }
    HIViewSetNeedsDisplay(field, true);
    if (keyCode == kKeyForwardDelete) {
        // The caret sits after the text: only a selection is deleted.
        if (edit.allSelected)
            edit.text.clear();
        edit.allSelected = false;
        return noErr;
    }
    if (character >= '0' && character <= '9' && !(modifiers & cmdKey)) {
        if (edit.allSelected)
            edit.text.clear();
        edit.allSelected = false;
        edit.text += character;
        return noErr;
    }
    return eventNotHandledErr;
}

// A field is a white box with its text; while edited, the text being typed, highlighted when selected.
OSStatus FieldDraw(EventHandlerCallRef, EventRef event, void* data)
{
    // Fills white, adds a light-blue highlight inset by 2 pixels while the text is selected, then
    // strokes a grey border inset by half a pixel. The text is drawn with a 3-pixel margin on the
    // left and right.
    auto field = static_cast<ControlRef>(data);
    CGContextRef context = nullptr;
    if (GetEventParameter(event, kEventParamCGContextRef, typeCGContextRef, nullptr, sizeof context, nullptr, &context) != noErr)
        return eventNotHandledErr;
    HIRect frame {};
    HIViewGetFrame(field, &frame);
    const CGRect box = CGRectMake(0, 0, frame.size.width, frame.size.height);
    const FieldEdit& edit = TheWindows().edit;
    const bool editing = edit.control == field;
    CGContextSetRGBFillColor(context, 1, 1, 1, 1);
    CGContextFillRect(context, box);
    if (editing && edit.allSelected) {
        CGContextSetRGBFillColor(context, 0.7, 0.8, 1, 1);
        CGContextFillRect(context, CGRectInset(box, 2, 2));
    }
    CGContextSetRGBStrokeColor(context, 0.3, 0.3, 0.3, 1);
    CGContextStrokeRect(context, CGRectInset(box, 0.5, 0.5));
    const std::string text = editing ? edit.text : TextOf(field);
    CFStringRef string = CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
    const Rect bounds {0, 3, SInt16(frame.size.height), SInt16(frame.size.width - 3)};
    DrawThemeTextBox(string, kThemeSmallSystemFont, kThemeStateActive, false, &bounds, teFlushLeft, context);
    CFRelease(string);
    return noErr;
}

}

// Each pane is placed at spec.left and y 4, spec.right - spec.left wide and 22 high. The handlers
// cover raw key-repeat events as well as key-down, so a held digit repeats.
ControlRef MakeField(WindowRef window, const BarControl& spec, const std::string& key, int value)
{
    ControlRef field = standin::toolkit::NewView(window, ControlKind {kControlKindSignatureApple, kControlKindUserPane}, CGRectMake(spec.left, 4, spec.right - spec.left, 22));
    SetControl32BitMaximum(field, spec.maximum);
    SetControl32BitMinimum(field, spec.minimum);
    SetControl32BitValue(field, value);
    SetText(field, std::to_string(value));
    TheWindows().fieldKeys[field] = key;
    static const EventTypeSpec click {kEventClassControl, kEventControlClick};
    InstallEventHandler(GetControlEventTarget(field), FieldClick, 1, &click, field, nullptr);
    static const EventTypeSpec keys[] {{kEventClassKeyboard, kEventRawKeyDown}, {kEventClassKeyboard, kEventRawKeyRepeat}};
    InstallEventHandler(GetControlEventTarget(field), FieldKey, 2, keys, field, nullptr);
    static const EventTypeSpec draw {kEventClassControl, kEventControlDraw};
    InstallEventHandler(GetControlEventTarget(field), FieldDraw, 1, &draw, field, nullptr);
    return field;
}

// Focus is cleared only while the edited control is still a valid handle, and user focus is
// removed only if it is on that control's window. The edit state is reset in every case.
void EndEdit()
{
    FieldEdit& edit = TheWindows().edit;
    if (edit.control && IsValidControlHandle(edit.control)) {
        WindowRef window = GetControlOwner(edit.control);
        ClearKeyboardFocus(window);
        if (GetUserFocusWindow() == window)
            SetUserFocusWindow(nullptr);
    }
    edit = {};
}

}
