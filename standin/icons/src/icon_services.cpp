/*
 * Keeps every icon in a process-wide set of live, reference-counted objects, each owning one
 * image: system icons are drawn from their type code on first request, and icon family files give
 * their widest PNG element. A (creator, type) registry lets callers of GetIconRef share one icon
 * while any owner holds it; the last ReleaseIconRef frees the icon and drops its registry entry.
 * Plotting and hit testing both place the image through FitRect, so points and rectangles are
 * tested against the same area the icon is drawn into. The FSRef and FSSpec calls turn their
 * argument into a POSIX path and defer to the path calls.
 */
#include "standin/icon_files.h"
#include "standin/icons.h"

#include <standin/core/read_file.h>

#include "standin/graphics_cairo.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <vector>

// Starts with one owner, the caller that created it; registered marks an icon that g_byType may
// point to, so its last release knows to remove that entry.
struct OpaqueIconRef {
    UInt16 owners = 1;
    OSType creator = 0;
    OSType type = 0;
    bool registered = false;
    // Released in the destructor, so the icon takes over the reference to the image that NewIcon
    // receives.
    CGImageRef image = nullptr;
    ~OpaqueIconRef() { CGImageRelease(image); }
};

namespace {

// Side in pixels of every drawn system picture; images from icon family files keep their own size.
constexpr int kIconSide = 32;

// Icons in use; a registered (creator, type) maps to its icon while anyone holds it.
std::set<IconRef> g_live;
// Holds no owner reference of its own: an entry lasts only as long as the owners of its icon, and
// ReleaseIconRef or UnregisterIconRef removes it.
std::map<std::pair<OSType, OSType>, IconRef> g_byType;

// A padlock: a grey shackle over a golden body with a dark keyhole.
void DrawPadlock(std::vector<UInt32>& pixels)
{
    // Alpha is the top byte of each pixel, the byte the opacity tests read; 0 leaves a pixel
    // transparent. The shackle is a ring of radius 6 to 9 around (16, 13), kept above row 15 so
    // the body, rows 14 to 29, covers its lower end.
    for (int y = 0; y < kIconSide; ++y)
        for (int x = 0; x < kIconSide; ++x) {
            const double dx = x + 0.5 - kIconSide / 2.0, dy = y + 0.5 - 13.0;
            const double ring = std::sqrt(dx * dx + dy * dy);
            UInt32 colour = 0;
            // The keyhole, columns 14 to 17 and rows 18 to 24, overrides the body colour inside
            // it.
            if (y >= 14 && y < 30 && x >= 6 && x < 26)
                colour = (x >= 14 && x < 18 && y >= 18 && y < 25) ? 0xFF202020 : 0xFFD9A520;
            else if (y < 15 && ring >= 6 && ring <= 9)
                colour = 0xFF707070;
            pixels[y * kIconSide + x] = colour;
        }
}

// A pencil across the square: a yellow shaft, a pale tip at the lower left, a pink eraser.
void DrawPencil(std::vector<UInt32>& pixels)
{
    for (int y = 0; y < kIconSide; ++y)
        for (int x = 0; x < kIconSide; ++x) {
            // Along the diagonal from the lower left (0) to the upper right (1), and across it.
            const double along = (x + (kIconSide - 1 - y)) / (2.0 * (kIconSide - 1));
            // across is the distance from the anti-diagonal x = 31 - y, so the limit of 4 gives a
            // shaft about 8 pixels wide. Example: x = 10, y = 21 lies on it with along = (10 + 10)
            // / 62 ≈ 0.32, which gets the shaft colour.
            const double across = std::abs(x - (kIconSide - 1 - y)) / std::sqrt(2.0);
            UInt32 colour = 0;
            // Bands along the diagonal: below 0.15 the dark point, up to 0.25 the pale wood, above
            // 0.82 the eraser, otherwise the shaft; outside 0.1 to 0.95 stays transparent.
            if (across <= 4 && along >= 0.1 && along <= 0.95)
                colour = along < 0.25 ? (along < 0.15 ? 0xFF303030 : 0xFFF0D9B0) : along > 0.82 ? 0xFFE07A8A : 0xFFF2C21B;
            pixels[y * kIconSide + x] = colour;
        }
}

// A picture made from the type code: a disc of the code's colour on a transparent square, with a
// dark block in the top-left quarter; the lock and the pencil of editing look like themselves.
CGImageRef MakeSystemPicture(OSType type)
{
    std::vector<UInt32> pixels(kIconSide * kIconSide, 0);
    // 'lock' and 'writ' get drawn pictures instead of the generated disc.
    if (type == 'lock' || type == 'writ') {
        if (type == 'lock')
            DrawPadlock(pixels);
        else
            DrawPencil(pixels);
        return standin::graphics::CreateImageFromPixels(kIconSide, kIconSide, pixels.data());
    }
    // Red is the top byte of the code, green the second byte and blue the lowest, the last two
    // mixed with fixed constants; the byte at bits 8 to 15 is not used.
    const UInt32 r = (type >> 24) & 0xFF, g = ((type >> 16) & 0xFF) ^ 0x5A, b = (type & 0xFF) ^ 0xA5;
    for (int y = 0; y < kIconSide; ++y)
        for (int x = 0; x < kIconSide; ++x) {
            const double dx = x + 0.5 - kIconSide / 2.0, dy = y + 0.5 - kIconSide / 2.0;
            // Pixels whose centre lies outside the inscribed circle of radius 16 stay transparent,
            // which leaves the corners clear.
            if (std::sqrt(dx * dx + dy * dy) > kIconSide / 2.0)
                continue;
            // The mark covers columns and rows 6 to 15: the top-left quarter, less a 6-pixel
            // margin on its outer sides.
            const bool mark = x < kIconSide / 2 && y < kIconSide / 2 && x >= 6 && y >= 6;
            pixels[y * kIconSide + x] = mark ? 0xFF101010 : (0xFFu << 24) | (r << 16) | (g << 8) | b;
        }
    return standin::graphics::CreateImageFromPixels(kIconSide, kIconSide, pixels.data());
}

// Takes over the caller's reference to image and enters the icon in g_live, which is what
// IsValidIconRef checks; callers set registered and the g_byType entry themselves.
IconRef NewIcon(OSType creator, OSType type, CGImageRef image)
{
    auto icon = std::make_unique<OpaqueIconRef>();
    icon->creator = creator;
    icon->type = type;
    icon->image = image;
    g_live.insert(icon.get());
    return icon.release(); // counted: freed by the last ReleaseIconRef
}

// Adds an owner without the validity check of AcquireIconRef; it is applied only to icons found in
// g_byType, whose entries are removed before their icon is freed.
IconRef Acquired(IconRef icon)
{
    ++icon->owners;
    return icon;
}

// The largest PNG element of an icon family file, or null.
CGImageRef ReadIcnsPng(const char* path)
{
    // Reading is capped at standin::kMostPictureBytes; a failed read yields null, as a malformed
    // file does.
    const standin::FileRead read = standin::ReadUserFile(path, standin::kMostPictureBytes);
    if (!read.ok())
        return nullptr;
    const std::vector<unsigned char> bytes(read.bytes.begin(), read.bytes.end());
    auto be32 = [&](std::size_t at) {
        return UInt32(bytes[at]) << 24 | UInt32(bytes[at + 1]) << 16 | UInt32(bytes[at + 2]) << 8 | UInt32(bytes[at + 3]);
    };
    // The file starts with the 'icns' tag and its declared total length, both big-endian; elements
    // follow from offset 8, each with an 8-byte type and length header whose length counts the
    // header itself.
    if (bytes.size() < 8 || be32(0) != 'icns')
        return nullptr;
    // A declared length beyond the bytes read is cut to what was read, so no element is parsed
    // past the buffer.
    const std::size_t end = std::min<std::size_t>(be32(4), bytes.size());
    CGImageRef best = nullptr;
    for (std::size_t at = 8; at + 8 <= end;) {
        const std::size_t length = be32(at + 4);
        // A length under 8 would never advance at, and one past end would run over the buffer, so
        // either stops the walk and keeps what was found so far.
        if (length < 8 || length > end - at)
            break;
        const unsigned char* data = bytes.data() + at + 8;
        const std::size_t size = length - 8;
        static const unsigned char kPngSignature[] = { 0x89, 'P', 'N', 'G' };
        // Only elements whose data starts with the PNG signature and is longer than 8 bytes are
        // decoded; other element kinds are skipped.
        if (size > 8 && std::equal(kPngSignature, kPngSignature + 4, data)) {
            CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, data, size, nullptr);
            CGImageRef image = CGImageCreateWithPNGDataProvider(provider, nullptr, false, kCGRenderingIntentDefault);
            CGDataProviderRelease(provider);
            // Only a strictly wider image replaces best, so among equal widths the first stays;
            // after the swap, image holds whichever image lost and is released.
            if (image && (!best || CGImageGetWidth(image) > CGImageGetWidth(best)))
                std::swap(best, image);
            CGImageRelease(image);
        }
        at += length;
    }
    return best;
}

