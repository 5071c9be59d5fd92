/*
 * Edits one cell of a data browser in place. SetDataBrowserEditItem checks that the item and
 * column can be edited, ends any edit already running, lays a text field over the cell with the
 * row's text, and records item, property and field in the browser state. BrowserEndEditing clears
 * that state, offers the field's text back to the row when committing, and sends an edit-stopped
 * notice. BrowserTypeIntoEditor plays text into the field key by key. The editTextSelected flag
 * links these: setting up an edit turns it on, and the first key typed by the fallback path turns
 * it off.
 */
#include "internal.h"

#include "standin/cf/string.h"

#include <algorithm>

using namespace standin::toolkit::detail;

namespace {

// Sends one event to the control's target; answers the handlers' status.
OSStatus SendKeyEvent(ControlRef browser, EventClass eventClass, EventKind kind, const std::u16string& text)
{
    // If the event cannot be built, the handlers' "not handled" status comes back, so the caller
    // moves on to its next way of delivering the key.
    EventRef event = nullptr;
    if (CreateEvent(nullptr, eventClass, kind, GetCurrentEventTime(), kEventAttributeNone, &event) != noErr)
        return eventNotHandledErr;
    if (eventClass == kEventClassKeyboard) {
        const std::string bytes = standin::cf::Utf8FromUtf16(text);
        // The char-code parameter is given a count of one, so it holds only the first byte of the
        // key's UTF-8 form.
        SetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, 1, bytes.data());
    } else {
        SetEventParameter(event, kEventParamTextInputSendText, typeUnicodeText, text.size() * sizeof(char16_t), text.data());
    }
    const OSStatus status = SendEventToEventTarget(event, GetControlEventTarget(browser));
    ReleaseEvent(event);
    return status;
}

}

namespace standin::toolkit::detail {

// Gives the text a typed key is appended to. It is empty while the whole field counts as selected,
// and the field's title otherwise. For example, with "Old" in a fresh field, typing 'a' then 'b'
// gives "a" then "ab".
std::u16string BrowserEditorTextForKey(BrowserState& state)
{
    std::u16string text;
    if (!state.editTextSelected) {
        CFStringRef before = nullptr;
        CopyControlTitleAsCFString(state.editField, &before);
        text = standin::cf::Characters(before);
        if (before)
            CFRelease(before);
    }
    state.editTextSelected = false;
    return text;
}

// The edit state is cleared before the field is disposed and before any callback runs. A call back
// into this function from those callbacks therefore stops at the no-item check.
void BrowserEndEditing(ControlRef browser, bool commit)
{
    BrowserState* state = BrowserStateOf(browser);
    if (!state || state->editItem == kDataBrowserNoItem)
        return;
    const DataBrowserItemID item = state->editItem;
    const DataBrowserPropertyID property = state->editProperty;
    ControlRef field = state->editField;
    state->editItem = kDataBrowserNoItem;
    state->editProperty = 0;
    state->editField = nullptr;
    state->editTextSelected = false;
    CFStringRef text = nullptr;
    // The title is copied before DisposeControl, because the field cannot be read once it is gone.
    if (field) {
        CopyControlTitleAsCFString(field, &text);
        DisposeControl(field);
    }
    // Text is offered back only if the item is still in the list. The edit-stopped notice below is
    // sent either way.
    if (commit && BrowserHolds(browser, item)) {
        standin::toolkit::BrowserItemData data;
        data.OfferText(text);
        standin::toolkit::BrowserAskItemData(browser, item, property, &data, true);
    }
    if (text)
        CFRelease(text);
    standin::toolkit::BrowserNotify(browser, item, kDataBrowserEditStopped, nullptr);
}

}

OSStatus SetDataBrowserEditItem(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property)
{
    BrowserState* state = BrowserStateOf(browser);
    if (!state)
        return errUnknownControl;
    // Passing no item ends the current edit and commits its text.
    if (item == kDataBrowserNoItem) {
        BrowserEndEditing(browser, true);
        return noErr;
    }
    if (!BrowserHolds(browser, item))
        return errDataBrowserItemNotFound;
    const DataBrowserListViewColumnDesc* column = BrowserColumn(*state, property, nullptr);
    if (!column)
        return errDataBrowserPropertyNotSupported;
    const DataBrowserPropertyType type = column->propertyDesc.propertyType;
    const bool custom = type == kDataBrowserCustomType;
    // Only text, icon-and-text and custom columns whose property is flagged mutable can be edited.
    if ((type != kDataBrowserTextType && type != kDataBrowserIconAndTextType && !custom)
        || !(state->flags[property] & kDataBrowserPropertyIsMutable))
        return errDataBrowserPropertyNotSupported;
    if (!BrowserAskBoolean(browser, item, kDataBrowserItemIsEditableProperty, false))
        return errDataBrowserPropertyNotSupported;
    Rect cell {};
    GetDataBrowserItemPartBounds(browser, item, property, 0, &cell);
    // A custom cell is edited only when its edit-text callback fills in the text and says yes.
    CFMutableStringRef customText = nullptr;
    if (custom) {
        const auto editText = state->customCallbacks.u.v1.editTextCallback;
        customText = CFStringCreateMutable(nullptr, 0);
        Boolean shrinkToFit = false;
        if (!editText || !editText(browser, item, property, customText, &cell, &shrinkToFit)) {
            CFRelease(customText);
            return errDataBrowserPropertyNotSupported;
        }
    }
    // An older edit is ended only after every check has passed, so a refused request leaves the
    // current edit running.
    BrowserEndEditing(browser, true);

    // The field starts with the cell's text as the row gives it.
    standin::toolkit::BrowserItemData data;
    if (customText) {
        data.OfferText(customText);
        CFRelease(customText);
    }
    // Committing the old edit ran the list's callbacks, which may have removed the item or the
    // browser. In that case the call returns noErr without starting an edit.
    if (!(state = BrowserStateOf(browser)) || !BrowserHolds(browser, item))
        return noErr;
    if (!custom)
        standin::toolkit::BrowserAskItemData(browser, item, property, &data, false);
    if (!(state = BrowserStateOf(browser)))
        return noErr;
    // A custom cell starts with the text its callback offered. Other cells start with the text the
    // row answered.
    CFStringRef initial = custom ? data.offer.text : data.text;
    ControlRef field = nullptr;
    if (CreateEditUnicodeTextControl(nullptr, &cell, initial, false, nullptr, &field) != noErr || !field)
        return errDataBrowserNotConfigured;
    HIViewAddSubview(browser, field);
    field->Release(); // the list holds it now
    const HIRect frame = CGRectMake(cell.left, cell.top, cell.right - cell.left, cell.bottom - cell.top);
    HIViewSetFrame(field, &frame);
    // Focus is set only when the list sits in a window.
    if (WindowRef window = GetControlOwner(browser))
        SetKeyboardFocus(window, field, kControlFocusNextPart);
    state->editItem = item;
    state->editProperty = property;
    state->editField = field;
    // As a person starts editing a name: all of it selected, so that typing replaces it.
    state->editTextSelected = true;
    standin::toolkit::BrowserNotify(browser, item, kDataBrowserEditStarted, nullptr);
    return noErr;
}

