/*
 * Tests the icon and image helpers. It covers the square fitting and hit testing of image tokens,
 * drawing URL icons into a flipped bitmap context, and choosing system or per-item icons for URL
 * schemes and file URLs. It also covers the per-path cache behind LoadImageFile and how
 * SetImageViewImage resizes an image view. The helpers at the top write solid-colour PNG files,
 * build file URLs from paths and fetch system icons for identity checks. Tests that touch the
 * filesystem work under a TempEnvironment root.
 */
#include "IconUtils.h"
#include "QvxMacUtils.h"

#include "testsupport/temp_environment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

namespace fs = std::filesystem;

// Writes a width by height PNG whose pixels all hold colour. ASSERT_TRUE inside a void helper
// returns only from this helper on failure, so the calling test carries on.
void WritePng(const fs::path& path, std::size_t width, std::size_t height, UInt32 colour = 0xFFFF0000)
{
    std::vector<UInt32> pixels(width * height, colour);
    CGImageRef image = standin::graphics::CreateImageFromPixels(width, height, pixels.data());
    ASSERT_TRUE(standin::graphics::WritePNGFile(image, path.c_str()));
    CGImageRelease(image);
}

PPx::CFURL FileURL(const fs::path& path) { return PPx::CFURL(PPx::CFString(path.string()).Get(), false); }

// Returns the system icon only so that its pointer can be compared with a token's IconRef. After
// the release below, the pointer is fit for equality checks and nothing else.
IconRef SystemIcon(OSType type)
{
    IconRef icon = nullptr;
    GetIconRef(kOnSystemDisk, kSystemIconsCreator, type, &icon);
    ReleaseIconRef(icon); // still held by the token under test
    return icon;
}

TEST(ImageTokens, SquareAndCenterAndImageHitTest)
{
    // Each case pairs a rect with the largest square centred in it. A 40×20 rect gives a side of
    // 20 shifted right by (40-20)/2 = 10. A 10×30 rect gives a side of 10 shifted up by (30-10)/2
    // = 10, to y 15.
    const struct {
        CGRect rect;
        CGRect square;
    } squares[] = { { CGRectMake(0, 0, 40, 20), CGRectMake(10, 0, 20, 20) }, { CGRectMake(5, 5, 10, 30), CGRectMake(5, 15, 10, 10) } };
    for (auto c : squares)
        EXPECT_TRUE(CGRectEqualToRect(IconWrapper<kNormalOrientation>::SquareAndCenter(c.rect), c.square));

    // One hundred opaque pixels make the 10×10 image the token wraps.
    std::vector<UInt32> pixels(100, 0xFF000000);
    CGImage token(standin::graphics::CreateImageFromPixels(10, 10, pixels.data()));
    EXPECT_TRUE(token.HasImage());
    EXPECT_EQ(token.Width(), 10u);
    // The rect has zero size, yet a point near its origin still hits while a farther one misses.
    EXPECT_TRUE(token.HitTest(CGPointMake(10, 10), CGRectMake(5, 5, 0, 0)));
    EXPECT_FALSE(token.HitTest(CGPointMake(20, 20), CGRectMake(5, 5, 0, 0)));
    // A bitmap token has no IconRef, only its CGImageRef.
    EXPECT_EQ(static_cast<IconRef>(token), nullptr);
    EXPECT_NE(static_cast<CGImageRef>(token), nullptr);
}

