/*
 * Implements rectangle, point, size and affine-transform helpers on plain value structs. Most
 * rectangle queries first pass through CGRectStandardize, so a rectangle with a negative width or
 * height acts as the same area with a positive size. A null rectangle has an infinite origin.
 * CGRectIntersection and CGRectInset return it, with zero size, when no area is left, and
 * CGRectUnion returns the other operand when one is null.
 */
#include "standin/graphics.h"

#include <algorithm>
#include <cmath>

CGFloat CGRectGetMinX(CGRect r) { return CGRectStandardize(r).origin.x; }
CGFloat CGRectGetMinY(CGRect r) { return CGRectStandardize(r).origin.y; }
CGFloat CGRectGetMaxX(CGRect r) { r = CGRectStandardize(r); return r.origin.x + r.size.width; }
CGFloat CGRectGetMaxY(CGRect r) { r = CGRectStandardize(r); return r.origin.y + r.size.height; }
CGFloat CGRectGetMidX(CGRect r) { r = CGRectStandardize(r); return r.origin.x + r.size.width / 2; }
CGFloat CGRectGetMidY(CGRect r) { r = CGRectStandardize(r); return r.origin.y + r.size.height / 2; }
CGFloat CGRectGetWidth(CGRect r) { return std::fabs(r.size.width); }
CGFloat CGRectGetHeight(CGRect r) { return std::fabs(r.size.height); }

// Flips a negative width or height by moving the origin to the far edge, so (10, 0, -4, 5) becomes
// (6, 0, 4, 5); positive sizes pass through unchanged.
CGRect CGRectStandardize(CGRect r)
{
    if (r.size.width < 0) {
        r.origin.x += r.size.width;
        r.size.width = -r.size.width;
    }
    if (r.size.height < 0) {
        r.origin.y += r.size.height;
        r.size.height = -r.size.height;
    }
    return r;
}

bool CGRectIsNull(CGRect r) { return std::isinf(r.origin.x) || std::isinf(r.origin.y); }
// Only a zero width or height counts as empty here; a negative size does not.
bool CGRectIsEmpty(CGRect r) { return CGRectIsNull(r) || r.size.width == 0 || r.size.height == 0; }

// Compares after standardizing, so (10, 0, -4, 5) equals (6, 0, 4, 5).
bool CGRectEqualToRect(CGRect a, CGRect b)
{
    a = CGRectStandardize(a);
    b = CGRectStandardize(b);
    return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width
        && a.size.height == b.size.height;
}

bool CGPointEqualToPoint(CGPoint a, CGPoint b) { return a.x == b.x && a.y == b.y; }
bool CGSizeEqualToSize(CGSize a, CGSize b) { return a.width == b.width && a.height == b.height; }

// Half-open test: the minimum edges are inside and the maximum edges are not, so (0, 0, 10, 10)
// contains (0, 0) but not (10, 5).
bool CGRectContainsPoint(CGRect r, CGPoint p)
{
    r = CGRectStandardize(r);
    return p.x >= r.origin.x && p.x < r.origin.x + r.size.width && p.y >= r.origin.y && p.y < r.origin.y + r.size.height;
}

// Outer contains inner when adding inner to it grows nothing; a null inner makes the union return
// outer as given, which then compares equal to its standardized self.
bool CGRectContainsRect(CGRect outer, CGRect inner)
{
    return CGRectEqualToRect(CGRectUnion(outer, inner), CGRectStandardize(outer));
}

CGRect CGRectIntersection(CGRect a, CGRect b)
{
    a = CGRectStandardize(a);
    b = CGRectStandardize(b);
    CGFloat x0 = std::max(a.origin.x, b.origin.x);
    CGFloat y0 = std::max(a.origin.y, b.origin.y);
    CGFloat x1 = std::min(a.origin.x + a.size.width, b.origin.x + b.size.width);
    CGFloat y1 = std::min(a.origin.y + a.size.height, b.origin.y + b.size.height);
    // Rectangles that only touch share no area: (0, 0, 10, 10) and (10, 0, 5, 5) give x0 = x1 =
    // 10, so the null rectangle comes back.
    if (x1 <= x0 || y1 <= y0)
        return CGRectMake(INFINITY, INFINITY, 0, 0);
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

// Because touching edges give a null intersection, edge-adjacent rectangles do not count as
// intersecting.
bool CGRectIntersectsRect(CGRect a, CGRect b) { return !CGRectIsNull(CGRectIntersection(a, b)); }

CGRect CGRectUnion(CGRect a, CGRect b)
{
    // A null operand returns the other one exactly as passed, without standardizing it.
    if (CGRectIsNull(a))
        return b;
    if (CGRectIsNull(b))
        return a;
    a = CGRectStandardize(a);
    b = CGRectStandardize(b);
    CGFloat x0 = std::min(a.origin.x, b.origin.x);
    CGFloat y0 = std::min(a.origin.y, b.origin.y);
    CGFloat x1 = std::max(a.origin.x + a.size.width, b.origin.x + b.size.width);
    CGFloat y1 = std::max(a.origin.y + a.size.height, b.origin.y + b.size.height);
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

// Positive insets shrink from both sides: (0, 0, 10, 10) inset by 5 gives a zero-size rectangle
// that is empty but not null, while 6 gives width -2 and so the null rectangle.
CGRect CGRectInset(CGRect r, CGFloat dx, CGFloat dy)
{
    r = CGRectStandardize(r);
    r.origin.x += dx;
    r.origin.y += dy;
    r.size.width -= 2 * dx;
    r.size.height -= 2 * dy;
    if (r.size.width < 0 || r.size.height < 0)
        return CGRectMake(INFINITY, INFINITY, 0, 0);
    return r;
}

// Only the origin moves; the size is kept as it is, even when negative, since no standardizing
// happens here.
CGRect CGRectOffset(CGRect r, CGFloat dx, CGFloat dy)
{
    r.origin.x += dx;
    r.origin.y += dy;
    return r;
}

// Rounds outward to whole units: (0.5, 1.2, 2, 2) floors the origin to (0, 1) and ceils the far
// edges 2.5 and 3.2 to 3 and 4, giving (0, 1, 3, 3).
CGRect CGRectIntegral(CGRect r)
{
    r = CGRectStandardize(r);
    CGFloat x0 = std::floor(r.origin.x);
    CGFloat y0 = std::floor(r.origin.y);
    CGFloat x1 = std::ceil(r.origin.x + r.size.width);
    CGFloat y1 = std::ceil(r.origin.y + r.size.height);
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

CGAffineTransform CGAffineTransformMakeTranslation(CGFloat tx, CGFloat ty) { return { 1, 0, 0, 1, tx, ty }; }
CGAffineTransform CGAffineTransformMakeScale(CGFloat sx, CGFloat sy) { return { sx, 0, 0, sy, 0, 0 }; }

// The result applies t1 first, then t2: translating by (5, 0) and then scaling by 2 gives tx = 5 *
// 2 = 10, so (1, 0) maps to (12, 0).
CGAffineTransform CGAffineTransformConcat(CGAffineTransform t1, CGAffineTransform t2)
{
    return { t1.a * t2.a + t1.b * t2.c, t1.a * t2.b + t1.b * t2.d, t1.c * t2.a + t1.d * t2.c,
        t1.c * t2.b + t1.d * t2.d, t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty };
}

// Row-vector convention: x' = a * x + c * y + tx and y' = b * x + d * y + ty, matching the order
// CGAffineTransformConcat composes in.
CGPoint CGPointApplyAffineTransform(CGPoint p, CGAffineTransform t)
{
    return { t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty };
}
