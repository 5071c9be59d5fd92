#pragma once
// Command-set rows: a group of a command file shown as a container with a disclosure triangle;
// a set directly in a palette is drawn as a header band. Each class chooses the row classes of
// what it holds.

#include "config/orbimenuItemMac.h"
#include "menus/orbimenuCmdSet.h"

#include <cstdint>

class orbimenuCmdSetMac : public virtual orbimenuCmdSet,
                          public virtual orbimenuItemMac,
                          public virtual DBx::DataBrowser::Container,
                          public DBx::SpecificItemNotificationHandler<kDataBrowserContainerClosed>,
                          public DBx::GenericPropertyAccessor<unsigned char, kDataBrowserItemIsSelectableProperty> {
public:
    using SelectableTag = DBx::PropertyIDType<kDataBrowserItemIsSelectableProperty>;
    using ShortTag = DBx::PropertyIDType<kShortNameColumn>;

    orbimenuCmdSetMac(CommandSet::c_CommandSet* record, orbimenuCmdSet* parent);
    ~orbimenuCmdSetMac() override = default;

    void HandleNotification(DBx::ItemNotificationType<kDataBrowserContainerClosed>, DataBrowser& browser, void* data) override;
    PPx::CFString Name() const override;
    void Populate(const PPx::CFString& setName) override;
    // A "Scripts" record locates its application's folder and makes no command.
    bool LoadMetaCmds(const PPx::CFString& kind, const PPx::CFString& applicationID, const PPx::CFString& folder) override;
    unsigned char GetProperty(SelectableTag, const DataBrowser& browser, unsigned char* unused) const override;
    void Draw(NameTag, const DataBrowser& browser, DataBrowserItemState state, const CGRect& cell,
        CGContextRef context) const override;
    DataBrowserTrackingResult Track(NameTag, const DataBrowser& browser, const CGRect& cell, const CGPoint& start,
        UInt16 modifiers) override;
    virtual DataBrowserTrackingResult Track(ShortTag, const DataBrowser& browser, const CGRect& cell, const CGPoint& start,
        UInt16 modifiers);
    void HandleNotification(DBx::ItemNotificationType<kDataBrowserItemDoubleClicked>, DataBrowser& browser, void* data) override;
    void HandleNotification(DBx::ItemNotificationType<kDataBrowserContainerOpened>, DataBrowser& browser, void* data) override;

    bool IsOpen() const { return mOpen != 0; }

    using orbimenuItemMac::HandleNotification;
    using orbimenuItemMac::GetProperty;
    using DataBrowser::Container::GetProperty;
    using orbimenuItemMac::Draw;
    using orbimenuItemMac::Track;
    using orbimenuItemMac::HitTest;
    using orbimenuItemMac::AcceptDrag;
    using orbimenuItemMac::CompareWith;
    using orbimenuItemMac::DragRgn;
    using orbimenuItemMac::HelpContent;
    using orbimenuItemMac::RecieveDrag;
    using orbimenuItemMac::SetText;

protected:
    // The theme font of the set's title: emphasized at the top, the views font deeper.
    ThemeFontID FontID() const;
    // Adds the set's items under this row.
    void AddItemsTo(DataBrowser& browser);

    std::int32_t mOpen = 0;
};

// A set of the user's own command file: its rows are editable and it may be renamed.
class orbimenuUserCmdSetMac : public virtual orbimenuCmdSetMac,
                              public virtual orbimenuUserCmdSet,
                              public virtual orbimenuUserItemMac {
public:
    orbimenuUserCmdSetMac(CommandSet::c_CommandSet* record, orbimenuCmdSet* parent);
    ~orbimenuUserCmdSetMac() override = default;
    bool IsEditable() const override { return true; }
    void Clear() override;
    void Populate(const PPx::CFString& setName) override;
    // Any name, the empty one too; the palette writes it with the user's command file.
    OSStatus SetText(NameTag, const DataBrowser& browser, const CFStringRef& text) override;
    void HandleNotification(DBx::ItemNotificationType<kDataBrowserItemDoubleClicked>, DataBrowser& browser, void* data) override;

    PPx::CFString Name() const override { return orbimenuCmdSetMac::Name(); }
    void MarkDirty() override { orbimenuUserItem::MarkDirty(); }
    bool SaveChanges() override { return orbimenuItemMac::SaveChanges(); }
    using orbimenuUserCmdSet::SaveChanges;
    using orbimenuCmdSetMac::HandleNotification;
    using orbimenuCmdSetMac::GetProperty;
    using orbimenuUserCmdSet::Name;
};
