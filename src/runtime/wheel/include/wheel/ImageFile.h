#pragma once
// An image handle that carries only a file name: the menu model gives one for a picture it does
// not find in its own folders, and the wheel looks the name up in the skin folder.

#include "IconUtils.h"

#include <standin/ppx.h>

class ImageFile : public ImageToken {
public:
    explicit ImageFile(const CFStringRef& name);
    explicit ImageFile(const PPx::CFString& name);

    bool HasImage() const override { return false; }
    // Throws 'cfnr' for a null name.
    CFStringRef Filename() const override;
    void Draw(CGContextRef, CGRect) const override {}
    bool HitTest(CGPoint, CGRect) const override { return false; }

private:
    PPx::CFString mName;
};