OSStatus GetDataBrowserEditItem(ControlRef browser, DataBrowserItemID* outItem, DataBrowserPropertyID* outProperty)
{
    BrowserState* state = BrowserStateOf(browser);
    if (!state)
        return errUnknownControl;
    if (outItem)
        *outItem = state->editItem;
    if (outProperty)
        *outProperty = state->editProperty;
    return noErr;
}

OSStatus CopyDataBrowserEditText(ControlRef browser, CFStringRef* outText)
{
    BrowserState* state = BrowserStateOf(browser);
    if (!state)
        return errUnknownControl;
    if (!outText)
        return paramErr;
    *outText = nullptr;
    // With no edit running, the call answers not-found and leaves the out parameter null.
    if (state->editItem == kDataBrowserNoItem || !state->editField)
        return errDataBrowserItemNotFound;
    CopyControlTitleAsCFString(state->editField, outText);
    // A field without a title gives an empty string rather than null.
    if (!*outText)
        *outText = standin::cf::CreateStringUtf8("");
    return noErr;
}

namespace standin::toolkit {

// Returns false only when no edit field exists. A carriage return commits the edit and drops the
// rest of the text, so "ab\rc" types a and b, commits, and never types c.
bool BrowserTypeIntoEditor(ControlRef browser, const std::string& utf8)
{
    BrowserState* state = BrowserStateOf(browser);
    if (!state || !state->editField)
        return false;
    CFStringRef typedString = standin::cf::CreateStringUtf8(utf8);
    const std::u16string typed = standin::cf::Characters(typedString);
    if (typedString)
        CFRelease(typedString);
    for (std::size_t at = 0; at < typed.size(); ++at) {
        const char16_t unit = typed[at];
        if (unit == u'\r') {
            BrowserEndEditing(browser, true);
            return true;
        }
        // One key gives one character, both halves of a surrogate pair together.
        std::u16string key(1, unit);
        // A high surrogate (D800–DBFF) followed by a low one (DC00–DFFF) is sent as one key. For
        // example, U+1F600 becomes D83D DE00.
        if (unit >= 0xD800 && unit < 0xDC00 && at + 1 < typed.size() && typed[at + 1] >= 0xDC00 && typed[at + 1] < 0xE000)
            key += typed[++at];
        // The raw key event is tried first, then text input. If neither is handled, the key is
        // written straight into the field's title.
        if (SendKeyEvent(browser, kEventClassKeyboard, kEventRawKeyDown, key) == noErr)
            continue;
        if (SendKeyEvent(browser, kEventClassTextInput, kEventTextInputUnicodeForKeyEvent, key) == noErr)
            continue;
        // The handlers may have ended the edit, so the state is looked up again. If the field is
        // gone, the rest of the text is dropped.
        state = BrowserStateOf(browser);
        if (!state || !state->editField)
            return true;
        std::u16string text = BrowserEditorTextForKey(*state);
        text += key;
        CFStringRef after = standin::cf::CreateString(text);
        SetControlTitleWithCFString(state->editField, after);
        CFRelease(after);
    }
    return true;
}

// Builds one entry for each displayed row, in display order, with its depth and each column's text
// converted to UTF-8.
std::vector<BrowserRow> BrowserRows(ControlRef browser)
{
    std::vector<BrowserRow> rows;
    const std::vector<DataBrowserPropertyID> columns = BrowserColumns(browser);
    for (auto& [item, depth] : BrowserDisplayRows(browser)) {
        BrowserRow row { item, depth, {} };
        for (DataBrowserPropertyID property : columns) {
            BrowserItemData data;
            BrowserAskItemData(browser, item, property, &data, false);
            row.cells.push_back(standin::cf::ToUtf8(data.text));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}
