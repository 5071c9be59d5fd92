// Decoding a 256 x 256 skin layer, and compositing four such layers into a bitmap context as
// the wheel does every time it opens; each beside its baseline: libpng decoding the same bytes,
// and cairo painting the same four layers onto an image surface.

#include "standin/graphics_cairo.h"

#include "bench_support/paired.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A layer with soft alpha, so compositing does real blending.
std::vector<unsigned char> MakeLayerPng(int seed)
{
    // Each pixel is packed as alpha, red, green and blue, from the high byte down to the low one.
    std::vector<UInt32> pixels(256 * 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const double dx = x - 128, dy = y - 128;
            // Alpha falls by 2 for each pixel of distance from the centre (128, 128) and rises by
            // 7 per seed, clamped to 0...255. With seed 1, the centre gives 262 and clamps to 255,
            // a distance of 50 gives 162, and the corners are 0.
            const UInt32 a = UInt32(std::clamp(255 - std::sqrt(dx * dx + dy * dy) * 2 + seed * 7, 0.0, 255.0));
            // The colour channels are scaled by a / 255, so they never exceed alpha. With x = 200
            // and a = 162, r is 32400 / 255 = 127; seed 1 gives a blue base of 60.
            const UInt32 r = (x * a) / 255, g = (y * a) / 255, b = ((seed * 60) % 256 * a) / 255;
            pixels[y * 256 + x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    CGImageRef image = standin::graphics::CreateImageFromPixels(256, 256, pixels.data());
    std::vector<unsigned char> png;
    // Cairo encodes the PNG in chunks, and the callback appends each chunk to `png`, passed in as
    // the closure.
    cairo_surface_write_to_png_stream(
        standin::graphics::SurfaceOf(image),
        [](void* closure, const unsigned char* data, unsigned int length) {
            auto* out = static_cast<std::vector<unsigned char>*>(closure);
            out->insert(out->end(), data, data + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &png);
    CGImageRelease(image);
    return png;
}

CGImageRef Decode(const std::vector<unsigned char>& png)
{
    CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, png.data(), png.size(), nullptr);
    // The result is null when decoding fails; callers test for that.
    CGImageRef image = CGImageCreateWithPNGDataProvider(provider, nullptr, false, kCGRenderingIntentDefault);
    CGDataProviderRelease(provider);
    return image;
}

// Baseline: libpng's simplified reader over the same bytes, into BGRA.
bool LibpngDecode(const std::vector<unsigned char>& png, std::vector<unsigned char>& pixels)
{
    // The simplified reader needs a zeroed `png_image` with its version set before `begin_read`;
    // `format` is chosen after the header is read and before `finish_read`.
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size()))
        return false;
    image.format = PNG_FORMAT_BGRA;
    // A row stride of 0 lets libpng use the minimum stride; the caller's buffer holds 256 × 256 ×
    // 4 bytes for BGRA.
    const bool decoded = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
    benchmark::DoNotOptimize(pixels.data());
    return decoded;
}

void BM_DecodePng256(benchmark::State& state)
{
    const auto png = MakeLayerPng(1);
    std::vector<unsigned char> pixels(256 * 256 * 4);
    const auto decode = [&] {
        return bench_support::TimedCpu([&] {
            // Decoding and releasing both fall inside the timed block; the check afterwards
            // compares only the pointer.
            CGImageRef image = Decode(png);
            CGImageRelease(image);
            return image != nullptr;
        }, "the layer did not decode");
    };
    bench_support::MeasurePaired(state, decode,
        [&] { return bench_support::TimedCpu([&] { return LibpngDecode(png, pixels); }, "libpng could not decode the layer"); });
}
BENCHMARK(BM_DecodePng256)->Unit(benchmark::kMicrosecond)->UseManualTime();

// Baseline: the same four layers painted with cairo alone onto an image surface.
void BM_CompositeFourLayers(benchmark::State& state)
{
    CGImageRef layers[4];
    for (int i = 0; i < 4; ++i)
        layers[i] = Decode(MakeLayerPng(i));
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    // A null data pointer and a bytes-per-row of 0 leave the buffer and its stride to the context,
    // in premultiplied ARGB like the cairo target.
    CGContextRef context = CGBitmapContextCreate(nullptr, 256, 256, 8, 0, space, kCGImageAlphaPremultipliedFirst);
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 256, 256);
    cairo_t* cr = cairo_create(target);
    const auto composite = [&] {
        return bench_support::TimedCpu([&] {
            // Each pass clears first, so every pass blends the four layers onto transparent pixels
            // rather than onto the previous result.
            CGContextClearRect(context, CGRectMake(0, 0, 256, 256));
            for (CGImageRef layer : layers)
                CGContextDrawImage(context, CGRectMake(0, 0, 256, 256), layer);
            CGContextFlush(context);
            benchmark::DoNotOptimize(CGBitmapContextGetData(context));
            return true;
        }, "");
    };
    const auto paint = [&] {
        return bench_support::TimedCpu([&] {
            // CLEAR then OVER matches the bitmap side's clear and draw sequence.
            cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
            cairo_paint(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            for (CGImageRef layer : layers) {
                cairo_set_source_surface(cr, standin::graphics::SurfaceOf(layer), 0, 0);
                cairo_paint(cr);
            }
            // Flushing first makes pending drawing reach the surface data before it is handed to
            // `DoNotOptimize`.
            cairo_surface_flush(target);
            benchmark::DoNotOptimize(cairo_image_surface_get_data(target));
            return true;
        }, "");
    };
    bench_support::MeasurePaired(state, composite, paint);
    // The context is destroyed before the surface it draws to.
    cairo_destroy(cr);
    cairo_surface_destroy(target);
    CGContextRelease(context);
    CGColorSpaceRelease(space);
    for (CGImageRef layer : layers)
        CGImageRelease(layer);
}
BENCHMARK(BM_CompositeFourLayers)->Unit(benchmark::kMicrosecond)->UseManualTime();

}
