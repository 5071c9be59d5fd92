/*
 * Builds reference-counted images whose pixels live in ARGB32 cairo image surfaces. Data providers
 * wrap caller memory, a file read into an owned buffer, a file URL or a retained CFData.
 * CGImageCreateWithPNGDataProvider decodes a provider's bytes through a bounded stream reader, and
 * ToArgb converts the result to ARGB32. Cropping, masking, pixel reads, PNG writing and building
 * from a pixel array all work on that surface. Each new image goes through CreateImageFromSurface,
 * which hands ownership of the surface to the image. A live counter rises in the image constructor
 * and falls in its destructor.
 */
#include "object.h"

#include "standin/core/read_file.h"
#include "standin/core/replace_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

using namespace standin::graphics;

namespace {

// Count of images constructed and not yet destroyed, read by LiveImageCount.
std::atomic<std::size_t> g_liveImages { 0 };

// Cursor over a provider's bytes that feeds cairo's PNG stream reader; offset never passes size,
// because it only advances after a request fits.
struct PngReader {
    const unsigned char* data;
    std::size_t size;
    std::size_t offset = 0;

    // A request longer than the bytes left returns a read error instead of a partial copy, and
    // that makes the whole decode fail.
    static cairo_status_t Read(void* closure, unsigned char* out, unsigned int length)
    {
        auto* self = static_cast<PngReader*>(closure);
        if (self->size - self->offset < length)
            return CAIRO_STATUS_READ_ERROR;
        std::memcpy(out, self->data + self->offset, length);
        self->offset += length;
        return CAIRO_STATUS_SUCCESS;
    }
};

// Every image keeps ARGB32 pixels, whatever the PNG held.
cairo_surface_t* ToArgb(cairo_surface_t* decoded)
{
    // Takes ownership of decoded: it is returned when already ARGB32, otherwise it is destroyed
    // after copying, so callers must use only the returned surface.
    if (cairo_image_surface_get_format(decoded) == CAIRO_FORMAT_ARGB32)
        return decoded;
    int width = cairo_image_surface_get_width(decoded);
    int height = cairo_image_surface_get_height(decoded);
    cairo_surface_t* argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(argb);
    cairo_set_source_surface(cr, decoded, 0, 0);
    // SOURCE copies the pixels and their alpha as they are, instead of blending them over the new
    // surface.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(decoded);
    return argb;
}

}

OpaqueCGImage::OpaqueCGImage()
    : Object(CGImageGetTypeID())
{
    g_liveImages.fetch_add(1);
}

OpaqueCGImage::~OpaqueCGImage()
{
    if (surface)
        cairo_surface_destroy(surface);
    g_liveImages.fetch_sub(1);
}

CFTypeID CGImageGetTypeID()
{
    // The function-local static registers the type name once, on first call, and reuses the ID
    // afterwards.
    static const CFTypeID type = standin::cf::RegisterType("CGImage");
    return type;
}

CFTypeID CGColorSpaceGetTypeID()
{
    static const CFTypeID type = standin::cf::RegisterType("CGColorSpace");
    return type;
}

CFTypeID CGDataProviderGetTypeID()
{
    static const CFTypeID type = standin::cf::RegisterType("CGDataProvider");
    return type;
}

CGColorSpaceRef CGColorSpaceCreateDeviceRGB() { return new OpaqueCGColorSpace; }

CGColorSpaceRef CGColorSpaceCreateDeviceGray()
{
    auto* space = new OpaqueCGColorSpace;
    space->gray = true;
    return space;
}

CGColorSpaceRef CGColorSpaceRetain(CGColorSpaceRef space) { return Retain(space); }
void CGColorSpaceRelease(CGColorSpaceRef space) { Release(space); }

CGDataProviderRef CGDataProviderCreateWithData(void* info, const void* data, std::size_t size,
    CGDataProviderReleaseDataCallback releaseData)
{
    // Null data is refused only with a nonzero size; null with size 0 still yields a provider,
    // though PNG decoding later rejects it.
    if (!data && size)
        return nullptr;
    // The bytes are not copied, so the caller's buffer must stay valid until releaseData runs when
    // the provider is destroyed.
    auto* provider = new OpaqueCGDataProvider;
    provider->info = info;
    provider->data = static_cast<const unsigned char*>(data);
    provider->size = size;
    provider->releaseData = releaseData;
    return provider;
}

