#include "menus/MenuFolders.h"
#include "menus/seams/Errors.h"

#include "testsupport/temp_environment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace orbimenu;

// Remembers which folders were created and with which flag.
class RecordingEnvironment : public Environment {
public:
    explicit RecordingEnvironment(std::vector<std::pair<std::wstring, bool>>* log) : mLog(log) {}
    void CreateFolder(const FileRef& folder, bool finderFlag) const override
    {
        mLog->emplace_back(folder.Name(), finderFlag);
        Environment::CreateFolder(folder, finderFlag);
    }
    std::vector<std::pair<std::wstring, bool>>* mLog;
};

void WritePng(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    const unsigned char png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 0};
    out.write(reinterpret_cast<const char*>(png), sizeof png);
}

class MenuFoldersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetEnvironment(std::make_unique<RecordingEnvironment>(&created));
        resources = env.root() / "bundle" / "Resources";
        fs::create_directories(resources / "menus");
        SetResourcesFolder(FileRef(resources));
    }
    void TearDown() override
    {
        SetEnvironment(nullptr);
        SetResourcesFolder(FileRef());
    }
    fs::path Root() const { return env.home() / "Library" / "Preferences" / "Trelvo orbimenu Preferences"; }

    trelvo::test::TempEnvironment env;
    fs::path resources;
    std::vector<std::pair<std::wstring, bool>> created;
};

TEST_F(MenuFoldersTest, WorkingCopyOfANewSetCreatesRootSetAndTempWithTheFlagOnlyOnTheRoot)
{
    FileRef temp = UserPrefsFolder(L"Safari", kWorkingCopy);
    EXPECT_EQ(temp.Path(), Root() / "Safari" / "~temp");
    EXPECT_TRUE(temp.IsFolder());
    ASSERT_EQ(created.size(), 3u);
    EXPECT_EQ(created[0], std::make_pair(std::wstring(L"Trelvo orbimenu Preferences"), true));
    EXPECT_EQ(created[1], std::make_pair(std::wstring(L"Safari"), false));
    EXPECT_EQ(created[2], std::make_pair(std::wstring(L"~temp"), false));

    created.clear();
    EXPECT_EQ(UserPrefsFolder().Path(), Root());
    EXPECT_TRUE(created.empty());
    EXPECT_EQ(UserPrefsFolder(L"", kWorkingCopy).Path(), Root() / "~temp");
    EXPECT_EQ(UserPrefsFolder(L"Safari", kSetFolder).Path(), Root() / "Safari");
}

TEST_F(MenuFoldersTest, DefaultsFolderNeedsTheBundlesMenusFolder)
{
    EXPECT_EQ(DefaultsFolder(L"Safari").Path(), resources / "menus" / "Safari");
    SetResourcesFolder(FileRef(env.root() / "nowhere"));
    try {
        DefaultsFolder();
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.What(), kNilReferenceCode);
        EXPECT_STREQ(e.what(), "Nil CF reference");
    }
}

TEST_F(MenuFoldersTest, ImageLookupOrder)
{
    const fs::path menus = resources / "menus";
    WritePng(menus / "Photoshop" / "icons" / "brush.png");
    WritePng(menus / "~images" / "brush.png");
    WritePng(menus / "Photoshop" / "~images" / "eraser.png");
    WritePng(menus / "~images" / "eraser.png");
    WritePng(menus / "~images" / "shared.png");
    WritePng(env.root() / "elsewhere" / "full.png");

    struct Case {
        std::wstring set, name;
        fs::path expected;  // empty: an image without pixels
    };
    const Case cases[] = {
        {L"Photoshop", L"brush.png", menus / "Photoshop" / "icons" / "brush.png"},
        {L"Photoshop", L"eraser.png", menus / "Photoshop" / "~images" / "eraser.png"},
        {L"Photoshop", L"shared.png", menus / "~images" / "shared.png"},
        {L"", L"brush.png", menus / "~images" / "brush.png"},  // empty set: only the shared images
        {L"Finder", L"brush.png", menus / "~images" / "brush.png"},  // set without defaults folder
        {L"Photoshop", FromUtf8((env.root() / "elsewhere" / "full.png").string()),
            env.root() / "elsewhere" / "full.png"},
        {L"Photoshop", L"missing.png", {}},
        {L"Photoshop", L"../~images/shared.png", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.set + L":" + c.name));
        std::unique_ptr<ImageToken> image = LoadImageFile(c.set, c.name);
        ASSERT_TRUE(image);
        if (c.expected.empty()) {
            EXPECT_FALSE(image->HasImage());
            EXPECT_EQ(image->Filename(), c.name);
        } else {
            EXPECT_TRUE(image->HasImage());
            EXPECT_EQ(image->Filename(), FromUtf8(c.expected.string()));
        }
    }
    EXPECT_FALSE(LoadImageFile(L"Photoshop", L""));
}

}
