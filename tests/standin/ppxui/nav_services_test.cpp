/*
 * Drives the Navigation Services wrappers through the standin's recorded dialogs. A Recorder
 * responder logs each callback it receives. The test then answers the open sheet through
 * standin::nav as a user would, and compares that log with the standin's record of each dialog:
 * its kind, flags, filter calls, callback order and completed saves. Sheets are answered by their
 * parent window, so each test makes its own window, and ForgetDialogs clears records left by
 * earlier tests. A last test checks that a window-modal sheet with no parent is refused, and that
 * the reply encoding round-trips.
 */
#include "standin/ppxui/nav_services.h"

#include <standin/cf.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Makes a uniquely named directory under the temp folder. mkdtemp rewrites the XXXXXX in place, so
// the pattern string must be writable. The directory and its contents are removed on destruction.
struct TempFolder {
    fs::path path;
    TempFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "navXXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~TempFolder() { fs::remove_all(path); }
};

// A window to parent the window-modal sheets; the creation status is not checked.
WindowRef MakeWindow()
{
    Rect bounds { 0, 0, 50, 50 };
    WindowRef window = nullptr;
    CreateNewWindow(kDocumentWindowClass, kWindowCompositingAttribute, &bounds, &window);
    return window;
}

// Writes down what it hears; counts the living ones.
class Recorder : public PPx::NavEventResponder {
public:
    // Counts Recorders built and not yet destroyed; tests expect 0 after every dialog has
    // terminated, which shows each responder deleted itself.
    static inline int alive = 0;
    std::vector<std::string>* log;
    explicit Recorder(std::vector<std::string>* into) : log(into) { ++alive; }
    ~Recorder() override { --alive; }

protected:
    void DoNavEventCallback(long message, NavCBRecPtr) override { log->push_back("event " + std::to_string(message)); }
    // Reads the offered item's descriptor data as an FSRef and logs its name, with a trailing
    // slash for folders; only folders pass the filter.
    bool DoNavObjectFilterCallback(AEDesc* item, const NavFileOrFolderInfo* info, short) override
    {
        FSRef ref {};
        AEGetDescData(item, &ref, sizeof ref);
        const std::string name = fs::path(standin::files::PathOf(ref)).filename().string();
        log->push_back("filter " + name + (info->isFolder ? "/" : ""));
        return info->isFolder;
    }
    // Logs the action, each selected item that still resolves to an FSRef, and the save name; for
    // Save As it completes the save, which the dialog record counts in completedSaves.
    void DoNavUserAction(NavCBRecPtr params) override
    {
        log->push_back("action " + std::to_string(params->userAction));
        PPx::NavReply reply(params->context);
        // Reply items are numbered from 1 through GetItemCount.
        for (long i = 1; i <= reply.GetItemCount(); ++i) {
            FSRef ref {};
            if (reply.GetItem(i, ref))
                log->push_back("item " + fs::path(standin::files::PathOf(ref)).filename().string());
        }
        if (reply.GetSaveFileName().IsValid())
            log->push_back("name " + standin::cf::ToUtf8(reply.GetSaveFileName().Get()) + (reply.IsReplacing() ? " replacing" : ""));
        if (reply.IsValid() && params->userAction == kNavUserActionSaveAs)
            reply.CompleteSave();
    }
    // Terminate is the last callback, so the responder deletes itself here; it must have been made
    // with new and is not touched afterwards.
    void DoNavTerminate(NavCBRecPtr) override
    {
        log->push_back("terminate");
        delete this;
    }
};

