/*
 * Holds an image file's name as a retained string and returns it.
 */
#include "wheel/ImageFile.h"

ImageFile::ImageFile(const CFStringRef& name) : mName(name, PPx::retain_Yes)
{
}

ImageFile::ImageFile(const PPx::CFString& name) : mName(name)
{
}

CFStringRef ImageFile::Filename() const
{
    return mName.UseRef();
}
