/*
 * Loads PNG pictures from folders and bundles under a per-side size limit and a shared budget of
 * decoded bytes. It keeps them for the life of the process in a dictionary keyed by POSIX path,
 * and it also fetches icons for files and URLs. LoadImageFile looks in that cache first, charging
 * the budget even on a hit; otherwise it decodes through DecodeURL and DecodePath, which check the
 * header's size and charge the budget before decoding. ChargePictureFile charges the same path key
 * from the header alone, so a later load of that path is not charged twice.
 */
#include "IconUtils.h"

#include "QvxMacUtils.h"

#include <standin/core/read_file.h>
#include <standin/opentop/tracer.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

namespace {

// PNG path -> decoded image, for the life of the process.
class ImageCache {
public:
    // The Core Foundation type callbacks make the dictionary retain its keys and values, so cached
    // images outlive the loaders' own references.
    ImageCache()
        : mImages(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks))
    {
    }
    ~ImageCache() { CFRelease(mImages); }
    CFMutableDictionaryRef Get() const { return mImages; }

private:
    CFMutableDictionaryRef mImages;
};

ImageCache& Cache()
{
    // Created on the first call and kept until the process ends.
    static ImageCache cache;
    return cache;
}

// A PNG's size from its header (signature, then the IHDR chunk's width and height), or false.
bool PNGSize(const std::string& bytes, UInt32& width, UInt32& height)
{
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    // 24 bytes cover the 8-byte signature, the chunk length, the IHDR type at offset 12, and the
    // width and height at offsets 16 and 20.
    if (bytes.size() < 24 || bytes.compare(0, 8, kSignature, 8) != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return false;
    // Big-endian: bytes 00 00 01 00 read as 256.
    auto number = [&](std::size_t at) {
        return UInt32(UInt8(bytes[at])) << 24 | UInt32(UInt8(bytes[at + 1])) << 16 | UInt32(UInt8(bytes[at + 2])) << 8
            | UInt32(UInt8(bytes[at + 3]));
    };
    width = number(16);
    height = number(20);
    return true;
}

// The first bytes of the picture file at `path`, enough for its size; empty when it is no regular
// file or over the pictures' size limit (the load refuses it then).
std::string PNGHeader(const std::string& path)
{
    const standin::UserFile file(path, O_RDONLY);
    struct stat info {};
    // An empty result makes PNGSize fail, and ChargePictureFile then leaves the file to be refused
    // when it is loaded.
    if (!file.ok() || ::fstat(file.fd(), &info) != 0 || std::size_t(info.st_size) > standin::kMostPictureBytes)
        return {};
    std::string header(24, '\0');
    std::size_t got = 0;
    while (got < header.size()) {
        // Interrupted reads are retried; an end of file or an error stops with a short header,
        // which PNGSize then rejects.
        const ssize_t count = ::pread(file.fd(), header.data() + got, header.size() - got, off_t(got));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        got += std::size_t(count);
    }
    header.resize(got);
    return header;
}

std::string OverBudget(const PictureBudget& budget)
{
    return "the skin's pictures together take more than " + std::to_string(budget.Most()) + " bytes decoded";
}

// The picture at the path, decoded; null when it is missing, no PNG, or refused before decoding
// (then `refusal` says why and, unless the budget refused it, the trace names the file). The budget
// charges it as `budgetKey`, the name it is cached by.
CGImageRef DecodePath(const std::string& path, std::string* refusal, PictureBudget* budget = nullptr,
    const std::string& budgetKey = {})
{
    standin::FileRead read = standin::ReadUserFile(path, standin::kMostPictureBytes);
    std::string reason = read.reason;
    UInt32 width = 0;
    UInt32 height = 0;
    // A file that reads but has no PNG header still goes on to the decoder.
    const bool sized = read.ok() && PNGSize(read.bytes, width, height);
    if (sized && (width > kMostPictureSide || height > kMostPictureSide)) {
        reason = "it is " + std::to_string(width) + " x " + std::to_string(height) + " pixels, more than "
            + std::to_string(kMostPictureSide) + " a side";
    } else if (sized && budget && !budget->Charge(budgetKey, width, height)) {
        if (refusal)
            *refusal = OverBudget(*budget);
        return nullptr;
    } else if (read.ok()) {
        reason.clear();
    }
    // A missing file is silent: no trace and no refusal, just null. Any other failed read keeps
    // the read's reason, is traced and passes that reason back through `refusal`.
    if (!reason.empty() && read.status != standin::FileRead::Status::kMissing) {
        ot::Tracer::Trace(16, 20, "Picture " + path + " refused: " + reason);
        if (refusal)
            *refusal = reason;
        return nullptr;
    }
    if (!read.ok())
        return nullptr;
    // The bytes are copied into data for the provider; the data and provider references are
    // dropped here, and only the image's reference goes to the caller.
    CFDataRef data = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(read.bytes.data()), CFIndex(read.bytes.size()));
    CGDataProviderRef provider = CGDataProviderCreateWithCFData(data);
    CFRelease(data);
    if (!provider)
        return nullptr;
    CGImageRef image = CGImageCreateWithPNGDataProvider(provider, nullptr, false, kCGRenderingIntentDefault);
    CGDataProviderRelease(provider);
    return image;
}