// Where the icon lands inside `rect`: aspect-fitted, placed by the alignment.
CGRect FitRect(CGImageRef image, CGRect rect, IconAlignmentType align)
{
    // Scales by the smaller ratio so the whole image fits. Example: a 32 by 32 image in a 100 by
    // 50 rectangle gets scale 1.5625 and a 50 by 50 fit; kAlignAbsoluteCenter centres it, moving x
    // by 25, and leaves y alone because no vertical slack remains.
    const double w = double(CGImageGetWidth(image)), h = double(CGImageGetHeight(image));
    const double scale = std::min(rect.size.width / w, rect.size.height / h);
    CGRect fit = CGRectMake(rect.origin.x, rect.origin.y, w * scale, h * scale);
    // The horizontal bits are 0x0C and the vertical bits 0x03; any value other than left or right,
    // or top or bottom, centres on that axis, kAlignNone included.
    const int horizontal = align & 0x0C;
    const int vertical = align & 0x03;
    if (horizontal == kAlignRight)
        fit.origin.x += rect.size.width - fit.size.width;
    else if (horizontal != kAlignLeft)
        fit.origin.x += (rect.size.width - fit.size.width) / 2;
    // Bottom adds the slack to y, toward larger y, whichever way the caller's coordinates run.
    if (vertical == kAlignBottom)
        fit.origin.y += rect.size.height - fit.size.height;
    else if (vertical != kAlignTop)
        fit.origin.y += (rect.size.height - fit.size.height) / 2;
    return fit;
}

