/*
 * Shows menus as rows in the menu list, with a description column and a hot-key column that is
 * both a pop-up menu and a text cell. Track opens the shared hot-key pop-up with hot keys disabled
 * and the auto-sort timer paused. SetValue acts on the chosen item: clear the shortcut, start
 * keyboard capture, or assign a button. Capture runs through the orbimenu editing functions, which
 * get the raw key and mouse events forwarded here. Rows sort user items after the others, then by
 * pop-up item, key and modifiers, and they drag out as a promised file.
 */
#include "config/orbimenuMenuMac.h"

#include "DeviceEventClient.h"
#include "config/HotKeyPopUp.h"
#include "menus/HotKeyText.h"
#include "menus/seams/Text.h"

#include <standin/ae.h>
#include <standin/gestalt.h>
#include <standin/icons.h>
#include <standin/toolkit.h>

#include <cstring>

namespace {

constexpr SInt32 kLastSystemWithoutPopUp = 0x1039;
constexpr UniChar kTab = 0x09;
constexpr FlavorType kPromiseHFSFlavor = 'phfs';
constexpr OSType kMenuFileType = 'TRLV';
constexpr OSType kPromisedFileFlavor = 'fssP';

// Set while the pop-up of a hot-key cell is open: its hot keys are suspended already.
bool gPopUpOpen = false;

// Maps any int to -1, 0 or 1 for use as a sort result.
SInt16 Sign(int value)
{
    return SInt16(value > 0 ? 1 : value < 0 ? -1 : 0);
}

// Orders by the first differing character code, then puts the shorter string first. For example,
// L"ab" against L"abc" gives -1, and L"b" against L"abc" gives 1.
SInt16 WideOrder(const std::wstring& a, const std::wstring& b)
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i)
        if (a[i] != b[i])
            return Sign(int(a[i]) - int(b[i]));
    return Sign(int(a.size()) - int(b.size()));
}

// The string is retained into the content record so it outlives text; outProvided may be null.
void ProvideHelp(CFStringRef key, HMContentProvidedType* outProvided, HMHelpContentRec* content)
{
    const PPx::CFString text = orbimenu::CoreString(key);
    content->content[kHMMinimumContentIndex].contentType = kHMCFStringContent;
    content->content[kHMMinimumContentIndex].u.tagCFString = static_cast<CFStringRef>(CFRetain(text.UseRef()));
    if (outProvided)
        *outProvided = kHMContentProvided;
}

// Appends the value's bytes in memory order, with no byte swapping.
template <typename T>
void Put(std::vector<UInt8>& bytes, T value)
{
    UInt8 raw[sizeof value];
    std::memcpy(raw, &value, sizeof value);
    bytes.insert(bytes.end(), raw, raw + sizeof value);
}

}

orbimenuMenuMac::orbimenuMenuMac(const PPx::FSObject& file, HotKeys::c_HotKeyType* hotKey) : orbimenuMenu(file, hotKey)
{
}

orbimenuMenuMac::~orbimenuMenuMac()
{
    // The background program's menus are rows too: only a running capture is ended.
    if (orbimenu::sEditField()) {
        try {
            orbimenu::StopEditingShortcut();
        } catch (...) {
            // a destructor reports nothing
        }
    }
}

void orbimenuMenuMac::HandleNotification(DBx::ItemNotificationType<kDataBrowserItemDeselected>, DataBrowser&, void*)
{
    // Only the list holds the menu: its content is read again when next needed.
    if (use_count() == 1)
        mRecord.reset();
}

IconRef orbimenuMenuMac::Icon() const
{
    // Fetched once, on the first call, and shared by every menu row; it stays null if GetIconRef
    // fails.
    static IconRef lock = [] {
        IconRef icon = nullptr;
        GetIconRef(kOnSystemDisk, 'macs', 'lock', &icon);
        return icon;
    }();
    return lock;
}

MenuRef orbimenuMenuMac::CopyMenu(HotKeyTag, const DataBrowser&) const
{
    // Every row shows the same shared hot-key menu, retained for the caller.
    MenuRef menu = orbimenu::sHotKeyMenu().Get();
    if (menu)
        RetainMenu(menu);
    return menu;
}

CFStringRef orbimenuMenuMac::CopyText(HotKeyTag, const DataBrowser&) const
{
    // Shows the prompt when there is no hot-key text or no pop-up item. For a keyboard shortcut
    // whose virtual key is "49", or whose text ends in the modifiers separator, the last character
    // is replaced by the spaceChar string. Text that ends in a tab instead gets the tabChar string
    // in place of the tab.
    const std::wstring text = mHotKeyText.IsValid() ? orbimenu::WideText(mHotKeyText.Get()) : std::wstring();
    PPx::CFString shown;
    if (text.empty() || mPopUpItem == 0) {
        shown = orbimenu::CoreString(CFSTR("HotKeyMenuPrompt"));
    } else if (mPopUpItem == orbimenu::kKeyboardShortcutItem
        && ((mHotKey && mHotKey->get_VirtualKey() == L"49") || text.back() == orbimenu::kModifiersSeparator)) {
        shown = orbimenu::CFText(text.substr(0, text.size() - 1) + orbimenu::WideText(orbimenu::CoreString(CFSTR("spaceChar")).Get()));
    } else if (mPopUpItem == orbimenu::kKeyboardShortcutItem && text.back() == wchar_t(kTab)) {
        shown = orbimenu::CFText(text.substr(0, text.size() - 1) + orbimenu::WideText(orbimenu::CoreString(CFSTR("tabChar")).Get()));
    } else {
        shown = mHotKeyText;
    }
    CFStringRef result = shown.UseRef();
    CFRetain(result);
    return result;
}