CGImageRef DecodeURL(CFURLRef url, std::string* refusal = nullptr, PictureBudget* budget = nullptr,
    const std::string& budgetKey = {})
{
    // A URL with no file-system path, or one longer than the buffer, yields null.
    char path[4096] = {};
    if (!CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), sizeof path))
        return nullptr;
    return DecodePath(path, refusal, budget, budgetKey);
}

Rect ToQD(CGRect r)
{
    return Rect { SInt16(r.origin.y), SInt16(r.origin.x), SInt16(r.origin.y + r.size.height),
        SInt16(r.origin.x + r.size.width) };
}

bool Equals(CFStringRef a, const char* b)
{
    CFStringRef other = CFStringCreateWithCString(nullptr, b, kCFStringEncodingUTF8);
    // A null `a` is never equal.
    const bool same = a && CFStringCompare(a, other, 0) == kCFCompareEqualTo;
    CFRelease(other);
    return same;
}

void Resize(ControlRef view, CGImageRef image)
{
    HIRect frame {};
    HIViewGetFrame(view, &frame);
    const CGFloat height = CGFloat(CGImageGetHeight(image));
    // The vertical centre and the left edge are kept: a frame 20 high given an image 32 high moves
    // up by 6.
    frame.origin.y -= (height - frame.size.height) / 2;
    frame.size = CGSizeMake(CGImageGetWidth(image), height);
    HIViewSetFrame(view, &frame);
}

void PutImage(ControlRef view, CGImageRef image, bool resize)
{
    if (!image)
        return;
    if (resize)
        Resize(view, image);
    HIImageViewSetImage(view, image);
    // The reference passed in is released here, so callers hand over one they own; a null image
    // leaves the view as it was.
    CGImageRelease(image);
}

}

template<Orientation O>
CGRect IconWrapper<O>::SquareAndCenter(CGRect rect)
{
    // Example: a 100 by 60 rect at the origin gives a 60 square at x 20, y 0.
    const CGFloat side = std::min(rect.size.width, rect.size.height);
    return CGRectMake(rect.origin.x + (rect.size.width - side) / 2, rect.origin.y + (rect.size.height - side) / 2, side, side);
}

template<Orientation O>
void IconWrapper<O>::Draw(CGContextRef context, CGRect rect) const
{
    const CGRect square = SquareAndCenter(rect);
    // Without a context the icon is plotted through QuickDraw into the current port; because the
    // area is square, its width also serves as the height.
    if (!context) {
        const Rect qd { SInt16(square.origin.y), SInt16(square.origin.x), SInt16(square.origin.y + square.size.width),
            SInt16(square.origin.x + square.size.width) };
        PlotIconRef(&qd, kAlignAbsoluteCenter, kTransformNone, kIconServicesNormalUsageFlag, _reference);
        return;
    }
    PlotIconRefInContextWithNormalOrientation(context, square, kAlignAbsoluteCenter, kTransformNone, nullptr,
        kPlotIconRefNormalFlags, _reference);
}

template<Orientation O>
bool IconWrapper<O>::HitTest(CGPoint point, CGRect rect) const
{
    const Point qdPoint { SInt16(point.y), SInt16(point.x) };
    const Rect square = ToQD(SquareAndCenter(rect));
    return PtInIconRef(&qdPoint, &square, kAlignAbsoluteCenter, kIconServicesNormalUsageFlag, _reference);
}

template<Orientation O>
void CGImageWrapper<O>::Draw(CGContextRef context, CGRect rect) const
{
    HIViewDrawCGImage(context, &rect, AsConstRef());
}