// Converts a QuickDraw Rect to a CGRect in the same y-down coordinates; nothing is flipped.
CGRect FromQD(const Rect& r) { return CGRectMake(r.left, r.top, r.right - r.left, r.bottom - r.top); }

}

// The volume is ignored. A registered (creator, type) is looked up first, so an icon registered
// from a file overrides the drawn picture; otherwise only kSystemIconsCreator with a non-zero type
// gets a new picture.
OSErr GetIconRef(SInt16, OSType creator, OSType iconType, IconRef* outIcon)
{
    if (!outIcon)
        return paramErr;
    *outIcon = nullptr;
    auto key = std::make_pair(creator, iconType);
    if (auto found = g_byType.find(key); found != g_byType.end()) {
        *outIcon = Acquired(found->second);
        return noErr;
    }
    if (creator != kSystemIconsCreator || iconType == 0)
        return noSuchIconErr;
    // The new icon's only owner is this caller; its registry entry lets later calls share it until
    // that owner and any later ones release it.
    IconRef icon = NewIcon(creator, iconType, MakeSystemPicture(iconType));
    icon->registered = true;
    g_byType[key] = icon;
    *outIcon = icon;
    return noErr;
}

// Membership in g_live decides validity; an icon leaves the set when its last owner releases it.
Boolean IsValidIconRef(IconRef icon) { return icon && g_live.count(icon); }

