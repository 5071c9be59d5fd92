#pragma once
// The form's pop-up button: its title always shows the selected item.

#include <standin/cocoa.h>

class VoPopupButton : public NSPopUpButton {
public:
    using NSPopUpButton::NSPopUpButton;
    // The argument is ignored.
    void setTitle(CFStringRef title) override;
    CFStringRef titleOfSelectedItem() const override;
    void synchronizeTitleAndSelectedItem() override;
};
