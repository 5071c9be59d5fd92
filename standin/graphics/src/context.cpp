/*
 * Implements Core Graphics contexts over cairo ARGB32 image surfaces. Each context holds a
 * surface, a cairo_t and a stack of DrawState entries kept in step with cairo_save and
 * cairo_restore, because alpha and colours live here and reach cairo only when a shape is drawn.
 * When a bitmap context's caller buffer has a layout cairo cannot share, each drawing call runs
 * CopyIn, draws on the surface, then runs CopyOut, so the buffer and the surface agree between
 * calls. y-up contexts start with a flipping CTM and y-down ones with the identity.
 */
#include "object.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace standin::graphics;

namespace {

// Raised in the constructor, lowered in the destructor and read by LiveContextCount.
std::atomic<std::size_t> g_liveContexts { 0 };

// How a caller's pixel buffer is laid out; kNative shares memory with cairo.
enum class Layout { kNative, kArgbBytes, kRgbaBytes, kAbgrBytes, kGray, kAlphaOnly };

// The default state is opaque black for fill and stroke, with an overall alpha of 1.
struct DrawState {
    CGFloat alpha = 1;
    CGFloat fill[4] = { 0, 0, 0, 1 };
    CGFloat stroke[4] = { 0, 0, 0, 1 };
};

}

struct OpaqueCGContext : standin::graphics::Object {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    // Starts with one entry, and RestoreGState never pops the last one, so state() always has an
    // element.
    std::vector<DrawState> states { DrawState {} };
    // The caller's buffer when it is not shared with cairo.
    unsigned char* callerData = nullptr;
    std::size_t bytesPerRow = 0;
    // Any value other than kNative tells CopyIn and CopyOut to convert pixels between callerData
    // and the surface.
    Layout layout = Layout::kNative;
    bool yDown = false;

    OpaqueCGContext()
        : Object(CGContextGetTypeID())
    {
        g_liveContexts.fetch_add(1);
    }
    // Drops the surface and cairo_t references taken in CreateContextForSurface.
    ~OpaqueCGContext() override
    {
        if (cr)
            cairo_destroy(cr);
        if (surface)
            cairo_surface_destroy(surface);
        g_liveContexts.fetch_sub(1);
    }
    DrawState& state() { return states.back(); }

    // The caller may change its buffer between drawing calls: each call starts from the buffer.
    void CopyIn();
    // Writes the surface back into the caller's buffer in its layout.
    void CopyOut();
};

namespace {

UInt8 Byte(UInt32 pixel, int shift) { return UInt8(pixel >> shift); }

}

