#pragma once
// The palette row of one menu set: the command list's container. It loads the set's commands and
// its short-name overrides ("~shortnames"), shows the global palette and every set expanded, and
// saves the user's commands and the overrides.

#include "config/orbimenuCmdSetMac.h"
#include "menus/orbimenuMenuCmds.h"

class orbimenuMenuCmdsMac : public virtual orbimenuMenuCmds,
                            public virtual orbimenuUserCmdSetMac,
                            public DBx::SpecificItemNotificationHandler<kDataBrowserSelectionSetChanged>,
                            public DBx::SpecificItemNotificationHandler<DBx::kItemNotificationNew> {
public:
    explicit orbimenuMenuCmdsMac(const PPx::CFString& setName);
    ~orbimenuMenuCmdsMac() override = default;

    void HandleNotification(DBx::ItemNotificationType<kDataBrowserSelectionSetChanged>, DataBrowser& browser, void* data) override;
    // The user's commands, then the overrides while they changed; true when anything was written.
    bool SaveChanges() override;
    void Clear() override;
    void LoadCommands(orbimenu::WhichDirectory which) override;
    void Populate(const PPx::CFString& setName) override;
    PPx::CFString Name() const override;
    void HandleNotification(DBx::ItemNotificationType<DBx::kItemNotificationNew>, DataBrowser& browser, void* data) override;
    void HandleNotification(DBx::ItemNotificationType<kDataBrowserItemDoubleClicked>, DataBrowser& browser, void* data) override;
    void HandleNotification(DBx::ItemNotificationType<kDataBrowserContainerOpened>, DataBrowser& browser, void* data) override;
    void HandleNotification(DBx::ItemNotificationType<kDataBrowserContainerClosed>, DataBrowser& browser, void* data) override;

    void MarkDirty() override { orbimenuUserItem::MarkDirty(); }
    void Flush() override { orbimenuMenuCmds::Flush(); }
    void Load() override { orbimenuMenuCmds::Load(); }
    UInt16 Depth() const override { return orbimenuMenuCmds::Depth(); }
    PPx::CFString MenuSetName() const override { return orbimenuMenuCmds::MenuSetName(); }
    using orbimenuUserCmdSetMac::HandleNotification;

protected:
    orbimenuUserCmdSet* MakeUserCmdSet(CommandSet::c_CommandSet* record) override;
    using orbimenuUserCmdSet::SaveChanges;
    using orbimenuMenuCmds::Name;
};
