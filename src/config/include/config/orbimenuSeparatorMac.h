#pragma once
// The inert row between the built-in menus and the user's: a user row (so it sorts after every
// built-in menu) with no name, no file and no hot key, that cannot be selected.

#include "config/orbimenuMenuMac.h"

class orbimenuSeparatorMac : public virtual orbimenuUserItemMac,
                             public DBx::GenericPropertyAccessor<unsigned char, kDataBrowserItemIsSelectableProperty> {
public:
    using SelectableTag = DBx::PropertyIDType<kDataBrowserItemIsSelectableProperty>;

    ~orbimenuSeparatorMac() override = default;
    unsigned char GetProperty(SelectableTag, const DataBrowser&, unsigned char*) const override { return false; }
    PPx::CFString Name() const override { return PPx::CFString(); }
    void HandleNotification(DBx::ItemNotificationType<kDataBrowserItemDoubleClicked>, DataBrowser&, void*) override {}

    using orbimenuUserItemMac::HandleNotification;
    using orbimenuUserItemMac::GetProperty;

protected:
    orbimenuSeparatorMac() = default;
};

class orbimenuMenuSeparatorMac : public virtual orbimenuUserMenuMac, public orbimenuSeparatorMac {
public:
    orbimenuMenuSeparatorMac();
    ~orbimenuMenuSeparatorMac() override = default;

    PPx::CFString Name() const override { return PPx::CFString(); }
    // There is no file to read.
    void Load() override {}
    CFStringRef CopyText(HotKeyTag, const DataBrowser& browser) const override;
    CFStringRef CopyText(TextTag, const DataBrowser& browser) const override;
    void Draw(HotKeyTag, const DataBrowser&, DataBrowserItemState, const CGRect&, CGContextRef) const override {}
    DataBrowserTrackingResult Track(HotKeyTag, const DataBrowser&, const CGRect&, const CGPoint&, UInt16) override
    {
        return kDataBrowserNothingHit;
    }
    void HandleNotification(DBx::ItemNotificationType<kDataBrowserItemDoubleClicked>, DataBrowser&, void*) override {}

    using orbimenuUserMenuMac::HandleNotification;
    using orbimenuUserMenuMac::CopyText;
    using orbimenuUserMenuMac::Draw;
    using orbimenuUserMenuMac::Track;
    using orbimenuSeparatorMac::GetProperty;
};