CGDataProviderRef CGDataProviderCreateWithFilename(const char* path)
{
    if (!path)
        return nullptr;
    // Reads the whole file, up to kMostPictureBytes; any read failure gives nullptr.
    standin::FileRead read = standin::ReadUserFile(path, standin::kMostPictureBytes);
    if (!read.ok())
        return nullptr;
    auto* provider = new OpaqueCGDataProvider;
    provider->owned.assign(read.bytes.begin(), read.bytes.end());
    // data points into owned, so owned must not be resized while the provider lives.
    provider->data = provider->owned.data();
    provider->size = provider->owned.size();
    return provider;
}

CGDataProviderRef CGDataProviderCreateWithURL(CFURLRef url)
{
    if (!url)
        return nullptr;
    char path[4096] = {};
    // The path must fit the 4096-byte buffer, or the conversion fails and nullptr is returned.
    if (!CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), sizeof path))
        return nullptr;
    return CGDataProviderCreateWithFilename(path);
}

CGDataProviderRef CGDataProviderCreateWithCFData(CFDataRef data)
{
    if (!data)
        return nullptr;
    // The provider keeps the CFData as its info, and the release callback drops this reference, so
    // the byte pointer stays valid as long as the provider does.
    CFRetain(data);
    return CGDataProviderCreateWithData(const_cast<void*>(static_cast<const void*>(data)), CFDataGetBytePtr(data),
        std::size_t(CFDataGetLength(data)), [](void* info, const void*, std::size_t) { CFRelease(info); });
}

CGDataProviderRef CGDataProviderRetain(CGDataProviderRef provider) { return Retain(provider); }
void CGDataProviderRelease(CGDataProviderRef provider) { Release(provider); }

// The decode array, interpolation flag and rendering intent are ignored. The provider's bytes are
// read only during this call, so the provider can be released afterward.
CGImageRef CGImageCreateWithPNGDataProvider(CGDataProviderRef source, const CGFloat*, bool, CGColorRenderingIntent)
{
    if (!source || !source->data)
        return nullptr;
    PngReader reader { source->data, source->size };
    cairo_surface_t* decoded = cairo_image_surface_create_from_png_stream(PngReader::Read, &reader);
    if (cairo_surface_status(decoded) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(decoded);
        return nullptr;
    }
    return CreateImageFromSurface(ToArgb(decoded));
}

std::size_t CGImageGetWidth(CGImageRef image) { return image ? cairo_image_surface_get_width(image->surface) : 0; }
std::size_t CGImageGetHeight(CGImageRef image) { return image ? cairo_image_surface_get_height(image->surface) : 0; }
// These values are fixed, because every image surface is premultiplied ARGB32.
std::size_t CGImageGetBitsPerComponent(CGImageRef image) { return image ? 8 : 0; }
std::size_t CGImageGetBitsPerPixel(CGImageRef image) { return image ? 32 : 0; }
CGImageAlphaInfo CGImageGetAlphaInfo(CGImageRef image) { return image ? kCGImageAlphaPremultipliedFirst : kCGImageAlphaNone; }
CGImageRef CGImageRetain(CGImageRef image) { return Retain(image); }
void CGImageRelease(CGImageRef image) { Release(image); }

CGImageRef CGImageCreateWithImageInRect(CGImageRef image, CGRect rect)
{
    if (!image)
        return nullptr;
    CGRect bounds = CGRectMake(0, 0, CGImageGetWidth(image), CGImageGetHeight(image));
    // Rounds the requested rect outward, then clips it to the image. For a 10×10 image, (-2.5,
    // 3.2, 5, 4) becomes (-3, 3, 6, 5) and is clipped to (0, 3, 3, 5).
    CGRect crop = CGRectIntersection(CGRectIntegral(rect), bounds);
    // A crop wholly outside the image gives nullptr rather than an empty image.
    if (CGRectIsEmpty(crop))
        return nullptr;
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(crop.size.width), int(crop.size.height));
    cairo_t* cr = cairo_create(out);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    // Shifting the source by the negative crop origin puts the crop's top-left corner at the
    // output's (0, 0).
    cairo_set_source_surface(cr, image->surface, -crop.origin.x, -crop.origin.y);
    cairo_paint(cr);
    cairo_destroy(cr);
    return CreateImageFromSurface(out);
}

