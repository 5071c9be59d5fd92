/*
 * Tests icon services. System icons looked up by creator and type are shared and reference
 * counted, icons plot upright and are hit only on opaque pixels, icon family files yield their
 * largest PNG element, and files and folders get icons by kind. The picture behind an IconRef
 * comes from ImageOf and is compared pixel by pixel through PixelAt, whose top byte is alpha.
 * Files are placed in a TempEnvironment, and icns data is built byte by byte with AppendBE32.
 */
#include "standin/icon_files.h"
#include "standin/graphics.h"
#include "standin/icons.h"

#include "testsupport/temp_environment.h"

#include <gtest/gtest.h>

#include <cstring>

#include <fstream>
#include <vector>

namespace {

TEST(Icons, SystemIconsAreSharedAndCounted)
{
    IconRef first = nullptr, second = nullptr;
    // Asking twice for the same creator and type gives the same IconRef with 2 owners; each
    // ReleaseIconRef drops one owner, after the last one the ref is invalid, and a further release
    // fails with invalidIconRefErr.
    ASSERT_EQ(GetIconRef(kOnSystemDisk, kSystemIconsCreator, 'ilht', &first), noErr);
    ASSERT_EQ(GetIconRef(kOnSystemDisk, kSystemIconsCreator, 'ilht', &second), noErr);
    EXPECT_EQ(first, second);
    UInt16 owners = 0;
    GetIconRefOwners(first, &owners);
    EXPECT_EQ(owners, 2);
    EXPECT_EQ(ReleaseIconRef(first), noErr);
    EXPECT_TRUE(IsValidIconRef(second));
    EXPECT_EQ(ReleaseIconRef(second), noErr);
    EXPECT_FALSE(IsValidIconRef(second));
    EXPECT_EQ(ReleaseIconRef(second), invalidIconRefErr);
    EXPECT_EQ(standin::icons::LiveIconCount(), 0u);

    IconRef none = nullptr;
    // An unknown creator gives noSuchIconErr.
    EXPECT_EQ(GetIconRef(kOnSystemDisk, 'zzzz', 'ques', &none), noSuchIconErr);
}

// The lock of a built-in menu and the pencil of the edit button must not be told apart by shape
// alone: their pictures differ over most of their opaque pixels, and neither is the plain disc.
TEST(Icons, TheLockAndThePencilLookUnlikeEachOther)
{
    IconRef lock = nullptr, pencil = nullptr;
    ASSERT_EQ(GetIconRef(kOnSystemDisk, 'macs', 'lock', &lock), noErr);
    ASSERT_EQ(GetIconRef(kOnSystemDisk, 'macs', 'writ', &pencil), noErr);
    CGImageRef a = standin::icons::ImageOf(lock), b = standin::icons::ImageOf(pencil);
    ASSERT_TRUE(a && b);
    int differing = 0, opaque = 0;
    for (std::size_t y = 0; y < CGImageGetHeight(a); ++y)
        for (std::size_t x = 0; x < CGImageGetWidth(a); ++x) {
            const UInt32 p = standin::graphics::PixelAt(a, x, y), q = standin::graphics::PixelAt(b, x, y);
            // Pixels transparent in both icons are skipped, so only the union of opaque areas
            // counts; more than 90 percent of those must differ, e.g. with 200 counted pixels
            // differing must exceed 200 * 9 / 10 = 180.
            if ((p >> 24) == 0 && (q >> 24) == 0)
                continue;
            ++opaque;
            differing += p != q;
        }
    EXPECT_GT(differing, opaque * 9 / 10);
    // The centre of a disc is opaque; the lock's shackle leaves its top centre clear.
    EXPECT_EQ(standin::graphics::PixelAt(a, 16, 12) >> 24, 0u);
    ReleaseIconRef(lock);
    ReleaseIconRef(pencil);
}

TEST(Icons, PlottedRightSideUpAndHitByOpaquePixels)
{
    IconRef icon = nullptr;
    ASSERT_EQ(GetIconRef(kOnSystemDisk, kSystemIconsCreator, 'ques', &icon), noErr);

    // Plot into a 64 x 32 y-up context: the icon is centred (x 16..48) and its dark mark stays
    // in the top-left quarter.
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef context = CGBitmapContextCreate(nullptr, 64, 32, 8, 0, space, kCGImageAlphaPremultipliedFirst);
    CGRect rect = CGRectMake(0, 0, 64, 32);
    // The icon is plotted from an absolute-centre alignment with no transform; PixelAt rows count
    // from the top, so (26, 10) lies in the icon's upper left and (38, 22) in its lower right,
    // where the mark's colour must not appear.
    ASSERT_EQ(PlotIconRefInContext(context, &rect, kAlignAbsoluteCenter, kTransformNone, nullptr, 0, icon), noErr);
    CGImageRef plotted = CGBitmapContextCreateImage(context);
    EXPECT_EQ(standin::graphics::PixelAt(plotted, 8, 16), 0u) << "left of the centred icon";
    EXPECT_EQ(standin::graphics::PixelAt(plotted, 16 + 10, 10), 0xFF101010u) << "mark at the top-left";
    EXPECT_NE(standin::graphics::PixelAt(plotted, 16 + 22, 22), 0xFF101010u);
    CGImageRelease(plotted);
    CGContextRelease(context);
    CGColorSpaceRelease(space);

    const Rect iconRect { 0, 0, 32, 32 };
    const struct {
        Point point;
        bool hit;
    } cases[] = { { { 16, 16 }, true }, { { 0, 0 }, false }, { { 31, 31 }, false }, { { 40, 16 }, false } };
    for (auto c : cases)
        EXPECT_EQ(bool(PtInIconRef(&c.point, &iconRect, kAlignAbsoluteCenter, 0, icon)), c.hit)
            << c.point.h << "," << c.point.v;
    ReleaseIconRef(icon);
}

// Appends value as four bytes, most significant first, the byte order used by icns headers and
// element headers.
void AppendBE32(std::vector<unsigned char>& out, UInt32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(UInt8(value >> shift));
}

TEST(Icons, IconFamilyFileGivesItsLargestPngElement)
{
    trelvo::test::TempEnvironment env;
    const auto pngPath = (env.root() / "element.png").string();
    std::vector<UInt32> pixels(48 * 48, 0xFF00FF00);
    CGImageRef picture = standin::graphics::CreateImageFromPixels(48, 48, pixels.data());
    ASSERT_TRUE(standin::graphics::WritePNGFile(picture, pngPath.c_str()));
    CGImageRelease(picture);
    std::ifstream pngIn(pngPath, std::ios::binary);
    std::vector<unsigned char> png((std::istreambuf_iterator<char>(pngIn)), std::istreambuf_iterator<char>());

    std::vector<unsigned char> icns;
    AppendBE32(icns, 'icns');
    // The total length counts the 8-byte file header, the 12-byte is32 element (8-byte header plus
    // 4 data bytes), and the 8-byte ic08 header plus the PNG bytes.
    AppendBE32(icns, UInt32(8 + 8 + 4 + 8 + png.size()));
    AppendBE32(icns, 'is32'); // a non-PNG element is skipped
    // An element's length includes its own 8-byte header, so 12 leaves 4 data bytes, which the
    // zero word written next fills.
    AppendBE32(icns, 12);
    AppendBE32(icns, 0);
    AppendBE32(icns, 'ic08');
    AppendBE32(icns, UInt32(8 + png.size()));
    icns.insert(icns.end(), png.begin(), png.end());
    const auto icnsPath = (env.root() / "Plus.icns").string();
    std::ofstream(icnsPath, std::ios::binary).write(reinterpret_cast<const char*>(icns.data()), icns.size());

    IconRef icon = nullptr;
    ASSERT_EQ(RegisterIconRefFromIconFileAtPath('FILE', 0, icnsPath.c_str(), &icon), noErr);
    // Width 48 comes from the PNG inside the ic08 element, so the is32 element was passed over.
    EXPECT_EQ(CGImageGetWidth(standin::icons::ImageOf(icon)), 48u);
    ReleaseIconRef(icon);

    // A plain PNG file is not an icon family, so registration fails with noSuchIconErr and sets
    // icon to null.
    EXPECT_EQ(RegisterIconRefFromIconFileAtPath('FILE', 0, pngPath.c_str(), &icon), noSuchIconErr);
    EXPECT_EQ(icon, nullptr);

    // The same file named by an FSSpec.
    FSRef ref {};
    FSSpec spec {};
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(icnsPath.c_str()), &ref, nullptr), noErr);
    ASSERT_EQ(FSGetCatalogInfo(&ref, 0, nullptr, nullptr, &spec, nullptr), noErr);
    ASSERT_EQ(RegisterIconRefFromIconFile('macs', 0, &spec, &icon), noErr);
    EXPECT_EQ(CGImageGetWidth(standin::icons::ImageOf(icon)), 48u);
    ReleaseIconRef(icon);
}

