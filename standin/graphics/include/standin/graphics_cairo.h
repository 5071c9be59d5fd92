#pragma once
// The cairo side of the graphics objects, for the toolkit's window bitmaps and text drawing.

#include "standin/graphics.h"

#include <cairo.h>

namespace standin::graphics {

// The image's ARGB32 surface (premultiplied); owned by the image.
cairo_surface_t* SurfaceOf(CGImageRef image);
// An image over `surface` (the image takes its own reference).
CGImageRef CreateImageFromSurface(cairo_surface_t* surface);
// The context's cairo state, with the CTM the platform code set.
cairo_t* CairoOf(CGContextRef context);
// A context drawing into `surface` (kept referenced). yDown: origin at the top-left, as the
// toolkit hands to drawing handlers; otherwise y-up like a bitmap context.
CGContextRef CreateContextForSurface(cairo_surface_t* surface, bool yDown);
// The alpha set with CGContextSetAlpha.
CGFloat GlobalAlpha(CGContextRef context);
// Fill colour set with CGContextSetRGBFillColor (r, g, b, a).
void FillColor(CGContextRef context, CGFloat rgba[4]);
// Call after drawing through CairoOf, so a caller's pixel buffer is brought up to date.
void ContextChanged(CGContextRef context);

}