TEST(NavServices, GetFileSheetCallsBackInTheSystemsOrderOverTheRealFolder)
{
    // Clears dialog records left by other tests, so that Dialogs() holds only this test's.
    standin::nav::ForgetDialogs();
    TempFolder folder;
    fs::create_directory(folder.path / "b folder");
    std::ofstream(folder.path / "a file") << "x";
    std::ofstream(folder.path / ".hidden") << "x";
    WindowRef window = MakeWindow();
    std::vector<std::string> log;

    NavDialogCreationOptions options {};
    ASSERT_EQ(NavGetDefaultDialogCreationOptions(&options), noErr);
    // Multiple selection is cleared and two flags are added; the record later also shows
    // kNavAllowPreviews, which therefore came from the default options.
    options.optionFlags = (options.optionFlags | kNavNoTypePopup | kNavSupportPackages) & ~kNavAllowMultipleFiles;
    options.modality = kWindowModalityWindowModal;
    options.parentWindow = window;
    options.message = CFSTR("Pick one");
    // The start callback, logged as "event 2", arrives during AskGetFile itself, before any
    // answer.
    PPx::NavServices::AskGetFile(options, nullptr, new Recorder(&log));
    EXPECT_EQ(log, (std::vector<std::string> { "event 2" }));
    ASSERT_EQ(standin::nav::OpenSheets().size(), 1u);

    standin::nav::Reply reply;
    reply.action = kNavUserActionOpen;
    reply.shownFolder = folder.path.string();
    // A real folder plus a path that does not exist, to check that missing items are dropped from
    // the reply.
    reply.selection = { (folder.path / "b folder").string(), (folder.path / "missing").string() };
    ASSERT_TRUE(standin::nav::AnswerDialog(window, reply));

    // Invisible entries never reach the filter; a selected path that is gone is no item.
    EXPECT_EQ(log, (std::vector<std::string> { "event 2", "filter a file", "filter b folder/", "action 2", "item b folder",
                       "terminate" }));
    EXPECT_EQ(Recorder::alive, 0);
    const auto dialogs = standin::nav::Dialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    const auto& record = dialogs[0];
    EXPECT_EQ(record.kind, standin::nav::DialogKind::GetFile);
    EXPECT_EQ(record.flags, UInt32(kNavNoTypePopup | kNavSupportPackages | kNavAllowPreviews));
    EXPECT_EQ(record.modality, kWindowModalityWindowModal);
    EXPECT_EQ(record.parent, window);
    EXPECT_EQ(record.message, "Pick one");
    // Pairs each name the filter saw with its folder flag, in the order offered; ".hidden" never
    // appears.
    EXPECT_EQ(record.filtered, (std::vector<std::pair<std::string, bool>> { { "a file", false }, { "b folder", true } }));
    EXPECT_EQ(record.callbacks, (std::vector<NavEventCallbackMessage> { kNavCBStart, standin::nav::kFilterCall,
                                    standin::nav::kFilterCall, kNavCBUserAction, kNavCBTerminate }));
    EXPECT_TRUE(record.disposed);
    // The sheet is gone once it has terminated, so a second answer to the same window finds
    // nothing.
    EXPECT_FALSE(standin::nav::AnswerDialog(window, reply));
    DisposeWindow(window);
}

