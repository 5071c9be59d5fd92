/*
 * Tests loading of skins: the ~skin description in a folder is read into levels (rings) of layers
 * with pictures. Ring and skin sizes come from the description and the loaded pictures, hot-spot
 * rectangles are placed against each layer's picture, and slots are numbered from the hot-spot
 * layers of each ring. Loaded skins are cached by folder, including through a symbolic link. A
 * refused skin leaves the wheel on its previous skin and writes trace lines, and the bundle's
 * default skin is used when no usable one is given. HostileLocalSkin checks the picture side
 * limit, regular-file check, description size limit and total decoded-picture bound against a
 * wheel holding a good skin.
 */
#include "WheelFixture.h"

#include "wheel/SkinLoading.h"

#include "testsupport/hostile_files.h"
#include "testsupport/recording_tracer.h"

#include <standin/opentop/tracer.h>
#include <standin/ppx/exceptions.h>

namespace {

using namespace wheel_test;

// Each field is checked on its own, so a failure names the one that differs.
void ExpectRect(const CGRect& r, double x, double y, double w, double h)
{
    EXPECT_DOUBLE_EQ(r.origin.x, x);
    EXPECT_DOUBLE_EQ(r.origin.y, y);
    EXPECT_DOUBLE_EQ(r.size.width, w);
    EXPECT_DOUBLE_EQ(r.size.height, h);
}

class SkinTest : public WheelFixture {
protected:
    // A skin folder with the description and a few pictures of known sizes.
    fs::path WriteSkin(const fs::path& folder, const std::string& description)
    {
        // a.png is 30 by 25 and b.png 64 by 64; the expected sizes and rectangles below are worked
        // from these.
        WriteFile(folder / "~skin", description);
        WriteSolidPng(folder / "a.png", 30, 25, 0xFFFF0000);
        WriteSolidPng(folder / "b.png", 64, 64, 0xFF00FF00);
        return folder;
    }
    // The default skin of the test bundle: one ring with one hot spot.
    void WriteDefaultSkin()
    {
        // The skin-level Width of 77 is what marks this default skin in the fallback tests.
        WriteSkin(resources / "skins" / "default",
            SkinXml(RingXml(0, LayerXml(ImageElement("Image", "b.png"), true)), "Width=\"77\""));
    }