TEST(ImageTokens, IconsDrawUprightInFlippedContextsAndHitByAlpha)
{
    // CFURLCreateWithString returns an owned reference, so it is handed over with retain_No.
    std::unique_ptr<ImageToken> token(GetURLIcon(PPx::CFURL(CFURLCreateWithString(nullptr, CFSTR("http://x.org/"), nullptr), PPx::retain_No)));
    ASSERT_TRUE(token);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    // The context is 64×32 with 8 bits per component and premultiplied alpha first. A row stride
    // of 0 lets Core Graphics choose the stride.
    CGContextRef context = CGBitmapContextCreate(nullptr, 64, 32, 8, 0, space, kCGImageAlphaPremultipliedFirst);
    CGColorSpaceRelease(space);
    // Translating by the height and then flipping y gives the y-down space that views draw in,
    // which is the case under test.
    CGContextTranslateCTM(context, 0, 32);
    CGContextScaleCTM(context, 1, -1); // the y-down coordinates views draw in
    token->Draw(context, CGRectMake(0, 0, 64, 32));
    CGImageRef drawn = CGBitmapContextCreateImage(context);
    // The icon fills the centred square of the 64×32 rect, which starts at x (64-32)/2 = 16, so
    // every x offset adds 16.
    EXPECT_EQ(standin::graphics::PixelAt(drawn, 16 + 10, 10), 0xFF101010u) << "the mark stays at the top-left";
    EXPECT_EQ(standin::graphics::PixelAt(drawn, 16 + 10, 32 - 10), standin::graphics::PixelAt(drawn, 16 + 22, 22));
    CGImageRelease(drawn);
    CGContextRelease(context);

    // Hit testing uses the same square. (32,16) is its centre, (17,1) lies inside it on a pixel
    // with no alpha, and x 5 is left of x 16.
    EXPECT_TRUE(token->HitTest(CGPointMake(32, 16), CGRectMake(0, 0, 64, 32)));
    EXPECT_FALSE(token->HitTest(CGPointMake(17, 1), CGRectMake(0, 0, 64, 32))) << "transparent corner";
    EXPECT_FALSE(token->HitTest(CGPointMake(5, 16), CGRectMake(0, 0, 64, 32))) << "outside the square";
}

TEST(URLIcons, SchemesPickTheirSystemIcons)
{
    // An upper-case HTTP scheme gets the same icon as gopher, so scheme matching is
    // case-sensitive.
    const struct {
        const char* url;
        OSType icon;
    } cases[] = { { "http://example.org/", 'ilht' }, { "ftp://example.org/", 'ilft' }, { "mail://someone", 'ilma' },
        { "news://group", 'ilnw' }, { "gopher://old", 'ilge' }, { "HTTP://example.org/", 'ilge' } };
    for (auto c : cases) {
        PPx::CFURL url(CFURLCreateWithString(nullptr, PPx::CFString(c.url).Get(), nullptr), PPx::retain_No);
        std::unique_ptr<ImageToken> token(GetURLIcon(url));
        ASSERT_TRUE(token) << c.url;
        // Checks identity with the system icon rather than comparing images.
        EXPECT_EQ(static_cast<IconRef>(*token), SystemIcon(c.icon)) << c.url;
    }
    // An empty URL throws instead of returning null, unlike a missing file below.
    EXPECT_THROW(GetURLIcon(PPx::CFURL()), PPx::RuntimeError);
}

TEST(URLIcons, FileURLsUseTheItemsIcon)
{
    trelvo::test::TempEnvironment env;
    // A file URL to an item that does not exist gives null rather than throwing.
    EXPECT_EQ(GetURLIcon(FileURL(env.root() / "missing.txt")), nullptr);
    std::unique_ptr<ImageToken> folder(GetURLIcon(FileURL(env.root())));
    ASSERT_TRUE(folder);
    EXPECT_EQ(static_cast<IconRef>(*folder), SystemIcon(kGenericFolderIcon));
    std::unique_ptr<ImageToken> file(GetFileIcon(PPx::CFString((env.root()).string())));
    EXPECT_TRUE(file && file->HasImage());
    EXPECT_EQ(GetFileIcon(PPx::CFString((env.root() / "missing").string())), nullptr);

    // An icon family file is its own icon, not the icon of a document.
    const fs::path png = env.root() / "plus.png";
    WritePng(png, 5, 5);
    std::ifstream in(png, std::ios::binary);
    const std::string pngBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An icon family file is built by hand. Its header is the 'icns' code and the total length,
    // then one element with its own code and length, each written as two big-endian 32-bit words.
    // For a PNG of n bytes that gives 8 + 8 + n and 8 + n.
    std::string icns;
    // Emits the most significant byte first by shifting 24, 16, 8 and then 0.
    const auto bigEndian32 = [&icns](UInt32 value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            icns += char((value >> shift) & 0xFF);
    };
    bigEndian32('icns');
    bigEndian32(UInt32(8 + 8 + pngBytes.size()));
    bigEndian32('ic08');
    bigEndian32(UInt32(8 + pngBytes.size()));
    icns += pngBytes;
    std::ofstream(env.root() / "Plus.icns", std::ios::binary) << icns;
    std::unique_ptr<ImageToken> family(GetURLIcon(FileURL(env.root() / "Plus.icns")));
    ASSERT_TRUE(family);
    EXPECT_NE(static_cast<IconRef>(*family), SystemIcon('docu'));
    // The image comes from the embedded 5-pixel-wide PNG, not from a generic icon.
    EXPECT_EQ(CGImageGetWidth(standin::icons::ImageOf(static_cast<IconRef>(*family))), 5u);
}

