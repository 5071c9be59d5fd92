#pragma once
// Menu-set rows: the model's menu set joined to an editable list row that holds the set's menus.
// Making one fills the set's working copy "~temp" from its folder; the pane's destruction removes
// the working copies again.

#include "config/orbimenuItemMac.h"
#include "menus/HotKeyRecords.h"
#include "menus/orbimenuMenuSet.h"

#include "RefCountUtils.h"

class orbimenuMenuSetMac : public virtual orbimenuMenuSet,
                           public virtual orbimenuUserItemMac,
                           public virtual DBx::DataBrowser::Container,
                           public DBx::SpecificItemNotificationHandler<kDataBrowserContainerClosed>,
                           public DBx::SpecificItemNotificationHandler<kDataBrowserSelectionSetChanged>,
                           public DBx::SpecificItemNotificationHandler<DBx::kItemNotificationNew>,
                           public DBx::SpecificItemNotificationHandler<DBx::kItemNotificationCopy>,
                           public DBx::SpecificItemNotificationHandler<DBx::kItemNotificationRevert>,
                           public DBx::SpecificItemNotificationHandler<DBx::kItemNotificationMenuSetsUpdated> {
public:
    // A null folder name throws 'cfnr'; a name some living set has taken gives null. The new row's
    // use count is 0: its first holder retains it.
    static orbimenuMenuSetMac* MakeOne(const PPx::CFString& folderName, const PPx::CFString& displayName);
    // The icon of a set from its defaults folder, owned by the caller; null for a set without defaults.
    static IconRef CopyIconForSet(const PPx::CFString& name);

    orbimenuMenuSetMac(const PPx::CFString& folderName, const PPx::CFString& displayName);
    ~orbimenuMenuSetMac() override;

    void HandleNotification(DBx::ItemNotificationType<kDataBrowserContainerClosed>, DataBrowser& browser, void* data) override;
    IconRef Icon() const override { return mIcon.AsConstRef(); }
    PPx::CFString Name() const override { return orbimenuMenuSet::Name(); }
    void Clear() override;
    // A set shipped with the program (it has a defaults folder) or the system's own "_System_": the
    // user deletes neither.
    bool IsShipped() const;
    bool SaveChanges() override { return orbimenuMenuSet::SaveChanges(); }
    bool AcceptDragItem(DataBrowser&, DragRef, DragItemRef) const override { return false; }
    bool ReceiveDragItem(DataBrowser&, DragRef, DragItemRef) override { return false; }
    void HandleNotification(DBx::ItemNotificationType<DBx::kItemNotificationCopy>, DataBrowser& browser, void* data) override;
    void HandleNotification(DBx::ItemNotificationType<DBx::kItemNotificationNew>, DataBrowser& browser, void* data) override;
    void HandleNotification(DBx::ItemNotificationType<DBx::kItemNotificationRevert>, DataBrowser& browser, void* data) override;
    void HandleNotification(DBx::ItemNotificationType<DBx::kItemNotificationMenuSetsUpdated>, DataBrowser& browser,
        void* data) override;
    void HandleNotification(DBx::ItemNotificationType<kDataBrowserTargetChanged>, DataBrowser& browser, void* data) override;
    void HandleNotification(DBx::ItemNotificationType<kDataBrowserContainerOpened>, DataBrowser& browser, void* data) override;
    void HandleNotification(DBx::ItemNotificationType<kDataBrowserSelectionSetChanged>, DataBrowser& browser,
        void* data) override;

    // A new user menu (an empty name: a unique one) and its row under the list's target.
    void CreateUserMenu(DataBrowser& browser, const PPx::CFString& name);

    void MarkDirty() override { orbimenuUserItem::MarkDirty(); }
    bool IsDirty() const override { return orbimenuUserItem::IsDirty(); }
    bool IsEditable() const override { return orbimenuUserItemMac::IsEditable(); }
    void Load() override { orbimenuMenuSet::Load(); }
    void Flush() override { orbimenuMenuSet::Flush(); }
    using orbimenuUserItemMac::HandleNotification;
    using orbimenuUserItemMac::GetProperty;
    using DataBrowser::Container::GetProperty;
    using orbimenuUserItemMac::Draw;
    using orbimenuUserItemMac::Track;
    using orbimenuUserItemMac::HitTest;
    using orbimenuUserItemMac::AcceptDrag;
    using orbimenuUserItemMac::CompareWith;
    using orbimenuUserItemMac::DragRgn;
    using orbimenuUserItemMac::HelpContent;
    using orbimenuUserItemMac::RecieveDrag;
    using orbimenuUserItemMac::SetText;
    using orbimenuUserItemMac::AcceptDragItem;
    using orbimenuUserItemMac::ReceiveDragItem;

private:
    // The set's table is read on 'open'; a handler reached without it reads it first.
    void EnsureLoaded();
    // Makes rows of the menu files of a folder under this set; answers how many it added.
    std::size_t AddMenusOf(DataBrowser& browser, const PPx::FSObject& folder, MenuType type, HotKeysByMenu& byMenu);
    // The names of the menus the set holds: those it holds on disk and the menu rows of `browser`.
    orbimenu::MenuNameMap MenusHeld(DataBrowser& browser) const;
    // After the saved sets' news: the table keeps only the records of the menus the set holds, and
    // a menu the saved set does not know by its name takes its record from `held`, the table the
    // window held. True when the table changed.
    bool KeepRecordsOfMenusHeld(const HotKeys::c_HotKeys& held, DataBrowser& browser);

    RefCountUtils::Reference<IconRef> mIcon;
};

namespace orbimenu {

// The menus a set holds on disk, each to its own name: its working copy's and its defaults' menu
// files, and the names its working copy holds for files left in place. Whatever brings a set's
// hot-key table in, an import or the saved sets' news, the records of these menus stay.
MenuNameMap MenusHeldOnDisk(const PPx::CFString& setName);

// The application a menu-set folder name stands for, in the Applications folder: the item of that
// name, else the name followed by ".app"; it may not exist.
PPx::FSObject FindMatchingApp(const PPx::CFString& name);

}