OSErr AcquireIconRef(IconRef icon)
{
    if (!IsValidIconRef(icon))
        return invalidIconRefErr;
    ++icon->owners;
    return noErr;
}

OSErr ReleaseIconRef(IconRef icon)
{
    if (!IsValidIconRef(icon))
        return invalidIconRefErr;
    // At zero owners the icon leaves g_live, then its registry entry, but only when that entry
    // still names this icon.
    if (--icon->owners == 0) {
        g_live.erase(icon);
        if (icon->registered) {
            auto found = g_byType.find({ icon->creator, icon->type });
            if (found != g_byType.end() && found->second == icon)
                g_byType.erase(found);
        }
        delete icon; // the last owner frees the icon
    }
    return noErr;
}

OSErr GetIconRefOwners(IconRef icon, UInt16* owners)
{
    // A null owners pointer is reported as invalidIconRefErr, the same as an invalid icon.
    if (!IsValidIconRef(icon) || !owners)
        return invalidIconRefErr;
    *owners = icon->owners;
    return noErr;
}

// Transform, label colour and flags are accepted and not used; the rectangle is taken in the
// context's own coordinates.
OSStatus PlotIconRefInContext(CGContextRef context, const CGRect* rect, IconAlignmentType align, IconTransformType,
    const RGBColor*, PlotIconRefFlags, IconRef icon)
{
    if (!context || !rect)
        return paramErr;
    if (!IsValidIconRef(icon))
        return invalidIconRefErr;
    CGContextDrawImage(context, FitRect(icon->image, *rect, align), icon->image);
    return noErr;
}

OSErr PlotIconRef(const Rect* rect, IconAlignmentType align, IconTransformType, IconServicesUsageFlags, IconRef icon)
{
    if (!rect || !standin::graphics::CurrentPort())
        return paramErr;
    if (!IsValidIconRef(icon))
        return invalidIconRefErr;
    // The QuickDraw rectangle is fitted in the port's y-down coordinates and drawn through
    // HIViewDrawCGImage; transform and usage are not used.
    CGRect fit = FitRect(icon->image, FromQD(*rect), align);
    HIViewDrawCGImage(standin::graphics::CurrentPort(), &fit, icon->image);
    return noErr;
}

Boolean PtInIconRef(const Point* testPt, const Rect* iconRect, IconAlignmentType align, IconServicesUsageFlags,
    IconRef icon)
{
    if (!testPt || !iconRect || !IsValidIconRef(icon))
        return false;
    CGRect fit = FitRect(icon->image, FromQD(*iconRect), align);
    if (!CGRectContainsPoint(fit, CGPointMake(testPt->h, testPt->v)))
        return false;
    // Maps the point into image pixels by the fit's scale. Example: for a fit at x 25, 50 wide,
    // over a 32-pixel-wide image, h = 50 gives (50 - 25) * 32 / 50 = 16.
    const auto x = std::size_t((testPt->h - fit.origin.x) * CGImageGetWidth(icon->image) / fit.size.width);
    const auto y = std::size_t((testPt->v - fit.origin.y) * CGImageGetHeight(icon->image) / fit.size.height);
    // Any non-zero value in the pixel's top byte counts as opaque.
    return (standin::graphics::PixelAt(icon->image, x, y) >> 24) != 0;
}

