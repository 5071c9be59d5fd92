/*
 * Defines the concrete structs behind the color space, data provider and image references. Each
 * one derives from standin::cf::Object and passes its own registered type ID to the base. The
 * Retain and Release templates accept null and return or ignore it.
 */
#pragma once
// Graphics objects are counted objects with a type ID.

#include "standin/graphics_cairo.h"

#include "standin/cf/object.h"

#include <atomic>
#include <vector>

namespace standin::graphics {

using Object = standin::cf::Object;

template<typename T>
T* Retain(T* object)
{
    if (object)
        object->Retain();
    return object;
}

template<typename T>
void Release(T* object)
{
    if (object)
        object->Release();
}

}

struct OpaqueCGColorSpace : standin::graphics::Object {
    OpaqueCGColorSpace() : Object(CGColorSpaceGetTypeID()) { }
    bool gray = false;
};

struct OpaqueCGDataProvider : standin::graphics::Object {
    OpaqueCGDataProvider() : Object(CGDataProviderGetTypeID()) { }
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    void* info = nullptr;
    CGDataProviderReleaseDataCallback releaseData = nullptr;
    // Holds the bytes of a file-backed provider; in that case data points into it, and releaseData
    // stays null.
    std::vector<unsigned char> owned;
    ~OpaqueCGDataProvider() override
    {
        // Hands info, data and size back to whoever supplied the bytes, once the last reference is
        // gone.
        if (releaseData)
            releaseData(info, data, size);
    }
};

struct OpaqueCGImage : standin::graphics::Object {
    // Owned by the image and destroyed in its destructor.
    cairo_surface_t* surface = nullptr; // ARGB32, premultiplied
    OpaqueCGImage();
    ~OpaqueCGImage() override;
};