UInt16 orbimenuMenuMac::GetValue(HotKeyTag, const DataBrowser&) const
{
    return mPopUpItem;
}

OSStatus orbimenuMenuMac::SetValue(HotKeyTag, const DataBrowser& browser, UInt16 item)
{
    // Item 0 starts capture just as the keyboard item does. gPopUpOpen is true only while Track's
    // pop-up runs, so capture learns whether hot keys are already suspended. Clearing also sends
    // kHotKeyCommand to the list's target.
    const ControlRef list = browser.GetControl();
    if (item == orbimenu::kClearShortcutItem) {
        ClearShortcut();
        PPx::EventUtils::SendCommandID(orbimenu::kHotKeyCommand, GetControlEventTarget(list));
    } else if (item == 0 || item == orbimenu::kKeyboardShortcutItem) {
        StartShortcutCapture(browser, gPopUpOpen);
    } else {
        orbimenu::AssignButton(HotKeyFields(), list, item);
    }
    return noErr;
}

CFStringRef orbimenuMenuMac::CopyText(TextTag, const DataBrowser&) const
{
    // Description is reached through a const_cast, since this accessor is const.
    const PPx::CFString description = const_cast<orbimenuMenuMac*>(this)->Description();
    CFStringRef text = description.UseRef();
    CFRetain(text);
    return text;
}

SInt16 orbimenuMenuMac::CompareWith(HotKeyTag, const HotKeyText& other, const DataBrowser& browser, CFStringRef*) const
{
    // Compares kind first. If either side lacks a hot key or is not a menu row, the answer is 1.
    // Next comes the pop-up item number, for example items 2 and 5 give -3. Then the key, with
    // modifiers compared only when the keys match.
    const auto* row = dynamic_cast<const orbimenuMenuMac*>(&other);
    if (const int kinds = orbimenuItemMac::CompareWith(row))
        return SInt16(kinds);
    if (!row || !mHotKey || !row->mHotKey)
        return 1;
    if (const int items = int(mPopUpItem) - int(row->mPopUpItem))
        return SInt16(items);
    (void)browser;
    if (mHotKey->get_Key() == row->mHotKey->get_Key())
        return WideOrder(mHotKey->get_Modifier(), row->mHotKey->get_Modifier());
    return WideOrder(mHotKey->get_Key(), row->mHotKey->get_Key());
}

SInt16 orbimenuMenuMac::CompareWith(HotKeyTag, const HotKeyMenu& other, const DataBrowser& browser, MenuRef*) const
{
    const auto* row = dynamic_cast<const orbimenuMenuMac*>(&other);
    // Against a row that is not a menu, the result is 1 whatever this row's kind, since the kind
    // difference against null is 0 or 1.
    if (!row) {
        const int kinds = orbimenuItemMac::CompareWith(nullptr);
        return SInt16(kinds ? kinds : 1);
    }
    return CompareWith(HotKeyTag(), static_cast<const HotKeyText&>(*row), browser, nullptr);
}

SInt16 orbimenuMenuMac::CompareWith(TextTag, const DescriptionText& other, const DataBrowser& browser, CFStringRef* unused) const
{
    if (const int kinds = orbimenuItemMac::CompareWith(dynamic_cast<const orbimenuItemMac*>(&other)))
        return SInt16(kinds);
    return DBx::TextPropertyAccessor<kDescriptionColumn, true>::CompareWith(TextTag(), other, browser, unused);
}

void orbimenuMenuMac::HelpContent(HotKeyTag, const DataBrowser&, HMContentRequest, HMContentProvidedType* outProvided,
    HMHelpContentRec* content)
{
    ProvideHelp(CFSTR("HotkeyHelpTag"), outProvided, content);
}

void orbimenuMenuMac::HelpContent(NameTag, const DataBrowser&, HMContentRequest, HMContentProvidedType* outProvided,
    HMHelpContentRec* content)
{
    ProvideHelp(CFSTR("MenuNameHelpTag"), outProvided, content);
}