    // Wheel for the test's first load. Tests that need a wheel without a skin yet make their own
    // RecordingWheel.
    RecordingWheel wheel;
};

TEST_F(SkinTest, SizesComeFromTheRingsAndTheirLoadedImages)
{
    // Ring 0: a.png at 10, 20 is 30 by 25, so its edges are at 40 and 45. Ring 1: the mask is
    // drawn 100 wide, beating Width 20, and Height 90 beats its drawn 5. The skin takes the larger
    // ring per side: 100 by 90.
    const fs::path folder = WriteSkin(env.root() / "Sized",
        SkinXml(RingXml(0, LayerXml(ImageElement("Image", "a.png", "Xoffset=\"10\" Yoffset=\"20\""))
                               + LayerXml(ImageElement("Image", "missing.png", "Xoffset=\"500\" Width=\"9\"")))
            + RingXml(1, LayerXml(ImageElement("MaskImage", "b.png", "Width=\"100\" Height=\"5\"")),
                "Width=\"20\" Height=\"90\"")));
    PPx::FSObject skinFolder = Folder(folder);
    ASSERT_TRUE(wheel.LoadSkin(skinFolder));
    const SkinData& skin = *wheel.Skin();
    ASSERT_EQ(skin.levels.size(), 2u);
    // ring 0: right and bottom edges of its one loaded image; the missing one adds nothing
    EXPECT_DOUBLE_EQ(skin.levels[0]->size.width, 40);
    EXPECT_DOUBLE_EQ(skin.levels[0]->size.height, 45);
    const ImageInfo& missing = skin.levels[0]->layers[1]->images[Layer::kPicture];
    EXPECT_FALSE(missing.image);
    ExpectRect(missing.rect, 0, 0, 0, 0);
    // ring 1: its own Height wins, the drawn width of its mask wins over its Width
    EXPECT_DOUBLE_EQ(skin.levels[1]->size.width, 100);
    EXPECT_DOUBLE_EQ(skin.levels[1]->size.height, 90);
    // the skin without Width and Height: the largest ring, each side on its own
    EXPECT_DOUBLE_EQ(skin.size.width, 100);
    EXPECT_DOUBLE_EQ(skin.size.height, 90);
    EXPECT_EQ(PPx::FSObject(skin.folder), Folder(folder));
}

// A ring with no layers has no extent and gives no menu items. Only the skin-level Width and
// Height can make the wheel larger than zero.
TEST_F(SkinTest, AWheelOfEmptyRingsIsZeroByZeroUnlessTheSkinGivesASize)
{
    PPx::FSObject bare = Folder(WriteSkin(env.root() / "Bare", SkinXml(RingXml(0, ""))));
    ASSERT_TRUE(wheel.LoadSkin(bare));
    ExpectRect(CGRect { CGPointZero, wheel.Skin()->size }, 0, 0, 0, 0);
    EXPECT_TRUE(wheel.Items().empty());
    PPx::FSObject sized = Folder(WriteSkin(env.root() / "Sized", SkinXml(RingXml(0, ""), "Height=\"12\" Width=\"34\"")));
    ASSERT_TRUE(wheel.LoadSkin(sized));
    ExpectRect(CGRect { CGPointZero, wheel.Skin()->size }, 0, 0, 34, 12);
}

TEST_F(SkinTest, HotSpotRectanglesArePlacedAgainstThePicture)
{
    using Bounds = MenuSkin::c_LayerType::c_IconBounds;
    struct Case {
        const char* name;
        std::function<void(Bounds&)> set;
        CGRect base;
        CGRect expected;
    };
    // Picture centre is at 132, 82. Sizes alone centre the rectangle there, halving toward zero:
    // width 33 gives 132 - 16 = 116, and height -33 gives 82 + 16 = 98.
    const CGRect picture = CGRectMake(100, 50, 64, 64);
    const Case cases[] = {
        { "centred", [](Bounds& b) { b.set_Width(32); b.set_Height(32); }, picture, CGRectMake(116, 66, 32, 32) },
        { "odd size halves toward zero", [](Bounds& b) { b.set_Width(33); b.set_Height(-33); }, picture,
            CGRectMake(116, 98, 33, -33) },
        { "absolute left edge", [](Bounds& b) { b.set_Xoffset(10); }, picture, CGRectMake(10, 50, 244, 64) },
        { "negative left edge", [](Bounds& b) { b.set_Xoffset(-20); b.set_Yoffset(60); }, picture,
            CGRectMake(-20, 60, 304, 44) },
        { "empty element", [](Bounds&) {}, picture, picture },
        { "no picture", [](Bounds& b) { b.set_Width(20); b.set_Height(10); }, CGRectZero, CGRectMake(-10, -5, 20, 10) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bounds element;
        c.set(element);
        // Starts with values unlike every expected result, so a case that leaves result untouched
        // fails.
        CGRect result = CGRectMake(1, 2, 3, 4);
        GetLayerBounds(result, c.base, element);
        ExpectRect(result, c.expected.origin.x, c.expected.origin.y, c.expected.size.width, c.expected.size.height);
    }
}

// Layer 0: the 32 by 32 icon is centred on b.png at 100, 50, giving 116, 66. With no TextBounds
// the text rectangle copies the icon, and a missing adornment is zero. The rollover a.png has no
// offsets and sits at 0, 0. Layer 1: the absolute TextBounds is kept as given. The 20 by 10
// adornment is centred at 132, 82, giving 122, 77, and the feedback Xoffset 10 mirrors to width
// 244. Layer 2 is not a hot spot, so its icon rectangle stays zero and the count is 2.
TEST_F(SkinTest, HotSpotsTakeTheirRectanglesImagesAndOpacities)
{
    const std::string picture = ImageElement("Image", "b.png", "Xoffset=\"100\" Yoffset=\"50\" Opacity=\"0.5\"");
    PPx::FSObject folder = Folder(WriteSkin(env.root() / "Spots",
        SkinXml(RingXml(0,
            LayerXml("<IconBounds Width=\"32\" Height=\"32\"/>" + picture
                    + ImageElement("RolloverImage", "a.png", "Opacity=\"0\""), true)
                + LayerXml("<TextBounds Xoffset=\"1\" Yoffset=\"2\" Width=\"3\" Height=\"4\"/>"
                        "<AdornmentBounds Width=\"20\" Height=\"10\"/><FeedbackBounds Xoffset=\"10\"/>" + picture, true)
                + LayerXml("<IconBounds Width=\"8\" Height=\"8\"/>" + picture)))));
    ASSERT_TRUE(wheel.LoadSkin(folder));
    const MenuLevel& ring = *wheel.Skin()->levels[0];
    const auto& withIcon = static_cast<const Hotspot&>(*ring.layers[0]);
    ExpectRect(withIcon.IconBounds(), 116, 66, 32, 32);
    ExpectRect(withIcon.TextBounds(), 116, 66, 32, 32); // no TextBounds: the icon rectangle
    ExpectRect(withIcon.AdornmentBounds(), 0, 0, 0, 0);
    EXPECT_FLOAT_EQ(withIcon.images[Layer::kPicture].opacity, 0.5f);
    EXPECT_FLOAT_EQ(withIcon.images[Layer::kRollover].opacity, 0.0f);
    ExpectRect(withIcon.images[Layer::kRollover].rect, 0, 0, 30, 25);
    EXPECT_FALSE(withIcon.images[Layer::kMask].image);

    const auto& withoutIcon = static_cast<const Hotspot&>(*ring.layers[1]);
    ExpectRect(withoutIcon.IconBounds(), 0, 0, 0, 0);
    ExpectRect(withoutIcon.TextBounds(), 1, 2, 3, 4);
    ExpectRect(withoutIcon.AdornmentBounds(), 122, 77, 20, 10);
    ExpectRect(withoutIcon.feedbackBounds, 10, 50, 244, 64);

    // rectangles of a layer that is no hot spot are ignored
    EXPECT_FALSE(ring.layers[2]->IsHotSpot());
    ExpectRect(ring.layers[2]->IconBounds(), 0, 0, 0, 0);
    EXPECT_EQ(wheel.Skin()->hotSpotCount, 2);
}

TEST_F(SkinTest, SlotsFollowTheHotSpotsOfEachRingWhateverTheRingOrder)
{
    const std::string plain = LayerXml(ImageElement("Image", "a.png"));
    const std::string spot = LayerXml(ImageElement("Image", "a.png"), true);
    PPx::FSObject folder = Folder(WriteSkin(env.root() / "Order",
        SkinXml(RingXml(1, plain + spot + spot) + RingXml(0, spot + plain + spot + spot) + RingXml(2, plain))));
    ASSERT_TRUE(wheel.LoadSkin(folder));
    const SkinData& skin = *wheel.Skin();
    // Five hot-spot layers across the rings. Items hold their layer numbers counted across all
    // rings, and Selection holds one kNone per ring.
    EXPECT_EQ(skin.hotSpotCount, 5);
    std::vector<short> hotSpots;
    for (const auto& item : wheel.Items())
        hotSpots.push_back(item.hotSpot);
    EXPECT_EQ(hotSpots, (std::vector<short> { 1, 2, 3, 5, 6 }));
    EXPECT_EQ(wheel.Selection(), (std::vector<short> { kNone, kNone, kNone }));
    EXPECT_EQ(wheel.MenuLevelIndex(0), 1);
    EXPECT_EQ(wheel.MenuLevelIndex(2), 2);
    EXPECT_EQ(wheel.MenuLevelIndex(3), kNone);

    struct Case {
        short layer;
        short slot;
        short slotLevel;
        short layerLevel;
    };
    // layers: ring 0 = 0..2, ring 1 = 3..6, ring 2 = 7
    const Case cases[] = {
        { -1, kNone, 3, kNone }, { 0, kNone, 3, 0 }, { 1, 0, 0, 0 }, { 2, 1, 0, 0 }, { 3, 0, 1, 1 },
        { 4, kNone, 3, 1 }, { 5, 1, 1, 1 }, { 6, 2, 1, 1 }, { 7, kNone, 3, 2 }, { 8, kNone, 3, kNone },
    };
    // Each layer number is checked through both lookups. A hot-spot layer gives its slot and ring.
    // A plain layer gives kNone as slot but still its ring. Numbers -1 and 8 fall outside every
    // ring and give no layer. Passing nullptr for the level must not change either result.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer);
        short level = 99;
        EXPECT_EQ(skin.MenuItemIndex(c.layer, &level), c.slot);
        EXPECT_EQ(level, c.slotLevel);
        level = 99;
        const Layer* layer = skin.GetLayer(c.layer, &level);
        EXPECT_EQ(level, c.layerLevel);
        EXPECT_EQ(layer != nullptr, c.layerLevel != kNone);
        EXPECT_EQ(skin.MenuItemIndex(c.layer, nullptr), c.slot);
        EXPECT_EQ(skin.GetLayer(c.layer, nullptr), layer);
    }
    // Layer 4 is the second layer of the second ring, the plain one among its spots.
    EXPECT_EQ(skin.GetLayer(4, nullptr), skin.levels[1]->layers[1]);
}

TEST_F(SkinTest, ACachedSkinIsNotReadAgain)
{
    // The skin is loaded once and its folder then deleted and replaced by an unreadable
    // description. A second wheel loading the same folder still gets the same SkinData with its
    // decoded picture, so the cache is not read again.
    const fs::path path = WriteSkin(env.root() / "Once", SkinXml(RingXml(0, LayerXml(ImageElement("Image", "b.png"), true))));
    PPx::FSObject folder = Folder(path);
    ASSERT_TRUE(wheel.LoadSkin(folder));
    const SkinData* first = wheel.Skin();
    fs::remove_all(path);

    RecordingWheel second;
    fs::create_directories(path);
    WriteFile(path / "~skin", "not a skin any more");
    ASSERT_TRUE(second.LoadSkin(folder));
    EXPECT_EQ(second.Skin(), first);
    EXPECT_TRUE(second.Skin()->levels[0]->layers[0]->images[Layer::kPicture].image);
    EXPECT_EQ(second.Items().size(), 1u);

    // a link to the folder is the same skin
    fs::create_symlink(path, env.root() / "Link");
    PPx::FSObject link = Folder(env.root() / "Link");
    RecordingWheel third;
    ASSERT_TRUE(third.LoadSkin(link));
    EXPECT_EQ(third.Skin(), first);
}

// Two folders both named Glass, one under the user's ~skins and one in the bundle, each load their
// own skin, told apart by width 10 and 20.
TEST_F(SkinTest, SameNamedSkinsInDifferentPlacesAreTwoSkins)
{
    PPx::FSObject mine = Folder(WriteSkin(UserRoot() / "~skins" / "Glass", SkinXml(RingXml(0, ""), "Width=\"10\"")));
    PPx::FSObject shipped = Folder(WriteSkin(resources / "skins" / "Glass", SkinXml(RingXml(0, ""), "Width=\"20\"")));
    ASSERT_TRUE(wheel.LoadSkin(mine));
    EXPECT_DOUBLE_EQ(wheel.Skin()->size.width, 10);
    RecordingWheel other;
    ASSERT_TRUE(other.LoadSkin(shipped));
    EXPECT_DOUBLE_EQ(other.Skin()->size.width, 20);
}

TEST_F(SkinTest, RefusedSkinsKeepThePreviousOneAndAreTraced)
{
    // Trace lines are recorded so each refusal's reason can be matched.
    auto tracer = ot::MakeRef<trelvo::test::RecordingTracer>(16, 20);
    ot::Tracer::SetTracer(tracer);
    ot::Tracer::SetLevel(20);
    ot::Tracer::Enable(true);
    std::vector<std::string>& traces = tracer->lines;
    std::string manyLayers;
    // 32768 layers is one more than a signed 16-bit number can hold.
    for (int i = 0; i < 32768; ++i)
        manyLayers += "<Layer/>";
    struct Case {
        const char* name;
        std::string description;
        const char* reason;
    };
    const Case cases[] = {
        { "no rings", SkinXml(""), "no rings" },
        { "a gap in the levels", SkinXml(RingXml(0, "") + RingXml(2, "")), "level numbers" },
        { "no level 0", SkinXml(RingXml(1, "")), "level numbers" },
        { "a level twice", SkinXml(RingXml(0, "") + "<MenuLevel/>"), "level numbers" },
        { "a negative level", SkinXml(RingXml(0, "") + RingXml(-1, "")), "level numbers" },
        { "not a skin file", "<MenuSkin><MenuLevel Level=\"x\"/></MenuSkin>", "cannot be read" },
        { "cut short", "<MenuSkin><MenuLevel Level=\"0\">", "cannot be read" },
        { "more layers than 16 bits number", SkinXml(RingXml(0, manyLayers)), "too many layers" },
    };
    PPx::FSObject good = Folder(WriteSkin(env.root() / "Good", SkinXml(RingXml(0, LayerXml("", true)))));
    ASSERT_TRUE(wheel.LoadSkin(good));
    const SkinData* kept = wheel.Skin();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        traces.clear();
        PPx::FSObject bad = Folder(WriteSkin(env.root() / ("Bad" + std::to_string(n++)), c.description));
        // A refused skin still returns true, leaving the earlier skin, its one item and exactly
        // one trace line with the reason.
        EXPECT_TRUE(wheel.LoadSkin(bad));
        EXPECT_EQ(wheel.Skin(), kept);
        EXPECT_EQ(wheel.Items().size(), 1u);
        ASSERT_EQ(traces.size(), 1u);
        EXPECT_NE(traces[0].find(c.reason), std::string::npos) << traces[0];
        // refused skins are not cached: a mended file is read next time
        if (n == 1) {
            WriteFile(bad.GetPOSIXPath() + "/~skin", SkinXml(RingXml(0, "")));
            RecordingWheel mended;
            ASSERT_TRUE(mended.LoadSkin(bad));
            EXPECT_NE(mended.Skin(), kept);
        }
    }
    // Detaches the recording tracer so later tests do not write into it.
    ot::Tracer::SetTracer(nullptr);
}

