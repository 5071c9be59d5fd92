/*
 * Wraps the model's wide/CF text conversions and file-object paths in short names, and teaches
 * gtest how to print CF strings.
 */
#pragma once
// Short forms for the model's platform strings and file objects in tests.

#include "menus/seams/Text.h"
#include "standin/ppx.h"

#include <filesystem>
#include <ostream>
#include <string>

namespace PPx {
// gtest looks up this function by name in namespace PPx when it prints failed values; an invalid
// string shows as (null).
inline void PrintTo(const CFString& text, std::ostream* out)
{
    if (text.IsValid())
        *out << '"' << text.GetUTF8() << '"';
    else
        *out << "(null)";
}
}

namespace menus_test {

inline PPx::CFString CF(const std::wstring& text)
{
    return orbimenu::CFText(text);
}

inline std::wstring W(const PPx::CFString& text)
{
    return orbimenu::WideText(text.Get());
}

inline PPx::FSObject FileAt(const std::filesystem::path& path)
{
    return PPx::FSObject(path.string());
}

inline std::filesystem::path PathOf(const PPx::FSObject& object)
{
    return object.GetPOSIXPath();
}

}