template<Orientation O>
bool CGImageWrapper<O>::HitTest(CGPoint point, CGRect rect) const
{
    const CGRect area = CGRectMake(rect.origin.x, rect.origin.y, rect.size.width + CGImageGetWidth(AsConstRef()),
        rect.size.height + CGImageGetHeight(AsConstRef()));
    return CGRectContainsPoint(area, point);
}

// The member bodies live in this file, so only these instantiations can be linked from other
// files.
template class IconWrapper<kNormalOrientation>;
template class CGImageWrapper<kNormalOrientation>;

CGImageRef LoadPNGImage(CFStringRef name, CFBundleRef bundle)
{
    // No refusal text and no budget apply here; the caller owns the image returned.
    if (!name || !bundle)
        return nullptr;
    CFURLRef url = CFBundleCopyResourceURL(bundle, name, CFSTR("png"), nullptr);
    if (!url)
        return nullptr;
    CGImageRef image = DecodeURL(url);
    CFRelease(url);
    return image;
}

bool PictureBudget::Charge(const std::string& path, UInt32 width, UInt32 height)
{
    // A path already charged is free, so loading and pre-charging the same picture count it once.
    if (mCharged.count(path))
        return true;
    // Four bytes a pixel, computed in 64 bits: 100 by 50 charges 20000. A refused charge records
    // nothing.
    const std::uint64_t bytes = std::uint64_t(width) * height * 4; // ARGB, however the PNG holds it
    if (bytes > mLeft)
        return false;
    mLeft -= std::size_t(bytes);
    mCharged.insert(path);
    return true;
}

CGImage* LoadImageFile(const PPx::FSObject& folder, const PPx::CFString& name, std::string* refusal,
    PictureBudget* budget)
{
    CFMutableDictionaryRef cache = Cache().Get();
    // The name must be valid and non-empty; it is appended to the folder's POSIX path to form both
    // the cache key and the budget key.
    if (!name.IsValid() || name.IsEmpty())
        return nullptr;
    const std::string path = folder.GetPOSIXPath() + "/" + name.GetUTF8();
    PPx::CFString key(path);
    CGImageRef image = nullptr;
    if (auto cached = static_cast<CGImageRef>(const_cast<void*>(CFDictionaryGetValue(cache, key.Get())))) {
        // A cached picture is still charged against the given budget and is refused when it no
        // longer fits.
        if (budget && !budget->Charge(path, UInt32(CGImageGetWidth(cached)), UInt32(CGImageGetHeight(cached)))) {
            if (refusal)
                *refusal = OverBudget(*budget);
            return nullptr;
        }
        // The cache keeps its own reference; this retained one goes to the new holder.
        image = CGImageRetain(cached);
    } else if (folder.Exists()) {
        CFURLRef url = CFURLCreateCopyAppendingPathComponent(nullptr, folder.GetURL().UseRef(), name.Get(), false);
        image = url ? DecodeURL(url, refusal, budget, path) : nullptr;
        if (url)
            CFRelease(url);
        if (image)
            CFDictionarySetValue(cache, key.Get(), image);
    }
    // The caller owns the returned holder; null means the picture is missing, refused or
    // undecodable.
    return image ? new CGImage(image) : nullptr;
}

bool ChargePictureFile(const PPx::FSObject& folder, const PPx::CFString& name, PictureBudget& budget,
    std::string* refusal)
{
    // No name means nothing to charge, so it counts as fitting.
    if (!name.IsValid() || name.IsEmpty())
        return true;
    const std::string path = folder.GetPOSIXPath() + "/" + name.GetUTF8();
    UInt32 width = 0;
    UInt32 height = 0;
    PPx::CFString key(path);
    if (auto cached = static_cast<CGImageRef>(const_cast<void*>(CFDictionaryGetValue(Cache().Get(), key.Get())))) {
        width = UInt32(CGImageGetWidth(cached));
        height = UInt32(CGImageGetHeight(cached));
    } else {
        // The header alone: the picture is read whole only when it is loaded.
        const std::string header = PNGHeader(path);
        // A file whose header can't be read, isn't PNG or is oversized passes here; the load later
        // refuses it with its own reason.
        if (!PNGSize(header, width, height) || width > kMostPictureSide || height > kMostPictureSide)
            return true;
    }
    if (budget.Charge(path, width, height))
        return true;
    // Only a budget overrun returns false.
    if (refusal)
        *refusal = OverBudget(budget);
    return false;
}