CGImageRef CGImageCreateWithMask(CGImageRef image, CGImageRef mask)
{
    if (!image || !mask)
        return nullptr;
    const int width = int(CGImageGetWidth(image));
    const int height = int(CGImageGetHeight(image));
    // The mask's grey level (its red channel, unpremultiplied) is the coverage, scaled to the image.
    cairo_surface_t* coverage = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    {
        cairo_surface_t* scaled = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        cairo_t* cr = cairo_create(scaled);
        // Stretches the mask to the image's size, so the mask and the image may differ in
        // dimensions.
        cairo_scale(cr, double(width) / CGImageGetWidth(mask), double(height) / CGImageGetHeight(mask));
        cairo_set_source_surface(cr, mask->surface, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        // Cairo requires a flush before its pixel memory is read or written directly, and a
        // mark_dirty after it is written.
        cairo_surface_flush(scaled);
        cairo_surface_flush(coverage);
        for (int y = 0; y < height; ++y) {
            auto* src = reinterpret_cast<const UInt32*>(cairo_image_surface_get_data(scaled) + y * cairo_image_surface_get_stride(scaled));
            auto* dst = cairo_image_surface_get_data(coverage) + y * cairo_image_surface_get_stride(coverage);
            for (int x = 0; x < width; ++x) {
                UInt32 a = src[x] >> 24;
                UInt32 r = (src[x] >> 16) & 0xFF;
                // Unpremultiplies red and clamps it to 255. For example, a = 128 and r = 64 gives
                // 64 * 255 / 128 = 127. A fully transparent mask pixel gives coverage 0.
                dst[x] = UInt8(a ? std::min<UInt32>(255, r * 255 / a) : 0);
            }
        }
        cairo_surface_mark_dirty(coverage);
        cairo_surface_destroy(scaled);
    }
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(out);
    cairo_set_source_surface(cr, image->surface, 0, 0);
    // Paints the image through the coverage onto a fresh, transparent surface, so masked-out areas
    // end up transparent.
    cairo_mask_surface(cr, coverage, 0, 0);
    cairo_destroy(cr);
    cairo_surface_destroy(coverage);
    return CreateImageFromSurface(out);
}

namespace standin::graphics {

// Returns the image's own surface without adding a reference, so it is only valid while the image
// lives.
cairo_surface_t* SurfaceOf(CGImageRef image) { return image ? image->surface : nullptr; }

// Takes ownership of surface; the image destructor destroys it.
CGImageRef CreateImageFromSurface(cairo_surface_t* surface)
{
    if (!surface)
        return nullptr;
    auto* image = new OpaqueCGImage;
    image->surface = surface;
    cairo_surface_flush(surface);
    return image;
}

CGImageRef LoadPNGFile(const char* path)
{
    CGDataProviderRef provider = CGDataProviderCreateWithFilename(path);
    if (!provider)
        return nullptr;
    CGImageRef image = CGImageCreateWithPNGDataProvider(provider, nullptr, false, kCGRenderingIntentDefault);
    CGDataProviderRelease(provider);
    return image;
}

bool WritePNGFile(CGImageRef image, const char* path)
{
    if (!image || !path)
        return false;
    std::string png;
    // The sink never reports an error, so a failed write can only come from cairo itself.
    auto append = [](void* closure, const unsigned char* bytes, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(bytes), length);
        return CAIRO_STATUS_SUCCESS;
    };
    if (cairo_surface_write_to_png_stream(image->surface, append, &png) != CAIRO_STATUS_SUCCESS)
        return false;
    // The file is only touched after encoding succeeds, because the PNG is built in memory first.
    return standin::ReplaceFileContent(path, png);
}

// The pixel is a native-endian premultiplied ARGB word, with alpha in the top byte. Out-of-range
// coordinates or a null image return 0, the same value as a transparent black pixel.
UInt32 PixelAt(CGImageRef image, std::size_t x, std::size_t y)
{
    if (!image || x >= CGImageGetWidth(image) || y >= CGImageGetHeight(image))
        return 0;
    cairo_surface_flush(image->surface);
    const unsigned char* row = cairo_image_surface_get_data(image->surface) + y * cairo_image_surface_get_stride(image->surface);
    return reinterpret_cast<const UInt32*>(row)[x];
}

CGImageRef CreateImageFromPixels(std::size_t width, std::size_t height, const UInt32* pixels)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width), int(height));
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // The input rows are packed at width * 4 bytes, but cairo's stride can be wider, so the copy
    // goes row by row; the caller keeps ownership of pixels.
    for (std::size_t y = 0; y < height; ++y)
        std::memcpy(data + y * stride, pixels + y * width, width * 4);
    cairo_surface_mark_dirty(surface);
    return CreateImageFromSurface(surface);
}

std::size_t LiveImageCount() { return g_liveImages.load(); }

}