Boolean RectInIconRef(const Rect* testRect, const Rect* iconRect, IconAlignmentType align, IconServicesUsageFlags,
    IconRef icon)
{
    if (!testRect || !iconRect || !IsValidIconRef(icon))
        return false;
    // Edges are compared as half-open, so a run that only touches the test rectangle does not
    // count.
    for (const Rect& run : standin::icons::OpaqueRects(icon, *iconRect, align)) {
        if (run.left < testRect->right && testRect->left < run.right && run.top < testRect->bottom
            && testRect->top < run.bottom)
            return true;
    }
    return false;
}

OSErr GetIconRefFromFileAtPath(const char* posixPath, IconRef* outIcon)
{
    if (!posixPath || !outIcon)
        return paramErr;
    *outIcon = nullptr;
    std::error_code error;
    // status follows symbolic links and reports through error instead of throwing; an error or a
    // missing target gives fnfErr.
    auto status = std::filesystem::status(posixPath, error);
    if (error || !std::filesystem::exists(status))
        return fnfErr;
    // Only the kind of item picks the icon, so every folder shares one registered icon and every
    // other item another.
    return GetIconRef(kOnSystemDisk, kSystemIconsCreator,
        std::filesystem::is_directory(status) ? kGenericFolderIcon : kGenericDocumentIcon, outIcon);
}

OSErr GetIconRefFromIconFamilyFileAtPath(const char* posixPath, IconRef* outIcon)
{
    if (!posixPath || !outIcon)
        return paramErr;
    *outIcon = nullptr;
    CGImageRef image = ReadIcnsPng(posixPath);
    if (!image)
        return noSuchIconErr;
    *outIcon = NewIcon(0, 0, image);
    return noErr;
}

OSErr RegisterIconRefFromIconFileAtPath(OSType creator, OSType iconType, const char* posixPath, IconRef* outIcon)
{
    if (!posixPath || !outIcon)
        return paramErr;
    *outIcon = nullptr;
    CGImageRef image = ReadIcnsPng(posixPath);
    if (!image)
        return noSuchIconErr;
    // Unregistering first marks any previous icon under the key as unregistered, so its last
    // release later leaves the new entry alone; a failed read returns before this point and keeps
    // the old registration.
    UnregisterIconRef(creator, iconType);
    IconRef icon = NewIcon(creator, iconType, image);
    icon->registered = true;
    // The entry adds no owner: once the caller's references are all released, the registration
    // ends with the icon.
    g_byType[{ creator, iconType }] = icon;
    *outIcon = icon;
    return noErr;
}

OSErr UnregisterIconRef(OSType creator, OSType iconType)
{
    auto found = g_byType.find({ creator, iconType });
    if (found == g_byType.end())
        return noSuchIconErr;
    // Clears registered so that the icon, which may still be held, leaves the map untouched on its
    // final release; its owners are unchanged.
    found->second->registered = false;
    g_byType.erase(found);
    return noErr;
}