ImageToken* GetFileIcon(const PPx::CFString& posixPath)
{
    PPx::FSObject item(posixPath.GetUTF8());
    if (!item.Exists())
        return nullptr;
    FSRef ref = item.UseRef();
    IconRef icon = nullptr;
    // Fails unless Icon Services returns a valid icon; the returned token owns that icon.
    if (GetIconRefFromFileInfo(&ref, 0, nullptr, 0, nullptr, kIconServicesNormalUsageFlag, &icon, nullptr) != noErr
        || !IsValidIconRef(icon))
        return nullptr;
    return new IconToken(icon);
}

ImageToken* GetURLIcon(const PPx::CFURL& url)
{
    CFURLRef ref = url.UseRef();
    // retain_No takes over the copied scheme's reference.
    PPx::CFString scheme(CFURLCopyScheme(ref), PPx::retain_No);
    IconRef icon = nullptr;
    OSType systemType = 0;
    if (Equals(scheme.Get(), "file")) {
        try {
            PPx::FSObject item(url.GetPOSIXPath().GetUTF8());
            if (item.Exists()) {
                PPx::CFString extension(CFURLCopyPathExtension(ref), PPx::retain_No);
                FSRef itemRef = item.UseRef();
                // An .icns file is used as the icon itself; other files get the icon the system
                // shows for them.
                if (Equals(extension.Get(), "icns"))
                    RegisterIconRefFromFSRef('FILE', 0, &itemRef, &icon);
                else
                    GetIconRefFromFileInfo(&itemRef, 0, nullptr, 0, nullptr, kIconServicesNormalUsageFlag, &icon, nullptr);
            }
        } catch (...) {
            // If the path or file lookup throws, a question-mark icon is used instead.
            systemType = kQuestionMarkIcon;
        }
    } else if (Equals(scheme.Get(), "ftp")) {
        systemType = kInternetLocationFTPIcon;
    } else if (Equals(scheme.Get(), "http")) {
        systemType = kInternetLocationHTTPIcon;
    } else if (Equals(scheme.Get(), "mail")) {
        systemType = kInternetLocationMailIcon;
    } else if (Equals(scheme.Get(), "news")) {
        systemType = kInternetLocationNewsIcon;
    } else {
        systemType = kInternetLocationGenericIcon;
    }
    // Other schemes fall back to a system icon. A file URL whose file is missing sets no system
    // type, so it gives null.
    if (!IsValidIconRef(icon) && systemType)
        GetIconRef(kOnSystemDisk, kSystemIconsCreator, systemType, &icon);
    return IsValidIconRef(icon) ? new IconToken(icon) : nullptr;
}

// Decoded without a budget; a null URL or a failed decode leaves the view unchanged.
void SetImageViewImage(ControlRef view, CFURLRef url, bool resize) { PutImage(view, url ? DecodeURL(url) : nullptr, resize); }

void SetImageViewImage(ControlRef view, CFStringRef name, bool resize)
{
    // The name is looked up as a .png resource in the program's bundle; when it isn't found, the
    // view is left alone.
    CFURLRef url = CFBundleCopyResourceURL(qvx::GetBundle().Get(), name, CFSTR("png"), nullptr);
    if (!url)
        return;
    SetImageViewImage(view, url, resize);
    CFRelease(url);
}

OSStatus PlotIconRefInContextWithNormalOrientation(CGContextRef context, CGRect rect, IconAlignmentType align,
    IconTransformType transform, const RGBColor* labelColor, PlotIconRefFlags flags, IconRef icon)
{
    const std::size_t width = std::size_t(rect.size.width);
    const std::size_t height = std::size_t(rect.size.height);
    // An offscreen premultiplied ARGB bitmap the size of the rect, with fractions cut off; when
    // the bitmap can't be made, nothing is drawn and paramErr is returned.
    std::vector<unsigned char> pixels(width * height * 4);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef bitmap = CGBitmapContextCreate(pixels.data(), width, height, 8, width * 4, space,
        kCGImageAlphaPremultipliedFirst);
    OSStatus status = paramErr;
    if (bitmap) {
        // Shifting by the rect's origin makes the rect land on the bitmap. The icon is plotted
        // there, and the picture is then drawn into the caller's context at the same rect.
        CGContextTranslateCTM(bitmap, -rect.origin.x, -rect.origin.y);
        CGContextClearRect(bitmap, rect);
        status = PlotIconRefInContext(bitmap, &rect, align, transform, labelColor, flags, icon);
        CGImageRef image = CGBitmapContextCreateImage(bitmap);
        HIViewDrawCGImage(context, &rect, image);
        CGImageRelease(image);
        CGContextRelease(bitmap);
    }
    CGColorSpaceRelease(space);
    return status;
}