TEST(Icons, FileIconsByKindAndMissingItems)
{
    trelvo::test::TempEnvironment env;
    IconRef icon = nullptr;
    // A folder gets the shared generic folder icon, so both lookups return the same IconRef, and
    // each lookup must be released.
    ASSERT_EQ(GetIconRefFromFileAtPath(env.root().c_str(), &icon), noErr);
    IconRef folder = nullptr;
    GetIconRef(kOnSystemDisk, kSystemIconsCreator, kGenericFolderIcon, &folder);
    EXPECT_EQ(icon, folder);
    ReleaseIconRef(icon);
    ReleaseIconRef(folder);
    EXPECT_EQ(GetIconRefFromFileAtPath((env.root() / "absent").c_str(), &icon), fnfErr);

    // By FSSpec: the folder's icon and its label; a spec whose item is missing.
    FSRef ref {};
    FSSpec spec {};
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(env.root().c_str()), &ref, nullptr), noErr);
    ASSERT_EQ(FSGetCatalogInfo(&ref, 0, nullptr, nullptr, &spec, nullptr), noErr);
    SInt16 label = -1;
    ASSERT_EQ(GetIconRefFromFile(&spec, &icon, &label), noErr);
    GetIconRef(kOnSystemDisk, kSystemIconsCreator, kGenericFolderIcon, &folder);
    EXPECT_EQ(icon, folder);
    EXPECT_EQ(label, 0);
    ReleaseIconRef(icon);
    ReleaseIconRef(folder);
    FSSpec absent = spec;
    // name is a Pascal string: byte 0 holds the length 6 and the characters follow, so it names a
    // missing item in the same parent folder.
    absent.name[0] = 6;
    std::memcpy(absent.name + 1, "absent", 6);
    EXPECT_EQ(GetIconRefFromFile(&absent, &icon, nullptr), fnfErr);
    EXPECT_EQ(RegisterIconRefFromIconFile('macs', 0, &absent, &icon), fnfErr);
}

}
