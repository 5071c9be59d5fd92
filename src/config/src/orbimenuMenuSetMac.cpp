#include "config/orbimenuMenuSetMac.h"

orbimenuMenuSetMac* orbimenuMenuSetMac::MakeOne(const PPx::CFString&, const PPx::CFString&)
{
    return nullptr;
}

IconRef orbimenuMenuSetMac::CopyIconForSet(const PPx::CFString&)
{
    return nullptr;
}

orbimenuMenuSetMac::orbimenuMenuSetMac(const PPx::CFString& folderName, const PPx::CFString& displayName)
    : orbimenuMenuSet(folderName, displayName)
{
    UseMenuNameOrder({ true });
}

orbimenuMenuSetMac::~orbimenuMenuSetMac() = default;

void orbimenuMenuSetMac::Clear() { }

void orbimenuMenuSetMac::CreateUserMenu(DataBrowser&, const PPx::CFString&) { }

void orbimenuMenuSetMac::HandleNotification(DBx::ItemNotificationType<kDataBrowserContainerClosed>, DataBrowser&, void*) { }
void orbimenuMenuSetMac::HandleNotification(DBx::ItemNotificationType<DBx::kItemNotificationCopy>, DataBrowser&, void*) { }
void orbimenuMenuSetMac::HandleNotification(DBx::ItemNotificationType<DBx::kItemNotificationNew>, DataBrowser&, void*) { }
void orbimenuMenuSetMac::HandleNotification(DBx::ItemNotificationType<DBx::kItemNotificationRevert>, DataBrowser&, void*) { }
void orbimenuMenuSetMac::HandleNotification(DBx::ItemNotificationType<DBx::kItemNotificationMenuSetsUpdated>, DataBrowser&,
    void*)
{
}
void orbimenuMenuSetMac::HandleNotification(DBx::ItemNotificationType<kDataBrowserTargetChanged>, DataBrowser&, void*) { }
void orbimenuMenuSetMac::HandleNotification(DBx::ItemNotificationType<kDataBrowserContainerOpened>, DataBrowser&, void*) { }
void orbimenuMenuSetMac::HandleNotification(DBx::ItemNotificationType<kDataBrowserSelectionSetChanged>, DataBrowser&,
    void*)
{
}

namespace orbimenu {

PPx::FSObject FindMatchingApp(const PPx::CFString&)
{
    return PPx::FSObject();
}

}
