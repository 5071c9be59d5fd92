#pragma once
// Text at the model's edges: request texts for the command protocol and platform strings.

#include "menus/seams/FileRef.h"
#include "standin/cf/string.h"

#include <string>

namespace orbimenu {

// One byte per character, its low 8 bits: the form the command protocol's peers read.
std::string NarrowLowBytes(const std::wstring& text);

// An owned platform string made from a wide string.
class CFText {
public:
    explicit CFText(const std::wstring& text);
    ~CFText();
    CFText(const CFText&) = delete;
    CFText& operator=(const CFText&) = delete;
    CFStringRef get() const { return mString; }

private:
    CFStringRef mString;
};

}