TEST(NavServices, PutFileAndChooseFileRecordWhatTheyWereMadeWith)
{
    standin::nav::ForgetDialogs();
    TempFolder folder;
    fs::create_directory(folder.path / "inner");
    std::ofstream(folder.path / "inner" / "seen") << "x";
    WindowRef window = MakeWindow();
    std::vector<std::string> log;

    NavDialogCreationOptions options {};
    NavGetDefaultDialogCreationOptions(&options);
    options.modality = kWindowModalityWindowModal;
    options.parentWindow = window;
    options.actionButtonLabel = CFSTR("Export");
    options.saveFileName = CFSTR("Untitled.x");
    PPx::NavServices::AskDesignateFile(options, 0, 0, new Recorder(&log));
    // A one-entry type list: the first two fields are zero, the count is 1, and the single type is
    // 'APPL'.
    NavTypeList types { 0, 0, 1, { 'APPL' } };
    NavTypeList* typesPointer = &types;
    // Two sheets are now open on one window; OpenSheets lists them in creation order, so index 0
    // is the put-file sheet.
    PPx::NavServices::AskChooseFile(options, &typesPointer, new Recorder(&log));
    ASSERT_EQ(standin::nav::OpenSheets().size(), 2u);

    // The program's location wins over the folder the user would have looked at.
    const NavDialogRef putFile = standin::nav::OpenSheets()[0].dialog;
    FSRef inner {};
    standin::files::MakeRef((folder.path / "inner").string(), inner);
    AEDesc location {};
    AECreateDesc(typeFSRef, &inner, sizeof inner, &location);
    // The location set through kNavCtlSetLocation shows up both as the record's location and in
    // its customControls list.
    EXPECT_EQ(NavCustomControl(putFile, kNavCtlSetLocation, &location), noErr);
    AEDisposeDesc(&location);

    standin::nav::Reply save;
    save.action = kNavUserActionSaveAs;
    save.selection = { folder.path.string() };
    save.saveName = "Mine.x";
    save.replacing = true;
    save.shownFolder = folder.path.string();
    // AnswerDialog answers the put-file sheet, and AnswerSheet cancels the remaining choose-file
    // sheet; the log accordingly shows action 3 before action 1.
    ASSERT_TRUE(standin::nav::AnswerDialog(window, save));
    ASSERT_TRUE(standin::nav::AnswerSheet(window, kNavUserActionCancel));

    EXPECT_EQ(log, (std::vector<std::string> { "event 2", "event 2", "action 3", "item " + folder.path.filename().string(),
                       "name Mine.x replacing", "terminate", "action 1", "terminate" }));
    const auto dialogs = standin::nav::Dialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].kind, standin::nav::DialogKind::PutFile);
    EXPECT_EQ(dialogs[0].actionButton, "Export");
    EXPECT_EQ(dialogs[0].saveFileName, "Untitled.x");
    EXPECT_EQ(dialogs[0].location, (folder.path / "inner").string());
    EXPECT_EQ(dialogs[0].customControls, std::vector<NavCustomControlMessage> { kNavCtlSetLocation });
    EXPECT_EQ(dialogs[0].completedSaves, 1);
    EXPECT_TRUE(dialogs[0].filtered.empty()); // no filter on a put-file sheet
    EXPECT_EQ(dialogs[1].kind, standin::nav::DialogKind::ChooseFile);
    EXPECT_EQ(dialogs[1].types, std::vector<OSType> { 'APPL' });
    EXPECT_EQ(dialogs[1].completedSaves, 0);
    EXPECT_EQ(Recorder::alive, 0);
    DisposeWindow(window);
}

TEST(NavServices, WindowModalSheetWithoutParentIsRefusedAndReplyFramesRoundTrip)
{
    std::vector<std::string> log;
    NavDialogCreationOptions options {};
    NavGetDefaultDialogCreationOptions(&options);
    options.modality = kWindowModalityWindowModal;
    auto* responder = new Recorder(&log);
    // Refused with OSError because the window-modal sheet has no parent; no terminate callback
    // will come, so the responder is deleted here.
    EXPECT_THROW(PPx::NavServices::AskGetFile(options, nullptr, responder), PPx::OSError);
    delete responder;

    standin::nav::Reply reply;
    reply.action = kNavUserActionSaveAs;
    reply.selection = { "/a", "/b c" };
    // A save name containing multi-byte UTF-8 bytes, to check they survive encoding.
    reply.saveName = "n\xC3\xA9";
    reply.replacing = true;
    reply.shownFolder = "/s";
    auto bytes = standin::nav::EncodeReply(reply);
    const auto back = standin::nav::DecodeReply(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->action, reply.action);
    EXPECT_EQ(back->selection, reply.selection);
    EXPECT_EQ(back->saveName, reply.saveName);
    EXPECT_TRUE(back->replacing);
    EXPECT_EQ(back->shownFolder, reply.shownFolder);
    // Cutting the bytes to 3, or to one byte short, must make decoding fail, as must the extra
    // trailing byte below: the decoder accepts only the exact length.
    for (std::size_t cut : { std::size_t(3), bytes.size() - 1 }) {
        auto shorter = bytes;
        shorter.resize(cut);
        EXPECT_FALSE(standin::nav::DecodeReply(shorter)) << cut;
    }
    bytes.push_back(0);
    EXPECT_FALSE(standin::nav::DecodeReply(bytes));
}

}