bool orbimenuMenuMac::AddDragFlavors(DataBrowser& browser, DragRef drag, DragItemRef* ioItem) const
{
    (void)DataBrowser::Item::AddDragFlavors(browser, drag, ioItem);
    // The send procedure is made once and shared by every drag.
    static const DragSendDataUPP sendProc = NewDragSendDataUPP(DragSendDataProc);
    SetDragSendProc(drag, sendProc, nullptr);
    std::vector<UInt8> promise;
    // The promise holds the menu file type twice, a zero 16-bit field, then the promised flavor,
    // all in native byte order.
    Put(promise, kMenuFileType);
    Put(promise, kMenuFileType);
    Put(promise, UInt16(0));
    Put(promise, kPromisedFileFlavor);
    AddDragItemFlavor(drag, *ioItem, kPromiseHFSFlavor, promise.data(), Size(promise.size()),
        flavorNotSaved | flavorDataPromised);
    return true;
}

OSErr orbimenuMenuMac::DragSendDataProc(FlavorType, void*, DragItemRef, DragRef drag)
{
    // Every descriptor made here is disposed. noErr is returned whether or not the drop location
    // could be read.
    AEDesc location { typeNull, nullptr };
    if (GetDropLocation(drag, &location) == noErr) {
        AEDesc folder { typeNull, nullptr };
        (void)AECoerceDesc(&location, typeFSRef, &folder);
        AEDisposeDesc(&folder);
    }
    AEDisposeDesc(&location);
    return noErr;
}

DataBrowserTrackingResult orbimenuMenuMac::Track(HotKeyTag, const DataBrowser& browser, const CGRect& cell,
    const CGPoint& start, UInt16 modifiers)
{
    SInt32 version = 0;
    // When the system version cannot be read or is not above kLastSystemWithoutPopUp, no pop-up is
    // shown and keyboard capture starts at once.
    if (Gestalt(gestaltSystemVersion, &version) != noErr || version <= kLastSystemWithoutPopUp) {
        SetValue(HotKeyTag(), browser, orbimenu::kKeyboardShortcutItem);
        return kDataBrowserStopTracking;
    }
    // Any running capture is dropped and hot keys are disabled before the pop-up shows.
    orbimenu::sEditField().reset();
    qvx::DeviceEventClient::sendDisableHotKeysEvent();
    std::unique_ptr<AutoSortTimer>& timer = orbimenu::sAutoSortTimer();
    if (timer)
        timer->SetNextFireTime(kEventDurationForever);
    if (MenuRef menu = orbimenu::sHotKeyMenu().Get()) {
        // The clear item is shown only when there is non-empty hot-key text and a chosen pop-up
        // item.
        const bool hasHotKey = mHotKeyText.IsValid() && mHotKeyText.GetLength() > 0 && mPopUpItem != 0;
        const MenuItemAttributes hidden = kMenuItemAttrHidden;
        ChangeMenuItemAttributes(menu, orbimenu::kClearShortcutItem, hasHotKey ? 0 : hidden, hasHotKey ? hidden : 0);
    }
    gPopUpOpen = true;
    DataBrowserTrackingResult result = kDataBrowserNothingHit;
    // gPopUpOpen is reset even when tracking throws, and the exception then goes on.
    try {
        result = DBx::MenuPropertyAccessor<kHotKeyColumn>::Track(HotKeyTag(), browser, cell, start, modifiers);
    } catch (...) {
        gPopUpOpen = false;
        throw;
    }
    gPopUpOpen = false;
    // The paused auto-sort timer is set to fire 5 seconds from now.
    if (timer)
        timer->SetNextFireTime(5.0);
    // Hot keys come back only if the pop-up did not start a capture; otherwise they stay disabled
    // here.
    if (!orbimenu::sEditField())
        qvx::DeviceEventClient::sendEnableHotKeysEvent();
    return result;
}

void orbimenuMenuMac::SetShortcutsMenu(MenuRef menu)
{
    orbimenu::InstallShortcutsMenu(menu);
}

OSStatus orbimenuMenuMac::ModifiersChanged(PPx::SysCarbonEvent*, UInt32 modifiers)
{
    return orbimenu::ShowModifiersOnHotKeyMenu(modifiers);
}

OSStatus orbimenuMenuMac::DoMouseDown(PPx::SysCarbonEvent& event, HIPoint)
{
    return orbimenu::CaptureMouseDown(event);
}

void orbimenuMenuMac::StartShortcutCapture(const DataBrowser& browser, bool hotKeysSuspended)
{
    // Hands the list, this row's id, its hot-key text and the row itself to the shared editing
    // functions.
    orbimenu::StartEditingShortcut(browser.GetControl(), DataBrowser::IDOf(this), mHotKeyText, *this, hotKeysSuspended);
}

OSStatus orbimenuMenuMac::DoRawKeyDown(PPx::SysCarbonEvent&, char, UInt32 inKeyCode, UInt32 inModifiers,
    UInt32 inKeyboardType)
{
    // Key presses go unchanged, with the hot-key fields, to the capture function.
    return orbimenu::CaptureKeyPress(HotKeyFields(), inKeyCode, inModifiers, inKeyboardType);
}
