#pragma once
// Texts at the model's edges. The model speaks platform strings; its records keep wide strings
// (as the files hold them) and the disk wants UTF-8.

#include "standin/ppx.h"

#include <string>

namespace orbimenu {

std::string ToUtf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& text);

PPx::CFString CFText(const std::wstring& text);
// No text at all, as opposed to the empty text.
PPx::CFString NullText();
// A null reference reads as the empty text.
std::wstring WideText(CFStringRef text);
// The text of a string that must exist: a null one throws 'cfnr' "Nil CF reference".
std::wstring Wide(const PPx::CFString& text);

// True for a name that can stand as one entry of a folder: not empty, not "." or "..",
// without "/" and without NUL. Names read from files must pass this before they touch disk.
bool IsSingleComponentName(const std::wstring& name);
bool IsSingleComponentName(const PPx::CFString& name);

// Exact order of texts, for tables keyed by text; a null string orders as the empty one.
struct CFStringLess {
    bool operator()(const PPx::CFString& a, const PPx::CFString& b) const;
};

// Exact equality with a constant; false for a null string.
bool Equals(const PPx::CFString& text, const wchar_t* constant);

}
