/*
 * Tests the Nav Services responders through PPx::NavServices sheets attached to a test window,
 * each answered with standin::nav::AnswerDialog. A get-file sheet must hand every selected item to
 * PerformAction, last first, and only for Open, Choose and Save As. A put-file sheet must call it
 * only after the user consents to replacing, with the old item already gone, and must remove a
 * link rather than its target. Each responder is passed with new and counted in gAlive, and every
 * case checks the count is back to zero once the sheet is answered.
 */
#include "config/StdNavResponders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Scratch {
    fs::path path;
    // Makes a fresh private folder with mkdtemp and removes it with all its content when the
    // object ends.
    Scratch()
    {
        std::string pattern = (fs::temp_directory_path() / "navdlgXXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~Scratch() { fs::remove_all(path); }
};

struct Sheet {
    WindowRef window = nullptr;
    Sheet()
    {
        Rect bounds { 0, 0, 100, 100 };
        CreateNewWindow(kDocumentWindowClass, kWindowCompositingAttribute, &bounds, &window);
        // Forgets earlier recorded dialogs so that Dialogs() then lists only this window's.
        standin::nav::ForgetDialogs();
    }
    ~Sheet() { DisposeWindow(window); }
};

// Responders alive right now: each constructor adds one and each destructor takes one away.
int gAlive = 0;

// What PerformAction saw: the item's name and whether it existed then.
class GetFile : public StdNavGetFileResponder {
public:
    explicit GetFile(std::vector<std::string>* seen) : mSeen(seen) { ++gAlive; }
    ~GetFile() override { --gAlive; }

protected:
    // Only the item's file name is recorded.
    void PerformAction(PPx::FSObject& item) override { mSeen->push_back(fs::path(item.GetPOSIXPath()).filename()); }

private:
    std::vector<std::string>* mSeen;
};

class PutFile : public StdNavPutFileResponder {
public:
    explicit PutFile(std::vector<std::string>* seen) : mSeen(seen) { ++gAlive; }
    ~PutFile() override { --gAlive; }

protected:
    void PerformAction(PPx::FSObject& item) override
    {
        const fs::path path = item.GetPOSIXPath();
        // Records whether the item was on disk when the action ran, then makes a folder holding
        // one file named new.
        mSeen->push_back(path.filename().string() + (fs::exists(path) ? " present" : " absent"));
        fs::create_directory(path);
        std::ofstream(path / "new") << "new";
    }

private:
    std::vector<std::string>* mSeen;
};

TEST(NavDialogs, GetFileHandsOverEveryItemLastFirstOnlyForItsActions)
{
    Scratch scratch;
    for (const char* name : { "one", "two", "three" })
        std::ofstream(scratch.path / name) << name;
    struct Case {
        NavUserAction action;
        std::vector<std::string> expected;
    };
    // The selection is one, two, three; the expected order is the reverse.
    const Case cases[] = {
        { kNavUserActionOpen, { "three", "two", "one" } },
        { kNavUserActionChoose, { "three", "two", "one" } },
        { kNavUserActionSaveAs, { "three", "two", "one" } },
        { kNavUserActionCancel, {} },
    };
    for (const Case& c : cases) {
        Sheet sheet;
        std::vector<std::string> seen;
        const CFStringRef message = CFSTR("Pick");
        PPx::NavServices::AskGetFile(orbimenu::SheetCreationOptions(sheet.window, message, kNavSupportPackages),
            nullptr, new GetFile(&seen));
        standin::nav::Reply reply;
        reply.action = c.action;
        for (const char* name : { "one", "two", "three" })
            reply.selection.push_back((scratch.path / name).string());
        ASSERT_TRUE(standin::nav::AnswerDialog(sheet.window, reply));
        EXPECT_EQ(seen, c.expected) << c.action;
        // The responder was destroyed once the sheet was answered.
        EXPECT_EQ(gAlive, 0) << c.action;
        const auto dialogs = standin::nav::Dialogs();
        ASSERT_EQ(dialogs.size(), 1u);
        // The dialog is a sheet, window-modal on the test window, carrying the given message, and
        // it was disposed.
        EXPECT_EQ(dialogs[0].modality, kWindowModalityWindowModal);
        EXPECT_EQ(dialogs[0].parent, sheet.window);
        EXPECT_EQ(dialogs[0].message, "Pick");
        EXPECT_TRUE(dialogs[0].disposed);
    }
}

TEST(NavDialogs, PutFileReplacesOnlyWithTheUsersConsent)
{
    struct Case {
        const char* name;
        bool exists;
        bool replacing;
        NavUserAction action;
        std::vector<std::string> expected;
        const char* leftInside; // the one file the target then holds, or null when none
    };
    // Replacement needs both an existing item and the user's consent; without consent, or on
    // cancel, the old folder and its file stay.
    const Case cases[] = {
        { "replaced", true, true, kNavUserActionSaveAs, { "Out absent" }, "new" },
        { "kept", true, false, kNavUserActionSaveAs, {}, "old" },
        { "fresh", false, false, kNavUserActionSaveAs, { "Out absent" }, "new" },
        { "cancelled", true, true, kNavUserActionCancel, {}, "old" },
    };
    for (const Case& c : cases) {
        Scratch scratch;
        Sheet sheet;
        if (c.exists) {
            fs::create_directory(scratch.path / "Out");
            std::ofstream(scratch.path / "Out" / "old") << "old";
        }
        std::vector<std::string> seen;
        // The responder is handed over with new; the gAlive check shows it was deleted afterwards.
        PPx::NavServices::AskDesignateFile(orbimenu::SheetCreationOptions(sheet.window, CFSTR("Save"), 0), 0, 0,
            new PutFile(&seen));
        standin::nav::Reply reply;
        reply.action = c.action;
        reply.selection = { scratch.path.string() };
        reply.saveName = "Out";
        reply.replacing = c.replacing;
        ASSERT_TRUE(standin::nav::AnswerDialog(sheet.window, reply));
        // "present" would mean the old folder was still there when the new one was written.
        EXPECT_EQ(seen, c.expected) << c.name;
        std::vector<std::string> inside;
        std::error_code error;
        // The error_code form gives an empty listing rather than throwing when Out is missing.
        for (const auto& entry : fs::directory_iterator(scratch.path / "Out", error))
            inside.push_back(entry.path().filename());
        EXPECT_EQ(inside, std::vector<std::string> { c.leftInside }) << c.name;
        // Exactly one completed save when PerformAction ran, and none otherwise.
        EXPECT_EQ(standin::nav::Dialogs()[0].completedSaves, c.expected.empty() ? 0 : 1) << c.name;
        EXPECT_EQ(gAlive, 0) << c.name;
    }
}

TEST(NavDialogs, PutFileReplacingALinkRemovesTheLinkNotItsTarget)
{
    Scratch scratch;
    Sheet sheet;
    fs::create_directory(scratch.path / "elsewhere");
    std::ofstream(scratch.path / "elsewhere" / "keep") << "keep";
    fs::create_directory(scratch.path / "dest");
    // Out is a link to a folder elsewhere, which holds a file that must survive.
    fs::create_directory_symlink(scratch.path / "elsewhere", scratch.path / "dest" / "Out");
    std::vector<std::string> seen;
    PPx::NavServices::AskDesignateFile(orbimenu::SheetCreationOptions(sheet.window, CFSTR("Save"), 0), 0, 0,
        new PutFile(&seen));
    standin::nav::Reply reply;
    reply.action = kNavUserActionSaveAs;
    reply.selection = { (scratch.path / "dest").string() };
    reply.saveName = "Out";
    reply.replacing = true;
    ASSERT_TRUE(standin::nav::AnswerDialog(sheet.window, reply));
    // "absent" shows the link was gone before the action ran.
    EXPECT_EQ(seen, std::vector<std::string> { "Out absent" });
    EXPECT_TRUE(fs::exists(scratch.path / "elsewhere" / "keep"));
    // Out is now the real folder made by PerformAction.
    EXPECT_FALSE(fs::is_symlink(scratch.path / "dest" / "Out"));
}

}