TEST_F(SkinTest, WithoutAUsableSkinTheDefaultSkinIsTaken)
{
    PPx::FSObject refused = Folder(WriteSkin(env.root() / "Refused", SkinXml("")));
    PPx::FSObject empty = Folder(env.root() / "NoSkinHere");
    fs::create_directories(env.root() / "NoSkinHere");
    PPx::FSObject nothing;

    // no "skins" folder in the bundle at all: the lookup of the default skin fails
    fs::remove_all(resources / "skins");
    // With no skins folder in the bundle, looking up the default throws instead of returning.
    EXPECT_THROW(wheel.LoadSkin(empty), PPx::Exception);
    // a skins folder without the default skin: no skin, and the wheel says so
    fs::create_directories(resources / "skins");
    // With a skins folder but no default, a refused skin gives false, and the wheel has no skin.
    EXPECT_FALSE(wheel.LoadSkin(refused));
    EXPECT_FALSE(wheel.HasSkin());

    WriteDefaultSkin();
    // A refused folder, a folder without a description and a default-constructed FSObject all fall
    // back to the default skin, recognised by width 77.
    for (PPx::FSObject* folder : { &refused, &empty, &nothing }) {
        RecordingWheel fresh;
        ASSERT_TRUE(fresh.LoadSkin(*folder));
        EXPECT_DOUBLE_EQ(fresh.Skin()->size.width, 77);
    }
    // a wheel with a skin keeps it when the given folder has no skin and the default is gone
    RecordingWheel keeper;
    PPx::FSObject good = Folder(WriteSkin(env.root() / "Good", SkinXml(RingXml(0, ""), "Width=\"5\"")));
    ASSERT_TRUE(keeper.LoadSkin(good));
    fs::remove_all(resources / "skins" / "default");
    // The default is gone and the given folder has no skin, yet the wheel returns true and keeps
    // its width-5 skin.
    EXPECT_TRUE(keeper.LoadSkin(empty));
    EXPECT_DOUBLE_EQ(keeper.Skin()->size.width, 5);
}