namespace standin::icons {

// Null for an invalid icon; the image stays owned by the icon.
CGImageRef ImageOf(IconRef icon) { return IsValidIconRef(icon) ? icon->image : nullptr; }

std::vector<Rect> OpaqueRects(IconRef icon, const Rect& iconRect, IconAlignmentType align)
{
    std::vector<Rect> runs;
    if (!IsValidIconRef(icon))
        return runs;
    // Uses FitRect, as PlotIconRef does, so the runs match what is drawn in the same rectangle.
    const CGRect fit = FitRect(icon->image, FromQD(iconRect), align);
    if (fit.size.width <= 0 || fit.size.height <= 0)
        return runs;
    const std::size_t imageWidth = CGImageGetWidth(icon->image), imageHeight = CGImageGetHeight(icon->image);
    // The fit's edges are widened to whole pixels; the opaque test below rejects pixels whose
    // centres fall outside the image.
    const int left = int(std::floor(fit.origin.x)), right = int(std::ceil(fit.origin.x + fit.size.width));
    const int top = int(std::floor(fit.origin.y)), bottom = int(std::ceil(fit.origin.y + fit.size.height));
    // Each pixel of the plotted icon takes the image pixel under its centre.
    auto opaque = [&](int x, int y) {
        // Example: with the fit above, device x = 49 samples u = (49.5 - 25) * 32 / 50 = 15.68,
        // image column 15.
        const double u = (x + 0.5 - fit.origin.x) * double(imageWidth) / fit.size.width;
        const double v = (y + 0.5 - fit.origin.y) * double(imageHeight) / fit.size.height;
        if (u < 0 || v < 0 || u >= double(imageWidth) || v >= double(imageHeight))
            return false;
        return (standin::graphics::PixelAt(icon->image, std::size_t(u), std::size_t(v)) >> 24) != 0;
    };
    // Each row splits into maximal runs of opaque pixels, each one pixel high; the inner loops
    // always advance x, so a row ends once x reaches right.
    for (int y = top; y < bottom; ++y) {
        int x = left;
        while (x < right) {
            while (x < right && !opaque(x, y))
                ++x;
            const int start = x;
            while (x < right && opaque(x, y))
                ++x;
            if (x > start)
                runs.push_back(Rect { SInt16(y), SInt16(start), SInt16(y + 1), SInt16(x) });
        }
    }
    return runs;
}
std::size_t LiveIconCount() { return g_live.size(); }

}

namespace {

bool PathOf(const FSRef* ref, char (&path)[4096])
{
    // Fails for a null ref or when FSRefMakePath does not return noErr.
    return ref && FSRefMakePath(ref, reinterpret_cast<UInt8*>(path), sizeof path) == noErr;
}

}

OSErr GetIconRefFromFileInfo(const FSRef* ref, UniCharCount, const UniChar*, UInt32, const void*, IconServicesUsageFlags,
    IconRef* outIcon, SInt16* outLabel)
{
    // Name, catalog info and usage are ignored; the label is zeroed before the path is resolved,
    // so it reads 0 on every return; an unresolvable ref gives paramErr.
    char path[4096] = {};
    if (outLabel)
        *outLabel = 0;
    if (!PathOf(ref, path))
        return paramErr;
    return GetIconRefFromFileAtPath(path, outIcon);
}

OSErr RegisterIconRefFromFSRef(OSType creator, OSType iconType, const FSRef* iconFile, IconRef* outIcon)
{
    char path[4096] = {};
    if (!PathOf(iconFile, path))
        return paramErr;
    return RegisterIconRefFromIconFileAtPath(creator, iconType, path, outIcon);
}

namespace {

// The path of the item an FSSpec names; an error when it cannot be reached.
OSErr PathOfSpec(const FSSpec* spec, char (&path)[4096])
{
    FSRef ref {};
    if (!spec)
        return paramErr;
    // An FSpMakeFSRef error is returned as it stands; a ref that then yields no path becomes
    // fnfErr.
    if (const OSErr status = FSpMakeFSRef(spec, &ref); status != noErr)
        return status;
    return PathOf(&ref, path) ? OSErr(noErr) : OSErr(fnfErr);
}

}

OSErr GetIconRefFromFile(const FSSpec* file, IconRef* outIcon, SInt16* outLabel)
{
    char path[4096] = {};
    if (outLabel)
        *outLabel = 0;
    // Errors from resolving the spec reach the caller unchanged instead of being turned into
    // paramErr.
    if (const OSErr status = PathOfSpec(file, path); status != noErr)
        return status;
    return GetIconRefFromFileAtPath(path, outIcon);
}

OSErr RegisterIconRefFromIconFile(OSType creator, OSType iconType, const FSSpec* iconFile, IconRef* outIcon)
{
    char path[4096] = {};
    if (const OSErr status = PathOfSpec(iconFile, path); status != noErr)
        return status;
    return RegisterIconRefFromIconFileAtPath(creator, iconType, path, outIcon);
}
