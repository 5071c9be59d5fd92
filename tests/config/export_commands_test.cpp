// The export and summary commands on the window the entry points make: the put-file sheet each
// asks with, and what confirming it writes.

#include "config/CorvantConfigView.h"
#include "config/OrbimenuSummary.h"

#include "ModelFixture.h"
#include "command_window_fixture.h"

#include <standin/launch.h>

#include <set>

namespace {

namespace fs = std::filesystem;
using model_test::WriteFile;

// Lists every entry under root as a relative path, with a trailing slash on directories, so one
// comparison checks a whole tree.
std::set<std::string> Tree(const fs::path& root)
{
    std::set<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        entries.insert(fs::relative(entry.path(), root).string() + (entry.is_directory() ? "/" : ""));
    return entries;
}

using MenuSetExportCommand = configtest::CommandTest;

TEST_F(MenuSetExportCommand, AsksForAnExportFolderAndReplacesAnOldOne)
{
    // A saved and an edited copy of one menu, a skin, and a stale export folder already at the
    // destination.
    WriteFile(Settings() / "_System_" / "Main", "saved");
    WriteFile(Settings() / "_System_" / "~temp" / "Main", "edited");
    WriteFile(Settings() / "~skins" / "default" / "~skin", "skin");
    WriteFile(env.root() / "Out.omexport" / "stale", "stale");

    // The answer given for the 'svas' dialog sets the folder and name; the last argument answers
    // whether to replace, as the next test shows with false.
    const auto dialog = Confirm('svas', env.root(), "Out.omexport", true);
    EXPECT_EQ(dialog.kind, standin::nav::DialogKind::PutFile);
    EXPECT_EQ(dialog.parent, window);
    EXPECT_EQ(dialog.modality, kWindowModalityWindowModal);
    EXPECT_EQ(dialog.flags, Defaults() | 0x21441u);
    EXPECT_EQ(dialog.message, "Export all menu sets into one folder:");
    EXPECT_EQ(dialog.actionButton, "Export");
    EXPECT_EQ(dialog.saveFileName, "Untitled.omexport");
    EXPECT_EQ(dialog.fileType, 0u);
    EXPECT_EQ(dialog.fileCreator, 0u);

    // The old folder was replaced whole: the stale file and the skin are absent, and only the set
    // with its menu was written.
    EXPECT_EQ(Tree(env.root() / "Out.omexport"), (std::set<std::string> { "_System_/", "_System_/Main" }));
    std::ifstream in(env.root() / "Out.omexport" / "_System_" / "Main");
    std::string text;
    in >> text;
    // The exported menu holds the working copy's text, not the saved file's.
    EXPECT_EQ(text, "edited");
    EXPECT_TRUE(standin::nav::Dialogs()[0].disposed);
}

TEST_F(MenuSetExportCommand, KeepsAnExistingFolderWhenTheUserDoesNotReplaceIt)
{
    WriteFile(Settings() / "_System_" / "~temp" / "Main", "edited");
    WriteFile(env.root() / "Out.omexport" / "stale", "stale");
    Confirm('svas', env.root(), "Out.omexport", false);
    // When replacing is declined, the existing folder is left exactly as it was and nothing is
    // written into it.
    EXPECT_EQ(Tree(env.root() / "Out.omexport"), (std::set<std::string> { "stale" }));
}

// The summary command's sheet and its file; it shares the summary's temporary file.
using MenuSummaryCommand = configtest::CommandTest;

TEST_F(MenuSummaryCommand, AsksForTheFileThenWritesAndOpensTheSummary)
{
    WriteFile(Settings() / "_System_" / "~temp" / "Favourites",
        "<Menu><Name>Favourites</Name><MenuItem>copy</MenuItem></Menu>");
    const auto dialog = Confirm('SumT', env.root(), "My Menus.html", false);
    EXPECT_EQ(dialog.kind, standin::nav::DialogKind::PutFile);
    EXPECT_EQ(dialog.modality, kWindowModalityWindowModal);
    EXPECT_EQ(dialog.flags, Defaults() | 0x20441u);
    EXPECT_EQ(dialog.message, "Save the summary of all menus as a web page:");
    EXPECT_EQ(dialog.actionButton, "Save Summary");
    EXPECT_EQ(dialog.saveFileName, "Untitled.html");

    std::ifstream in(env.root() / "My Menus.html");
    const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The page has a heading for the menu taken from the working copy.
    EXPECT_NE(page.find("<h3>Favourites</h3>"), std::string::npos);
    ASSERT_EQ(standin::launch::OpenedURLs().size(), 1u);
    // The written page is opened once, through a URL in which the space in its name is escaped.
    EXPECT_NE(standin::launch::OpenedURLs()[0].find("My%20Menus.html"), std::string::npos);
    // Removes this user's temporary summary file, so it does not outlast the test.
    fs::remove(standin::cf::ToUtf8(qvx::OrbimenuSummary::TemporaryPathFor(getuid()).UseRef()));
}

}
