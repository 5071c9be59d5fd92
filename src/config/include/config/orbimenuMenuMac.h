#pragma once
// Menu rows: the model's menus joined to list rows, with the description column and the hot-key
// pop-up column. A built-in menu is read-only and shows a lock; a user menu (below) is renamed,
// described and deleted in place and writes itself when deselected.

#include "config/ShortcutCapture.h"
#include "config/orbimenuItemMac.h"
#include "menus/orbimenuUserMenu.h"
#include "standin/ppxui/text_input_doers.h"

inline constexpr DataBrowserPropertyID kDescriptionColumn = 'text';
inline constexpr DataBrowserPropertyID kHotKeyColumn = 'hotk';

class orbimenuMenuMac : public virtual orbimenuMenu,
                        public virtual orbimenuItemMac,
                        public DBx::SpecificItemNotificationHandler<kDataBrowserItemDeselected>,
                        public DBx::TextPropertyAccessor<kDescriptionColumn, true>,
                        public DBx::MenuPropertyAccessor<kHotKeyColumn>,
                        public PPx::RawKeyDownDoer {
public:
    using TextTag = DBx::PropertyIDType<kDescriptionColumn>;
    using HotKeyTag = DBx::PropertyIDType<kHotKeyColumn>;
    using DescriptionText = DBx::RefCountedPropertyAccessor<CFStringRef, kDescriptionColumn>;
    using HotKeyText = DBx::RefCountedPropertyAccessor<CFStringRef, kHotKeyColumn>;
    using HotKeyMenu = DBx::RefCountedPropertyAccessor<MenuRef, kHotKeyColumn>;

    orbimenuMenuMac(const PPx::FSObject& file, HotKeys::c_HotKeyType* hotKey);
    // Ends a running capture, whichever row started it.
    ~orbimenuMenuMac() override;

    void HandleNotification(DBx::ItemNotificationType<kDataBrowserItemDeselected>, DataBrowser& browser, void* data) override;
    // The lock; not retained for the caller.
    IconRef Icon() const override;
    PPx::CFString Name() const override { return orbimenuMenu::Name(); }
    MenuRef CopyMenu(HotKeyTag, const DataBrowser& browser) const override;
    CFStringRef CopyText(HotKeyTag, const DataBrowser& browser) const override;
    UInt16 GetValue(HotKeyTag, const DataBrowser& browser) const override;
    OSStatus SetValue(HotKeyTag, const DataBrowser& browser, UInt16 item) override;
    // A null description throws 'cfnr'.
    CFStringRef CopyText(TextTag, const DataBrowser& browser) const override;
    SInt16 CompareWith(HotKeyTag, const HotKeyText& other, const DataBrowser& browser, CFStringRef* unused) const override;
    SInt16 CompareWith(HotKeyTag, const HotKeyMenu& other, const DataBrowser& browser, MenuRef* unused) const override;
    SInt16 CompareWith(TextTag, const DescriptionText& other, const DataBrowser& browser, CFStringRef* unused) const override;
    void HelpContent(HotKeyTag, const DataBrowser& browser, HMContentRequest request,
        HMContentProvidedType* outProvided, HMHelpContentRec* content) override;
    void HelpContent(NameTag, const DataBrowser& browser, HMContentRequest request, HMContentProvidedType* outProvided,
        HMHelpContentRec* content) override;
    // A file promise the Finder's Trash accepts; no data is ever delivered.
    bool AddDragFlavors(DataBrowser& browser, DragRef drag, DragItemRef* ioItem) const override;
    DataBrowserTrackingResult Track(HotKeyTag, const DataBrowser& browser, const CGRect& cell, const CGPoint& start,
        UInt16 modifiers) override;

    // Installs the shared pop-up of the hot-key column (taking the caller's reference).
    static void SetShortcutsMenu(MenuRef menu);
    static OSStatus ModifiersChanged(PPx::SysCarbonEvent* event, UInt32 modifiers);
    static OSStatus DoMouseDown(PPx::SysCarbonEvent& event, HIPoint where);
    // The menu rows' send procedure: a folder asking for the promised file is given nothing, so a
    // menu dropped in a folder writes no file there.
    static OSErr DragSendDataProc(FlavorType type, void* refCon, DragItemRef item, DragRef drag);

    // Puts the capture field over this row's hot-key cell.
    void StartShortcutCapture(const DataBrowser& browser, bool hotKeysSuspended);

    using orbimenuItemMac::HandleNotification;
    using orbimenuItemMac::CopyText;
    using orbimenuItemMac::CompareWith;
    using orbimenuItemMac::HelpContent;
    using orbimenuItemMac::Track;
    using orbimenuItemMac::Draw;
    using orbimenuItemMac::HitTest;
    using orbimenuItemMac::DragRgn;
    using orbimenuItemMac::AcceptDrag;
    using orbimenuItemMac::RecieveDrag;
    using orbimenuItemMac::SetText;
    using orbimenuItemMac::GetText;
    using orbimenuItemMac::GetProperty;
    using DBx::TextPropertyAccessor<kDescriptionColumn, true>::CopyText;
    using DBx::TextPropertyAccessor<kDescriptionColumn, true>::SetText;
    using DBx::TextPropertyAccessor<kDescriptionColumn, true>::CompareWith;
    using DBx::MenuPropertyAccessor<kHotKeyColumn>::CopyText;
    using DBx::MenuPropertyAccessor<kHotKeyColumn>::Track;
    using DBx::MenuPropertyAccessor<kHotKeyColumn>::Draw;
    using DBx::MenuPropertyAccessor<kHotKeyColumn>::CompareWith;
    using DBx::MenuPropertyAccessor<kHotKeyColumn>::HelpContent;

protected:
    OSStatus DoRawKeyDown(PPx::SysCarbonEvent& ioEvent, char inCharCode, UInt32 inKeyCode, UInt32 inModifiers,
        UInt32 inKeyboardType) override;
    orbimenu::MenuHotKeyFields HotKeyFields() { return {this, mHotKey, &mPopUpItem, &mHotKeyText}; }
};

