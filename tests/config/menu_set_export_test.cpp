#include "config/MenuSetExport.h"

#include "ModelFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using model_test::WriteFile;

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every entry under `root`, relative, folders with a trailing "/"; links are not followed.
std::set<std::string> Tree(const fs::path& root)
{
    std::set<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string relative = fs::relative(entry.path(), root).string();
        entries.insert(entry.is_directory() && !entry.is_symlink() ? relative + "/" : relative);
    }
    return entries;
}

// A settings folder as the window leaves it before an export.
class MenuSetExport : public model_test::ModelFixture {
protected:
    void SetUp() override
    {
        model_test::ModelFixture::SetUp();
        // Saved files and the working copy with unsaved edits.
        WriteFile(UserRoot() / "_System_" / "Main", "saved");
        WriteFile(MakeWorkingCopy("_System_") / "Main", "edited");
        WriteFile(UserRoot() / "_System_" / "~temp" / "~hotkeys", "<HotKeys/>");
        WriteFile(UserRoot() / "_System_" / "~temp" / "icons" / "a.png", "png");
        // A shipped set reset to its defaults; a set deleted in the window.
        MakeWorkingCopy("Photoshop");
        WriteFile(UserRoot() / "Gone" / "Old", "old");
        // The settings folder's own entries.
        WriteFile(UserRoot() / "~skins" / "default" / "~skin", "skin");
        WriteFile(UserRoot() / "~temp" / "x", "x");
        // A set folder that is a link to somewhere else.
        WriteFile(env.root() / "elsewhere" / "~temp" / "Main", "elsewhere");
        fs::create_directory_symlink(env.root() / "elsewhere", UserRoot() / "Linked");
        target = env.root() / "Untitled.omexport";
    }
    const std::set<std::string> kExported { "_System_/", "_System_/Main", "_System_/~hotkeys", "_System_/icons/",
        "_System_/icons/a.png", "Photoshop/" };
    fs::path target;
};

TEST_F(MenuSetExport, CopiesEachWorkingCopyUnderItsSetNameAndNothingElse)
{
    PPx::FSObject folder(target.string());
    MenuSetExporter::PerformAction(folder);

    EXPECT_EQ(Tree(target), kExported);
    EXPECT_EQ(ReadText(target / "_System_" / "Main"), "edited");
    EXPECT_EQ(ReadText(UserRoot() / "_System_" / "Main"), "saved");
    EXPECT_EQ(ReadText(UserRoot() / "_System_" / "~temp" / "Main"), "edited");

    FSCatalogInfo info;
    const FSRef ref = PPx::FSObject(target.string()).UseRef();
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr), noErr);
    EXPECT_TRUE(((info.finderInfo[8] << 8) | info.finderInfo[9]) & kHasBundle);
}

TEST_F(MenuSetExport, ReplacingAnExportLeavesOnlyTheNewContent)
{
    WriteFile(target / "stale", "stale");
    WriteFile(target / "OldSet" / "Main", "old");
    PPx::FSObject folder(target.string());
    MenuSetExporter::PerformAction(folder);
    EXPECT_EQ(Tree(target), kExported);
}

// A set that cannot be copied is missing, says so, and the others are still exported.
TEST_F(MenuSetExport, ASetWhoseCopyFailsIsLeftOutWithALine)
{
    WriteFile(MakeWorkingCopy("Broken") / "Main", "main");
    ASSERT_EQ(mkfifo((UserRoot() / "Broken" / "~temp" / "pipe").c_str(), 0600), 0);
    PPx::FSObject folder(target.string());
    testing::internal::CaptureStderr();
    MenuSetExporter::PerformAction(folder);
    const std::string errors = testing::internal::GetCapturedStderr();

    EXPECT_EQ(Tree(target), kExported);
    EXPECT_NE(errors.find("the menu set \"Broken\" was not exported"), std::string::npos) << errors;
}

TEST_F(MenuSetExport, AFolderThatCannotBeMadeEndsTheExportWithALine)
{
    PPx::FSObject folder((env.root() / "missing" / "Untitled.omexport").string());
    testing::internal::CaptureStderr();
    EXPECT_THROW(MenuSetExporter::PerformAction(folder), PPx::OSError);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(fs::exists(env.root() / "missing"));
    EXPECT_NE(errors.find("the menu sets were not exported to " + (env.root() / "missing" / "Untitled.omexport").string()),
        std::string::npos) << errors;
}

}