TEST_F(SkinTest, ImagesAreLoadedByNameFromTheSkinFolderOnly)
{
    const fs::path path = WriteSkin(env.root() / "Named", SkinXml(RingXml(0, "")));
    WriteSolidPng(env.root() / "outside.png", 3, 3, 0xFF000000);
    PPx::FSObject folder = Folder(path);
    ASSERT_TRUE(wheel.LoadSkin(folder));
    const SkinData& skin = *wheel.Skin();
    // GetImage takes a bare name inside the skin folder. A parent-relative name, a missing file
    // and a file that is not PNG data all give no image.
    auto image = skin.GetImage(CF(L"a.png").Get());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Width(), 30u);
    EXPECT_FALSE(skin.GetImage(CF(L"../outside.png").Get()));
    EXPECT_FALSE(skin.GetImage(CF(L"missing.png").Get()));
    WriteFile(path / "text.png", "not a png");
    EXPECT_FALSE(skin.GetImage(CF(L"text.png").Get()));
    // LoadImageFile reads by name from the given folder and gives nothing for an empty name.
    EXPECT_EQ(LoadImageFile(folder, std::wstring(L"b.png"))->Height(), 64u);
    EXPECT_FALSE(LoadImageFile(folder, std::wstring(L"")));
}

class SkinNonAscii : public SkinTest {};

