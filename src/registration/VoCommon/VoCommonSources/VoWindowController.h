#pragma once
// The form window's controller: its title is the localized "Product Registration".

#include <standin/cocoa.h>

class VoWindowController : public NSWindowController {
public:
    CFStringRef windowTitleForDocumentDisplayName(CFStringRef displayName) override;
};
