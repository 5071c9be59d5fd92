#pragma once
// Graphics objects are counted objects with a type ID.

#include "standin/graphics_cairo.h"

#include <atomic>
#include <vector>

namespace standin::graphics {

enum TypeID : CFTypeIDValue {
    kContextTypeID = 0x4701,
    kImageTypeID,
    kColorSpaceTypeID,
    kDataProviderTypeID,
};

struct Object {
    std::atomic<long> retainCount { 1 };
    virtual ~Object() = default;
    virtual CFTypeIDValue TypeID() const = 0;
};

template<typename T>
T* Retain(T* object)
{
    if (object)
        object->retainCount.fetch_add(1);
    return object;
}

template<typename T>
void Release(T* object)
{
    if (object && object->retainCount.fetch_sub(1) == 1)
        delete object; // the last reference owns the object
}

}

struct OpaqueCGColorSpace : standin::graphics::Object {
    bool gray = false;
    CFTypeIDValue TypeID() const override { return standin::graphics::kColorSpaceTypeID; }
};

struct OpaqueCGDataProvider : standin::graphics::Object {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    void* info = nullptr;
    CGDataProviderReleaseDataCallback releaseData = nullptr;
    std::vector<unsigned char> owned;
    ~OpaqueCGDataProvider() override
    {
        if (releaseData)
            releaseData(info, data, size);
    }
    CFTypeIDValue TypeID() const override { return standin::graphics::kDataProviderTypeID; }
};

struct OpaqueCGImage : standin::graphics::Object {
    cairo_surface_t* surface = nullptr; // ARGB32, premultiplied
    OpaqueCGImage();
    ~OpaqueCGImage() override;
    CFTypeIDValue TypeID() const override { return standin::graphics::kImageTypeID; }
};