// A picture named outside ASCII is found by its UTF-8 name: the layer is drawn and hit.
TEST_F(SkinNonAscii, APictureNamedOutsideAsciiIsLoaded)
{
    // The folder and picture names are written as UTF-8 bytes, while GetImage below is asked with
    // the same name as a wide string.
    const fs::path path = env.root() / "Fl\xC3\xA8" "ches";
    WriteSolidPng(path / "fl\xC3\xA8" "che.png", 12, 7, 0xFF0000FF);
    PPx::FSObject folder = Folder(WriteSkin(path,
        SkinXml(RingXml(0, LayerXml(ImageElement("Image", "fl\xC3\xA8" "che.png"), true)))));
    ASSERT_TRUE(wheel.LoadSkin(folder));
    const ImageInfo& picture = wheel.Skin()->levels[0]->layers[0]->images[Layer::kPicture];
    ASSERT_TRUE(picture.image);
    EXPECT_EQ(picture.image->Width(), 12u);
    ExpectRect(picture.rect, 0, 0, 12, 7);
    ASSERT_TRUE(wheel.Skin()->GetImage(CF(L"fl\xE8" L"che.png").Get()));
}

// The head of a PNG whose header claims the given size: enough for the size check, which comes
// before any decoding.
std::string PngHead(std::uint32_t width, std::uint32_t height)
{
    // The picture width, then the height, follows as four bytes each, most significant first: 4097
    // becomes 00 00 10 01. Nine more bytes and 1 << 20 zero bytes follow.
    std::string head("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (std::uint32_t number : { width, height })
        for (int shift = 24; shift >= 0; shift -= 8)
            head += char((number >> shift) & 0xFF);
    return head + std::string("\x08\x06\0\0\0\0\0\0\0", 9) + std::string(1 << 20, '\0');
}

// A wheel showing a good skin, with the trace lines written while it refuses others.
class HostileLocalSkin : public SkinTest {
protected:
    // Records trace lines at level 20 and loads a good skin first. kept is what every refused load
    // must leave in place.
    void SetUp() override
    {
        SkinTest::SetUp();
        ot::Tracer::SetTracer(tracer);
        ot::Tracer::SetLevel(20);
        ot::Tracer::Enable(true);
        PPx::FSObject good = Folder(WriteSkin(env.root() / "Good", SkinXml(RingXml(0, LayerXml("", true)))));
        ASSERT_TRUE(wheel.LoadSkin(good));
        kept = wheel.Skin();
    }
    void TearDown() override
    {
        // The tracer is detached before the base teardown, so no later trace reaches a recorder
        // this fixture no longer uses.
        ot::Tracer::SetTracer(nullptr);
        SkinTest::TearDown();
    }

    ot::RefPtr<trelvo::test::RecordingTracer> tracer = ot::MakeRef<trelvo::test::RecordingTracer>(16, 20);
    const SkinData* kept = nullptr;
};

// A picture larger than a wheel can use, a picture that is a named pipe, or a huge description:
// the skin is refused as a damaged one is, with trace lines naming the file, and nothing is
// decoded or waited for.
TEST_F(HostileLocalSkin, PictureBombsPipesAndHugeDescriptionsRefuseTheSkin)
{
    const std::string layer = LayerXml(ImageElement("Image", "big.png"), true);

    const fs::path edge = env.root() / "Edge";
    // 4096 pixels a side is the largest picture accepted: the load yields a new skin with its
    // picture decoded.
    WriteSolidPng(edge / "big.png", 4096, 1, 0xFF00FF00);
    PPx::FSObject edgeFolder = Folder(WriteSkin(edge, SkinXml(RingXml(0, layer))));
    RecordingWheel widest;
    ASSERT_TRUE(widest.LoadSkin(edgeFolder));
    EXPECT_NE(widest.Skin(), kept);
    EXPECT_TRUE(widest.Skin()->levels[0]->layers[0]->images[Layer::kPicture].image) << "4096 a side is allowed";

    struct Case {
        const char* name;
        std::function<void(const fs::path&)> plant;
        std::string description;
        std::string reason;
    };
    const Case cases[] = {
        { "too wide", [](const fs::path& f) { WriteFile(f / "big.png", PngHead(4097, 1)); }, SkinXml(RingXml(0, layer)),
            "its picture big.png is refused: it is 4097 x 1 pixels, more than 4096 a side" },
        { "too high", [](const fs::path& f) { WriteFile(f / "big.png", PngHead(1, 4097)); }, SkinXml(RingXml(0, layer)),
            "its picture big.png is refused: it is 1 x 4097 pixels, more than 4096 a side" },
        { "a bomb", [](const fs::path& f) { WriteFile(f / "big.png", PngHead(16000, 16000)); },
            SkinXml(RingXml(0, ""), "", ImageElement("Feedback", "big.png")),
            "its picture big.png is refused: it is 16000 x 16000 pixels, more than 4096 a side" },
        { "a named pipe", nullptr, SkinXml(RingXml(0, layer)), "its picture big.png is refused: it is not a regular file" },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tracer->lines.clear();
        const fs::path folder = env.root() / ("Bad" + std::to_string(n++));
        WriteFile(folder / "~skin", c.description);
        PPx::FSObject bad = Folder(folder);
        if (c.plant) {
            c.plant(folder);
            EXPECT_TRUE(wheel.LoadSkin(bad));
        } else {
            // The pipe case creates a named pipe at big.png. It passes only if LoadSkin returns
            // instead of blocking on it.
            EXPECT_TRUE(trelvo::test::ReturnsDespiteNamedPipe(folder / "big.png", [&] { wheel.LoadSkin(bad); }));
        }
        EXPECT_EQ(wheel.Skin(), kept);
        // Each refusal writes two lines: the picture's own refusal, then the skin's, which repeats
        // the reason.
        ASSERT_EQ(tracer->lines.size(), 2u);
        EXPECT_EQ(tracer->lines[0].rfind("Picture " + (folder / "big.png").string() + " refused: ", 0), 0u)
            << tracer->lines[0];
        EXPECT_EQ(tracer->lines[1], "orbimenuWheel::LoadSkin: skin " + (folder / "~skin").string() + " refused: " + c.reason);
    }

    tracer->lines.clear();
    const fs::path huge = env.root() / "Huge";
    // A sparse 64 MiB description (67108864 bytes) is over the 4194304-byte limit. The size check
    // refuses it without reading it, and the file is left at its full size.
    trelvo::test::WriteSparseFile(huge / "~skin", std::uintmax_t(64) << 20, SkinXml(RingXml(0, "")));
    PPx::FSObject hugeFolder = Folder(huge);
    EXPECT_TRUE(wheel.LoadSkin(hugeFolder));
    EXPECT_EQ(wheel.Skin(), kept);
    ASSERT_EQ(tracer->lines.size(), 1u);
    EXPECT_EQ(tracer->lines[0], "orbimenuWheel::LoadSkin: skin " + (huge / "~skin").string()
            + " refused: it is larger than 4194304 bytes (67108864)");
    EXPECT_EQ(fs::file_size(huge / "~skin"), std::uintmax_t(64) << 20);
}

}