// Turns each caller pixel into cairo's 32-bit 0xAARRGGBB word. For example, kRgbaBytes bytes 10,
// 20, 30, 255 become 0xFF0A141E. Grey pixels become opaque, and alpha-only pixels keep their alpha
// with black colour.
void OpaqueCGContext::CopyIn()
{
    if (layout == Layout::kNative || !callerData)
        return;
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    unsigned char* pixels = cairo_image_surface_get_data(surface);
    for (int y = 0; y < height; ++y) {
        const unsigned char* in = callerData + y * bytesPerRow;
        auto* out = reinterpret_cast<UInt32*>(pixels + y * stride);
        for (int x = 0; x < width; ++x) {
            UInt32 a, r, g, b;
            switch (layout) {
            case Layout::kArgbBytes: a = in[4 * x]; r = in[4 * x + 1]; g = in[4 * x + 2]; b = in[4 * x + 3]; break;
            case Layout::kRgbaBytes: r = in[4 * x]; g = in[4 * x + 1]; b = in[4 * x + 2]; a = in[4 * x + 3]; break;
            case Layout::kAbgrBytes: a = in[4 * x]; b = in[4 * x + 1]; g = in[4 * x + 2]; r = in[4 * x + 3]; break;
            case Layout::kGray: a = 255; r = g = b = in[x]; break;
            default: a = in[x]; r = g = b = 0; break;
            }
            out[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    // Tells cairo its memory was changed behind its back, so later drawing reads the new pixels.
    cairo_surface_mark_dirty(surface);
}

void OpaqueCGContext::CopyOut()
{
    if (layout == Layout::kNative || !callerData)
        return;
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* pixels = cairo_image_surface_get_data(surface);
    for (int y = 0; y < height; ++y) {
        unsigned char* out = callerData + y * bytesPerRow;
        auto* in = reinterpret_cast<const UInt32*>(pixels + y * stride);
        for (int x = 0; x < width; ++x) {
            const UInt32 p = in[x];
            switch (layout) {
            case Layout::kArgbBytes: out[4 * x] = Byte(p, 24); out[4 * x + 1] = Byte(p, 16); out[4 * x + 2] = Byte(p, 8); out[4 * x + 3] = Byte(p, 0); break;
            case Layout::kRgbaBytes: out[4 * x] = Byte(p, 16); out[4 * x + 1] = Byte(p, 8); out[4 * x + 2] = Byte(p, 0); out[4 * x + 3] = Byte(p, 24); break;
            case Layout::kAbgrBytes: out[4 * x] = Byte(p, 24); out[4 * x + 1] = Byte(p, 0); out[4 * x + 2] = Byte(p, 8); out[4 * x + 3] = Byte(p, 16); break;
            // Grey is a 30/59/11 percent weighting of red, green and blue. Pure red 0x00FF0000
            // gives (255×30)/100 = 76.
            case Layout::kGray: out[x] = UInt8((Byte(p, 16) * 30 + Byte(p, 8) * 59 + Byte(p, 0) * 11) / 100); break;
            // Alpha-only buffers get the alpha byte.
            default: out[x] = Byte(p, 24); break;
            }
        }
    }
}

CFTypeID CGContextGetTypeID()
{
    static const CFTypeID type = standin::cf::RegisterType("CGContext");
    return type;
}

CGContextRef CGBitmapContextCreate(void* data, std::size_t width, std::size_t height, std::size_t bitsPerComponent,
    std::size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo)
{
    // Only 8 bits per component and sizes from 1 to 32767 in each direction are accepted.
    if (bitsPerComponent != 8 || width == 0 || height == 0 || width > 32767 || height > 32767)
        return nullptr;
    const UInt32 alpha = bitmapInfo & kCGBitmapAlphaInfoMask;
    const UInt32 order = bitmapInfo & kCGBitmapByteOrderMask;
    Layout layout;
    std::size_t bytesPerPixel = 4;
    // A grey colour space or alpha-only info gives one byte per pixel and allows only no alpha or
    // alpha-only.
    if ((space && space->gray) || alpha == kCGImageAlphaOnly) {
        if (alpha != kCGImageAlphaNone && alpha != kCGImageAlphaOnly)
            return nullptr;
        layout = alpha == kCGImageAlphaOnly ? Layout::kAlphaOnly : Layout::kGray;
        bytesPerPixel = 1;
    } else {
        const bool first = alpha == kCGImageAlphaPremultipliedFirst || alpha == kCGImageAlphaNoneSkipFirst;
        const bool last = alpha == kCGImageAlphaPremultipliedLast || alpha == kCGImageAlphaNoneSkipLast;
        if (!first && !last)
            return nullptr;
        // Little-endian 32-bit words with alpha first put the bytes B, G, R, A in memory, which is
        // how cairo's ARGB32 words sit on a little-endian host, so that memory can be shared.
        // Alpha last gives A, B, G, R. Big-endian or default order gives A, R, G, B or R, G, B, A.
        if (order == kCGBitmapByteOrder32Little)
            layout = first ? Layout::kNative : Layout::kAbgrBytes;
        else if (order == kCGBitmapByteOrderDefault || order == kCGBitmapByteOrder32Big)
            layout = first ? Layout::kArgbBytes : Layout::kRgbaBytes;
        else
            return nullptr;
    }
    // Zero means tightly packed rows. A width of 10 in RGB gives 40 bytes.
    if (bytesPerRow == 0)
        bytesPerRow = width * bytesPerPixel;
    if (bytesPerRow < width * bytesPerPixel)
        return nullptr;

    cairo_surface_t* surface;
    // cairo draws straight into the caller's memory only for the native layout with a stride that
    // is a multiple of 4. Otherwise cairo allocates its own pixels.
    if (data && layout == Layout::kNative && bytesPerRow % 4 == 0)
        surface = cairo_image_surface_create_for_data(static_cast<unsigned char*>(data), CAIRO_FORMAT_ARGB32, int(width),
            int(height), int(bytesPerRow));
    else
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width), int(height));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    CGContextRef context = standin::graphics::CreateContextForSurface(surface, false);
    // CreateContextForSurface took its own reference, so the creation reference is dropped here
    // and the context holds the surface.
    cairo_surface_destroy(surface);
    if (data && !(layout == Layout::kNative)) {
        context->callerData = static_cast<unsigned char*>(data);
        context->bytesPerRow = bytesPerRow;
        context->layout = layout;
        // Loads the buffer's current contents so the first drawing starts from them.
        context->CopyIn();
    } else if (data) {
        context->callerData = static_cast<unsigned char*>(data);
        // For shared memory, callerData is recorded so GetData and GetBytesPerRow report the
        // caller's pointer and stride.
        context->bytesPerRow = bytesPerRow;
    }
    return context;
}

CGImageRef CGBitmapContextCreateImage(CGContextRef context)
{
    if (!context)
        return nullptr;
    cairo_surface_flush(context->surface);
    const int width = cairo_image_surface_get_width(context->surface);
    const int height = cairo_image_surface_get_height(context->surface);
    // Painting with SOURCE into a fresh surface copies the pixels exactly, so later drawing on the
    // context does not change the image.
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(copy);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, context->surface, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    return CreateImageFromSurface(copy);
}

void* CGBitmapContextGetData(CGContextRef context)
{
    if (!context)
        return nullptr;
    if (context->callerData)
        return context->callerData;
    // Flushing first makes sure pending cairo drawing is in memory before the pointer is handed
    // out.
    cairo_surface_flush(context->surface);
    return cairo_image_surface_get_data(context->surface);
}

std::size_t CGBitmapContextGetWidth(CGContextRef c) { return c ? cairo_image_surface_get_width(c->surface) : 0; }
std::size_t CGBitmapContextGetHeight(CGContextRef c) { return c ? cairo_image_surface_get_height(c->surface) : 0; }
std::size_t CGBitmapContextGetBytesPerRow(CGContextRef c)
{
    // Without a caller buffer, cairo's stride is reported, which can be larger than width × 4.
    return c ? (c->callerData ? c->bytesPerRow : std::size_t(cairo_image_surface_get_stride(c->surface))) : 0;
}

CGContextRef CGContextRetain(CGContextRef context) { return Retain(context); }
void CGContextRelease(CGContextRef context) { Release(context); }

void CGContextSaveGState(CGContextRef c)
{
    if (!c)
        return;
    cairo_save(c->cr);
    // Pushes a copy of the top state alongside cairo_save, so the CTM, clip, line width and
    // antialiasing come back together with alpha and colours.
    c->states.push_back(c->state());
}

void CGContextRestoreGState(CGContextRef c)
{
    // The guard keeps the base state, and a restore without a matching save never reaches
    // cairo_restore.
    if (!c || c->states.size() < 2)
        return;
    cairo_restore(c->cr);
    c->states.pop_back();
}

void CGContextTranslateCTM(CGContextRef c, CGFloat tx, CGFloat ty)
{
    if (c)
        cairo_translate(c->cr, tx, ty);
}

void CGContextScaleCTM(CGContextRef c, CGFloat sx, CGFloat sy)
{
    if (c)
        cairo_scale(c->cr, sx, sy);
}

void CGContextRotateCTM(CGContextRef c, CGFloat angle)
{
    if (c)
        cairo_rotate(c->cr, angle);
}

void CGContextConcatCTM(CGContextRef c, CGAffineTransform t)
{
    if (!c)
        return;
    // Core Graphics a, b, c, d, tx, ty map to cairo xx, yx, xy, yy, x0, y0 in that order.
    // CGContextGetCTM maps them back the same way.
    cairo_matrix_t m { t.a, t.b, t.c, t.d, t.tx, t.ty };
    cairo_transform(c->cr, &m);
}

CGAffineTransform CGContextGetCTM(CGContextRef c)
{
    if (!c)
        return CGAffineTransformIdentity;
    cairo_matrix_t m;
    cairo_get_matrix(c->cr, &m);
    // Includes the base flip. A new y-up context of height 100 reports {1, 0, 0, -1, 0, 100}.
    return { m.xx, m.yx, m.xy, m.yy, m.x0, m.y0 };
}

void CGContextSetAlpha(CGContextRef c, CGFloat alpha)
{
    if (c)
        c->state().alpha = std::clamp(alpha, 0.0, 1.0);
}

void CGContextSetRGBFillColor(CGContextRef c, CGFloat r, CGFloat g, CGFloat b, CGFloat a)
{
    if (!c)
        return;
    auto& fill = c->state().fill;
    fill[0] = r;
    fill[1] = g;
    fill[2] = b;
    fill[3] = a;
}

void CGContextSetGrayFillColor(CGContextRef c, CGFloat gray, CGFloat a) { CGContextSetRGBFillColor(c, gray, gray, gray, a); }

void CGContextSetRGBStrokeColor(CGContextRef c, CGFloat r, CGFloat g, CGFloat b, CGFloat a)
{
    if (!c)
        return;
    auto& stroke = c->state().stroke;
    stroke[0] = r;
    stroke[1] = g;
    stroke[2] = b;
    stroke[3] = a;
}

void CGContextSetLineWidth(CGContextRef c, CGFloat width)
{
    if (c)
        cairo_set_line_width(c->cr, width);
}

// Interpolation quality has no effect here.
void CGContextSetInterpolationQuality(CGContextRef, CGInterpolationQuality) { }

void CGContextSetShouldAntialias(CGContextRef c, bool shouldAntialias)
{
    if (c)
        cairo_set_antialias(c->cr, shouldAntialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

void CGContextClipToRect(CGContextRef c, CGRect r)
{
    if (!c)
        return;
    cairo_rectangle(c->cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
    // The clip intersects the current clip in user coordinates and is undone only by
    // RestoreGState.
    cairo_clip(c->cr);
}

void CGContextClearRect(CGContextRef c, CGRect r)
{
    if (!c)
        return;
    c->CopyIn();
    cairo_save(c->cr);
    // The CLEAR operator makes the pixels fully transparent whatever the colour or alpha. The save
    // and restore stop the operator from staying set.
    cairo_set_operator(c->cr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(c->cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
    cairo_fill(c->cr);
    cairo_restore(c->cr);
    c->CopyOut();
}

void CGContextFillRect(CGContextRef c, CGRect r)
{
    if (!c)
        return;
    c->CopyIn();
    const auto& s = c->state();
    cairo_set_source_rgba(c->cr, s.fill[0], s.fill[1], s.fill[2], s.fill[3] * s.alpha);
    cairo_rectangle(c->cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
    cairo_fill(c->cr);
    c->CopyOut();
}

void CGContextStrokeRect(CGContextRef c, CGRect r)
{
    if (!c)
        return;
    c->CopyIn();
    const auto& s = c->state();
    cairo_set_source_rgba(c->cr, s.stroke[0], s.stroke[1], s.stroke[2], s.stroke[3] * s.alpha);
    cairo_rectangle(c->cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
    cairo_stroke(c->cr);
    c->CopyOut();
}

void CGContextFillEllipseInRect(CGContextRef c, CGRect r)
{
    // Empty or negative rectangles draw nothing.
    if (!c || r.size.width <= 0 || r.size.height <= 0)
        return;
    c->CopyIn();
    const auto& s = c->state();
    cairo_save(c->cr);
    // Scaling a unit circle about the centre by the half-width and half-height gives the ellipse.
    // cairo keeps the path in device space, so restoring the CTM before the fill leaves its shape
    // intact.
    cairo_translate(c->cr, r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2);
    cairo_scale(c->cr, r.size.width / 2, r.size.height / 2);
    cairo_arc(c->cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(c->cr);
    cairo_set_source_rgba(c->cr, s.fill[0], s.fill[1], s.fill[2], s.fill[3] * s.alpha);
    cairo_fill(c->cr);
    c->CopyOut();
}

namespace {

// Paints the image into the unit square mapped onto `rect`, row 0 at `topY`.
void PaintImage(CGContextRef c, CGRect r, CGImageRef image, bool rowZeroAtMaxY)
{
    if (!c || !image || r.size.width == 0 || r.size.height == 0)
        return;
    c->CopyIn();
    const double width = double(CGImageGetWidth(image));
    const double height = double(CGImageGetHeight(image));
    cairo_save(c->cr);
    if (rowZeroAtMaxY) {
        cairo_translate(c->cr, r.origin.x, r.origin.y + r.size.height);
        cairo_scale(c->cr, r.size.width / width, -r.size.height / height);
    } else {
        cairo_translate(c->cr, r.origin.x, r.origin.y);
        cairo_scale(c->cr, r.size.width / width, r.size.height / height);
    }
    cairo_set_source_surface(c->cr, SurfaceOf(image), 0, 0);
    // PAD extension stops a scaled image's edges from fading into transparency. The clip to the
    // image bounds keeps padding from spreading past the rectangle.
    cairo_pattern_set_extend(cairo_get_source(c->cr), CAIRO_EXTEND_PAD);
    cairo_rectangle(c->cr, 0, 0, width, height);
    cairo_clip(c->cr);
    // Images use only the context's alpha, not the fill colour.
    cairo_paint_with_alpha(c->cr, c->state().alpha);
    cairo_restore(c->cr);
    c->CopyOut();
}

}

void CGContextDrawImage(CGContextRef c, CGRect r, CGImageRef image) { PaintImage(c, r, image, true); }

OSStatus HIViewDrawCGImage(CGContextRef c, const HIRect* bounds, CGImageRef image)
{
    if (!c || !bounds || !image)
        return paramErr;
    // Row 0 goes at the rectangle's origin, which is the top in a y-down context.
    PaintImage(c, *bounds, image, false);
    return noErr;
}

void CGContextFlush(CGContextRef c)
{
    if (c) {
        cairo_surface_flush(c->surface);
        // Flushing and then copying out brings a caller's converted buffer up to date.
        c->CopyOut();
    }
}

void CGContextSynchronize(CGContextRef c) { CGContextFlush(c); }

namespace standin::graphics {

cairo_t* CairoOf(CGContextRef context) { return context ? context->cr : nullptr; }

CGContextRef CreateContextForSurface(cairo_surface_t* surface, bool yDown)
{
    if (!surface)
        return nullptr;
    auto* context = new OpaqueCGContext;
    // The context holds its own surface reference, and cairo_create holds another, so the caller
    // may drop its reference.
    context->surface = cairo_surface_reference(surface);
    context->cr = cairo_create(surface);
    context->yDown = yDown;
    if (!yDown) {
        // For y-up contexts, user y=0 maps to the bottom row. With height 100, user (0,0) goes to
        // device (0,100).
        cairo_translate(context->cr, 0, cairo_image_surface_get_height(surface));
        cairo_scale(context->cr, 1, -1);
    }
    return context;
}

// A null context reports full opacity.
CGFloat GlobalAlpha(CGContextRef context) { return context ? context->state().alpha : 1; }

void FillColor(CGContextRef context, CGFloat rgba[4])
{
    if (!context)
        return;
    for (int i = 0; i < 4; ++i)
        rgba[i] = context->state().fill[i];
}

void ContextChanged(CGContextRef context)
{
    // Only copies out. Drawing done through CairoOf never runs CopyIn, so it starts from the
    // surface as it stands.
    if (context)
        context->CopyOut();
}

std::size_t LiveContextCount() { return g_liveContexts.load(); }

namespace {
// Each thread has its own port. The pointer is stored without being retained.
thread_local CGContextRef t_currentPort = nullptr;
}

void SetCurrentPort(CGContextRef context) { t_currentPort = context; }
CGContextRef CurrentPort() { return t_currentPort; }

}