TEST(ImageFiles, EachPathIsReadOnceAndMissingFoldersCacheNothing)
{
    trelvo::test::TempEnvironment env;
    const fs::path folder = env.root() / "skins";
    PPx::FSObject folderObject(folder.string());
    // Asked before the folder exists: returns null, and per the test name caches nothing, so the
    // load after the folder is created still reads the file.
    EXPECT_EQ(LoadImageFile(folderObject, PPx::CFString("wheel.png")), nullptr) << "folder missing";

    fs::create_directories(folder);
    WritePng(folder / "wheel.png", 3, 2);
    std::unique_ptr<CGImage> first(LoadImageFile(PPx::FSObject(folder.string()), PPx::CFString("wheel.png")));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Width(), 3u);
    fs::remove(folder / "wheel.png"); // a second request must not read the file again
    std::unique_ptr<CGImage> second(LoadImageFile(PPx::FSObject(folder.string()), PPx::CFString("wheel.png")));
    ASSERT_TRUE(second);
    // Both tokens wrap the same CGImageRef, which shows the second came from the cache and not
    // from disk.
    EXPECT_EQ(static_cast<CGImageRef>(*first), static_cast<CGImageRef>(*second));

    // Both an empty name and an absent file give null.
    EXPECT_EQ(LoadImageFile(PPx::FSObject(folder.string()), PPx::CFString("")), nullptr);
    EXPECT_EQ(LoadImageFile(PPx::FSObject(folder.string()), PPx::CFString("absent.png")), nullptr);
}

TEST(ImageViews, ResizingKeepsTheLeftEdgeAndVerticalCentre)
{
    trelvo::test::TempEnvironment env;
    WritePng(env.root() / "small.png", 30, 10);
    const fs::path bundle = env.root() / "Test.bundle";
    fs::create_directories(bundle / "Contents" / "Resources");
    WritePng(bundle / "Contents" / "Resources" / "feedback.png", 8, 4);
    // Sets the bundle where the bare name "feedback" is looked up further down.
    qvx::SetBundle(PPx::CFString(bundle.string()).Get());

    HIViewRef view = nullptr;
    HIImageViewCreate(nullptr, &view);
    const HIRect start = CGRectMake(10, 20, 100, 50);
    HIViewSetFrame(view, &start);
    // The flag is true when the first argument is a file URL and false when it names a PNG in the
    // current bundle.
    SetImageViewImage(view, FileURL(env.root() / "missing.png").Get(), true);
    HIRect frame;
    HIViewGetFrame(view, &frame);
    EXPECT_TRUE(CGRectEqualToRect(frame, start)) << "nothing happens for an unreadable file";

    SetImageViewImage(view, FileURL(env.root() / "small.png").Get(), true);
    HIViewGetFrame(view, &frame);
    // Starting from (10,20,100,50) with a 30×10 image, x stays 10 and the size becomes 30×10. y
    // becomes 20 + (50-10)/2 = 40, so the vertical centre stays at 45.
    EXPECT_TRUE(CGRectEqualToRect(frame, CGRectMake(10, 40, 30, 10)));

    SetImageViewImage(view, CFSTR("feedback"), false);
    CGImageRef shown = HIImageViewCopyImage(view);
    EXPECT_EQ(CGImageGetWidth(shown), 8u);
    CGImageRelease(shown);
    // LoadPNGImage returns an image the caller must release, and null for an absent name.
    CGImageRef loaded = LoadPNGImage(CFSTR("feedback"), qvx::GetBundle().Get());
    EXPECT_NE(loaded, nullptr);
    CGImageRelease(loaded);
    EXPECT_EQ(LoadPNGImage(CFSTR("absent"), qvx::GetBundle().Get()), nullptr);
    CFRelease(view);
}

}