// A menu of the user's own, in the set's working copy.
class orbimenuUserMenuMac : public virtual orbimenuMenuMac,
                            public virtual orbimenuUserMenu,
                            public virtual orbimenuUserItemMac,
                            public DBx::SpecificItemNotificationHandler<kDataBrowserEditStarted>,
                            public DBx::SpecificItemNotificationHandler<kDataBrowserEditStopped> {
public:
    orbimenuUserMenuMac(const PPx::FSObject& file, HotKeys::c_HotKeyType* hotKey);
    ~orbimenuUserMenuMac() override = default;

    void HandleNotification(DBx::ItemNotificationType<kDataBrowserEditStarted>, DataBrowser& browser, void* data) override;
    IconRef Icon() const override { return nullptr; }
    bool SaveChanges() override { return orbimenuUserMenu::SaveChanges(); }
    // Forgets the edits held in memory: nothing is written, and the file is read again when needed.
    void DiscardChanges();
    // Renames the menu's file; a name that is no single file name, is taken, or is one the file system
    // refuses (too long, for a file not written yet) is refused.
    OSStatus SetText(NameTag, const DataBrowser& browser, const CFStringRef& text) override;
    // Renames the menu to the name typed in its cell while the cell's editor stays open, as Return
    // would. False when the name is refused with a message (no single file name, another menu's, or
    // one the file system refuses): the message is shown and the menu keeps its name. Nothing to
    // rename (an empty name, the menu's own) answers true.
    bool TakeTypedName(const DataBrowser& browser, const PPx::CFString& name);
    OSStatus SetText(TextTag, const DataBrowser& browser, const CFStringRef& text) override;
    // A completed drop on the Trash deletes the menu and its file.
    void PostProcessDrag(DataBrowser& browser, DragRef drag, DragItemRef item, OSStatus trackDragResult) override;
    void HandleNotification(DBx::ItemNotificationType<DBx::kItemNotificationClear>, DataBrowser& browser, void* data) override;
    void HandleNotification(DBx::ItemNotificationType<kDataBrowserItemDeselected>, DataBrowser& browser, void* data) override;
    void HandleNotification(DBx::ItemNotificationType<kDataBrowserEditStopped>, DataBrowser& browser, void* data) override;

    PPx::CFString Name() const override { return orbimenuMenuMac::Name(); }
    bool IsEditable() const override { return true; }
    void MarkDirty() override { orbimenuUserItem::MarkDirty(); }
    void Load() override { orbimenuUserMenu::Load(); }
    void Clear() override { orbimenuUserMenu::Clear(); }
    using orbimenuMenuMac::HandleNotification;
    using orbimenuUserItemMac::HandleNotification;
    using orbimenuMenuMac::SetText;
    using orbimenuMenuMac::CopyText;

private:
    // Whether another file of the menu's folder bears the name, in any case.
    bool NameTaken(const PPx::CFString& name) const;
};

// One pending re-sort of a menu list after a rename or a description change; it waits while a
// cell is edited or a shortcut captured.
class AutoSortTimer : public PPx::Timer {
public:
    explicit AutoSortTimer(ControlRef list);

protected:
    void DoTimer() override;

private:
    ControlRef mList;
};

// While a user menu's cell is edited: refuses the characters no file name may hold, and turns Tab
// into the capture of the row's shortcut.
class EditTextFilter : public PPx::RawKeyDownDoer, public PPx::TextInputUnicodeForKeyEventDoer {
public:
    EditTextFilter(orbimenuMenuMac& row, DBx::DataBrowser& browser);

protected:
    OSStatus DoRawKeyDown(PPx::SysCarbonEvent& ioEvent, char inCharCode, UInt32 inKeyCode, UInt32 inModifiers,
        UInt32 inKeyboardType) override;
    OSStatus DoTextInputUnicodeForKeyEvent(PPx::SysCarbonEvent& ioEvent, const UniChar* inText, UInt32 inLength) override;

private:
    orbimenuMenuMac& mRow;
    DBx::DataBrowser& mBrowser;
};

namespace orbimenu {
std::unique_ptr<AutoSortTimer>& sAutoSortTimer();
std::unique_ptr<EditTextFilter>& sEditTextFilter();
}
