#pragma once
// The bases of every row of the configuration window's lists. A row is the model object itself:
// the model base and the list row are virtual bases, so a row that joins several kinds still holds
// one model object and one list row, with one use count for both.

#include "databrowser/DBxItem.h"
#include "menus/orbimenuItem.h"

inline constexpr DataBrowserPropertyID kIconAndNameColumn = 'ticn';
inline constexpr DataBrowserPropertyID kShortNameColumn = 'shrt';
inline constexpr DataBrowserPropertyID kEditButtonColumn = 'edit';
// The dragged row's orbimenuItemMac part, for the preview wheel in this process.
inline constexpr FlavorType kRowFlavor = 'CoRv';

class orbimenuItemMac : public virtual orbimenuItem,
                        public virtual DBx::DataBrowser::Item,
                        public DBx::SpecificItemNotificationHandler<kDataBrowserTargetChanged>,
                        public DBx::SpecificItemNotificationHandler<kDataBrowserItemDoubleClicked>,
                        public virtual DBx::DataBrowser::EditableItem,
                        public virtual DBx::IconAndTextPropertyAccessor<kIconAndNameColumn, true>,
                        public DBx::SpecificItemNotificationHandler<DBx::kItemNotificationOpen>,
                        public DBx::SpecificItemNotificationHandler<DBx::kItemNotificationSave>,
                        public DBx::SpecificItemNotificationHandler<DBx::kItemNotificationClear> {
public:
    using DataBrowser = DBx::DataBrowser;
    using NameTag = DBx::PropertyIDType<kIconAndNameColumn>;
    using NameText = DBx::RefCountedPropertyAccessor<CFStringRef, kIconAndNameColumn>;

    ~orbimenuItemMac() override = default;

    void HandleNotification(DBx::ItemNotificationType<kDataBrowserTargetChanged>, DataBrowser& browser, void* data) override;
    PPx::CFString Name() const override = 0;
    // Not retained for the caller; null for none.
    virtual IconRef Icon() const { return nullptr; }
    bool SaveChanges() override { return false; }
    bool IsEditable() const override { return false; }
    // Built-in rows before the user's: 0 for a read-only row, 1 for a user row, a null row being 0.
    virtual int CompareWith(const orbimenuItemMac* other) const;
    SInt16 CompareWith(NameTag, const NameText& other, const DataBrowser& browser, CFStringRef* unused) const override;
    IconRef CopyIcon(NameTag, const DataBrowser& browser) const override;
    // A null name throws 'cfnr'.
    CFStringRef CopyText(NameTag, const DataBrowser& browser) const override;
    bool AddDragFlavors(DataBrowser& browser, DragRef drag, DragItemRef* ioItem) const override;
    void HandleNotification(DBx::ItemNotificationType<DBx::kItemNotificationOpen>, DataBrowser& browser, void* data) override;
    void HandleNotification(DBx::ItemNotificationType<DBx::kItemNotificationClear>, DataBrowser& browser, void* data) override;
    void HandleNotification(DBx::ItemNotificationType<kDataBrowserItemDoubleClicked>, DataBrowser& browser, void* data) override;
    void HandleNotification(DBx::ItemNotificationType<DBx::kItemNotificationSave>, DataBrowser& browser, void* data) override;

    // Starts editing this row's cell under the click being handled, when it lies in the wanted
    // column (0: any column).
    void EditIfClicked(DataBrowser& browser, DataBrowserPropertyID wanted);

    using DataBrowser::Item::HandleNotification;
    using DataBrowser::Item::GetProperty;
    using DataBrowser::EditableItem::GetProperty;
    using DBx::IconAndTextPropertyAccessor<kIconAndNameColumn, true>::Draw;
    using DBx::IconAndTextPropertyAccessor<kIconAndNameColumn, true>::HitTest;
    using DBx::IconAndTextPropertyAccessor<kIconAndNameColumn, true>::Track;
    using DBx::IconAndTextPropertyAccessor<kIconAndNameColumn, true>::DragRgn;
    using DBx::IconAndTextPropertyAccessor<kIconAndNameColumn, true>::HelpContent;
    using DBx::IconAndTextPropertyAccessor<kIconAndNameColumn, true>::AcceptDrag;
    using DBx::IconAndTextPropertyAccessor<kIconAndNameColumn, true>::RecieveDrag;
    using DBx::IconAndTextPropertyAccessor<kIconAndNameColumn, true>::SetText;
    using DBx::IconAndTextPropertyAccessor<kIconAndNameColumn, true>::GetText;

protected:
    orbimenuItemMac() = default;
};

// A row the user may change: editable, marked changed on 'dirt', saved on 'save'.
class orbimenuUserItemMac : public virtual orbimenuItemMac,
                            public virtual orbimenuUserItem,
                            public DBx::SpecificItemNotificationHandler<DBx::kItemNotificationDirty> {
public:
    ~orbimenuUserItemMac() override = default;
    void HandleNotification(DBx::ItemNotificationType<DBx::kItemNotificationDirty>, DataBrowser& browser, void* data) override;
    bool IsEditable() const override { return true; }
    void HandleNotification(DBx::ItemNotificationType<kDataBrowserItemDoubleClicked>, DataBrowser& browser, void* data) override;
    // Folds the save into the caller's 32-bit flag: 1 when it was set or the save wrote something.
    void HandleNotification(DBx::ItemNotificationType<DBx::kItemNotificationSave>, DataBrowser& browser, void* data) override;

    using orbimenuItemMac::HandleNotification;

protected:
    orbimenuUserItemMac() = default;
};
