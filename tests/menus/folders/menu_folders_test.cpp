/*
 * Tests how the menu-folder helpers resolve and create the per-user preference folders, find the
 * bundle's defaults folder and look up image files. SetUp installs a RecordingEnvironment as the
 * global environment, so each CreateFolder call is logged with its flag before the base class runs
 * it. SetUp also makes a current bundle under a temporary root, and TearDown clears the
 * environment again. Tests compare the resolved paths against the temporary home and the bundle.
 * Images are told apart by their pixel width.
 */
#include "MenuBundle.h"
#include "Texts.h"
#include "menus/MenuFolders.h"
#include "menus/seams/Errors.h"

#include "testsupport/temp_environment.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace orbimenu;
using menus_test::CF;
using menus_test::PathOf;

// Remembers which folders were created and with which flag.
class RecordingEnvironment : public Environment {
public:
    // The log is borrowed, not owned. It points at the fixture's `created` vector, which outlives
    // the recorder because TearDown clears the environment first.
    explicit RecordingEnvironment(std::vector<std::pair<std::wstring, bool>>* log) : mLog(log) {}
    void CreateFolder(PPx::FSObject& folder, bool finderFlag) const override
    {
        // Logging comes before the base call, so a folder whose creation throws is still recorded.
        mLog->emplace_back(NameOf(folder), finderFlag);
        Environment::CreateFolder(folder, finderFlag);
    }
    std::vector<std::pair<std::wstring, bool>>* mLog;
};

// A real PNG `width` pixels wide: the width tells which folder an image came from.
void WritePng(const fs::path& path, int width)
{
    fs::create_directories(path.parent_path());
    // The height is always 2 and only the width varies, so the width read back tells which file
    // was loaded.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, 2);
    cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
}

class MenuFoldersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every folder the code under test creates from now on lands in `created`, in the order of
        // creation.
        SetEnvironment(std::make_unique<RecordingEnvironment>(&created));
        resources = menus_test::MakeCurrentBundle(env.root() / "Trelvo orbimenu.bundle");
    }
    void TearDown() override
    {
        SetEnvironment(nullptr);
    }
    // The preferences root that UserPrefsFolder is expected to return under the temporary home.
    fs::path Root() const { return env.home() / "Library" / "Preferences" / "Trelvo orbimenu Preferences"; }

    trelvo::test::TempEnvironment env;
    fs::path resources;
    std::vector<std::pair<std::wstring, bool>> created;
};

TEST_F(MenuFoldersTest, WorkingCopyOfANewSetCreatesRootSetAndTempWithTheFlagOnlyOnTheRoot)
{
    // For a set not yet on disk, the working copy creates three levels in order: the root, the set
    // and "~temp". Only the root gets the true flag.
    PPx::FSObject temp = UserPrefsFolder(CF(L"Safari"), kWorkingCopy);
    EXPECT_EQ(PathOf(temp), Root() / "Safari" / "~temp");
    EXPECT_TRUE(temp.IsFolder());
    ASSERT_EQ(created.size(), 3u);
    EXPECT_EQ(created[0], std::make_pair(std::wstring(L"Trelvo orbimenu Preferences"), true));
    EXPECT_EQ(created[1], std::make_pair(std::wstring(L"Safari"), false));
    EXPECT_EQ(created[2], std::make_pair(std::wstring(L"~temp"), false));

    // Once the root exists, fetching it again logs nothing. An empty set name drops the set level,
    // so its working copy sits directly under the root.
    created.clear();
    EXPECT_EQ(PathOf(UserPrefsFolder()), Root());
    EXPECT_TRUE(created.empty());
    EXPECT_EQ(PathOf(UserPrefsFolder(CF(L""), kWorkingCopy)), Root() / "~temp");
    EXPECT_EQ(PathOf(UserPrefsFolder(CF(L"Safari"), kSetFolder)), Root() / "Safari");
}

TEST_F(MenuFoldersTest, DefaultsFolderNeedsTheBundlesMenusFolder)
{
    // Defaults live in the bundle's "menus" folder, with one subfolder per set name.
    EXPECT_EQ(PathOf(DefaultsFolderRef(CF(L"Safari"))), resources / "menus" / "Safari");
    // Switches the current bundle to one made with the false flag. Resolving the defaults folder
    // must then throw RuntimeError carrying the nil-reference code and message.
    menus_test::MakeCurrentBundle(env.root() / "Other.bundle", false);
    try {
        DefaultsFolderRef();
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.What(), kNilReferenceCode);
        EXPECT_STREQ(e.what(), "Nil CF reference");
    }
}

TEST_F(MenuFoldersTest, ImageLookupOrder)
{
    // Widths 1–7 give each lookup step a distinct answer: the set's "icons" folder, the set's
    // "~images" folder, the shared "~images" folder, and two files outside the bundle.
    const fs::path menus = resources / "menus";
    WritePng(menus / "Photoshop" / "icons" / "brush.png", 1);
    WritePng(menus / "~images" / "brush.png", 2);
    WritePng(menus / "Photoshop" / "~images" / "eraser.png", 3);
    WritePng(menus / "~images" / "eraser.png", 4);
    WritePng(menus / "~images" / "shared.png", 5);
    WritePng(env.root() / "elsewhere" / "full.png", 6);
    WritePng(env.root() / "brush.png", 7);

    struct Case {
        std::wstring set, name;
        // A width of 0 expects a token with no pixels whose Filename echoes the requested name.
        std::size_t width;  // 0: an image without pixels
    };
    // brush.png comes from icons (1) ahead of shared (2). eraser.png comes from the set's ~images
    // (3) ahead of shared (4). shared.png falls back to 5. A name climbing out with ".." is not
    // resolved.
    const Case cases[] = {
        {L"Photoshop", L"brush.png", 1},
        {L"Photoshop", L"eraser.png", 3},
        {L"Photoshop", L"shared.png", 5},
        {L"", L"brush.png", 2},  // empty set: only the shared images
        {L"Finder", L"brush.png", 2},  // set without defaults folder
        {L"Photoshop", L"missing.png", 0},
        {L"Photoshop", L"../~images/shared.png", 0},
    };
    // This makes root/brush.png (width 7) reachable by a relative name. Expecting 2 for the empty
    // set shows the lookup ignores the working directory.
    fs::current_path(env.root());  // a relative name is never taken as a path
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.set + L":" + c.name));
        // A token comes back even for a missing file, which is why ASSERT_TRUE holds in every
        // case.
        std::unique_ptr<ImageToken> image = LoadImageFile(CF(c.set), CF(c.name));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->HasImage(), c.width != 0);
        EXPECT_EQ(image->Width(), c.width);
        if (c.width == 0) {
            EXPECT_EQ(WideText(image->Filename()), c.name);
        }
    }
    // a full path gives that file's icon
    std::unique_ptr<ImageToken> full =
        LoadImageFile(CF(L"Photoshop"), PPx::CFString((env.root() / "elsewhere" / "full.png").string()));
    ASSERT_TRUE(full);
    EXPECT_TRUE(full->HasImage());
    EXPECT_NE(static_cast<IconRef>(*full), nullptr);
    // An empty name gives no token at all, unlike a missing file.
    EXPECT_FALSE(LoadImageFile(CF(L"Photoshop"), CF(L"")));
}

}
