/*
 * Picks the separator by the path's form, checking Unix, Mac, then Windows, else the build's
 * default.
 */
#include "QvxSDKFileHelper.h"

PMString QvxSDKFileHelper::pathSeparator() const
{
    if (IsUnixPath())
        return "/";
    if (IsMacPath())
        return ":";
    if (IsWindowsPath())
        return "\\";
    return PMString(std::string(1, kDirectorySeparator));
}