namespace {

// Pictures that each pass the side limit but together would take far more than a skin needs: the
// skin is refused with one line, before the picture over the bound is decoded. A picture named
// many times counts once.
TEST_F(HostileLocalSkin, ManyLargePicturesTogetherRefuseTheSkin)
{
    const fs::path many = env.root() / "Many";
    WriteSolidPng(many / "p0.png", 4096, 4096, 0xFF0000FF);
    std::string layers;
    // Each picture decodes to 4096 * 4096 * 4 bytes. The count is as many as fit in
    // kMostSkinPictureBytes plus one, so the last picture, p(pictures - 1), is the one that
    // crosses the bound.
    const int pictures = int(kMostSkinPictureBytes / (std::size_t(4096) * 4096 * 4)) + 1;
    for (int i = 0; i < pictures; ++i) {
        const std::string name = "p" + std::to_string(i) + ".png";
        // Copies of p0 pass the side limit one by one; only their sum is over the bound.
        if (i > 0)
            fs::copy_file(many / "p0.png", many / name);
        layers += LayerXml(ImageElement("Image", name), true);
    }
    WriteFile(many / "~skin", SkinXml(RingXml(0, layers)));
    PPx::FSObject manyFolder = Folder(many);
    EXPECT_TRUE(wheel.LoadSkin(manyFolder));
    EXPECT_EQ(wheel.Skin(), kept);
    // A single trace line names the picture that crossed the bound; no separate picture line is
    // written.
    EXPECT_EQ(tracer->lines,
        std::vector<std::string> { "orbimenuWheel::LoadSkin: skin " + (many / "~skin").string() + " refused: its picture p"
            + std::to_string(pictures - 1) + ".png is refused: the skin's pictures together take more than "
            + std::to_string(kMostSkinPictureBytes) + " bytes decoded" });

    // The same picture on every layer is one picture.
    tracer->lines.clear();
    // The same picture on twice as many layers is counted once. The skin loads without trace lines
    // and keeps every layer.
    WriteFile(many / "~skin", SkinXml(RingXml(0, [&] {
        std::string same;
        for (int i = 0; i < pictures * 2; ++i)
            same += LayerXml(ImageElement("Image", "p0.png"), true);
        return same;
    }())));
    RecordingWheel other;
    EXPECT_TRUE(other.LoadSkin(manyFolder));
    EXPECT_TRUE(tracer->lines.empty()) << tracer->lines.front();
    EXPECT_EQ(other.Skin()->levels[0]->layers.size(), std::size_t(pictures * 2));
}

}
