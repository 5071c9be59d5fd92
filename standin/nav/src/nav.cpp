#include "standin/nav.h"

#include "standin/cf.h"
#include "standin/process/socket.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <sys/stat.h>

namespace fs = std::filesystem;
using standin::nav::DialogKind;
using standin::nav::DialogRecord;

struct __NavDialog {
    NavDialogCreationOptions options {};
    DialogKind kind = DialogKind::AskSaveChanges;
    NavEventUPP callback = nullptr;
    NavObjectFilterUPP filter = nullptr;
    void* userData = nullptr;
    std::size_t record = 0; // index into the history
    // While the user-action call-back runs.
    const standin::nav::Reply* answer = nullptr;
    NavUserAction action = kNavUserActionNone;
};

namespace {

struct State {
    std::list<std::unique_ptr<__NavDialog>> dialogs;
    std::vector<DialogRecord> history;
};

State& Nav()
{
    static State state;
    return state;
}

std::string Text(CFStringRef text) { return text ? standin::cf::ToUtf8(text) : std::string(); }

__NavDialog* Find(NavDialogRef dialog)
{
    for (auto& d : Nav().dialogs)
        if (d.get() == dialog)
            return d.get();
    return nullptr;
}

DialogRecord& RecordOf(const __NavDialog* dialog) { return Nav().history[dialog->record]; }

OSStatus Create(const NavDialogCreationOptions* options, DialogKind kind, NavEventUPP callback,
    NavObjectFilterUPP filter, void* userData, NavDialogRef* outDialog, DialogRecord record)
{
    if (!options || !callback || !outDialog)
        return paramErr;
    auto dialog = std::make_unique<__NavDialog>();
    // The texts are kept in the record; the dialog itself holds none.
    dialog->options = *options;
    dialog->options.clientName = dialog->options.windowTitle = dialog->options.message = nullptr;
    dialog->options.actionButtonLabel = dialog->options.cancelButtonLabel = dialog->options.saveFileName = nullptr;
    dialog->kind = kind;
    dialog->callback = callback;
    dialog->filter = filter;
    dialog->userData = userData;
    record.dialog = dialog.get();
    record.kind = kind;
    record.parent = options->parentWindow;
    record.modality = options->modality;
    record.flags = options->optionFlags;
    record.clientName = Text(options->clientName);
    record.windowTitle = Text(options->windowTitle);
    record.message = Text(options->message);
    record.actionButton = Text(options->actionButtonLabel);
    record.saveFileName = Text(options->saveFileName);
    record.hasFilter = filter != nullptr;
    dialog->record = Nav().history.size();
    Nav().history.push_back(std::move(record));
    *outDialog = dialog.get();
    Nav().dialogs.push_back(std::move(dialog));
    return noErr;
}

std::vector<OSType> TypesOf(NavTypeListHandle typeList)
{
    std::vector<OSType> types;
    if (typeList && *typeList)
        for (SInt16 i = 0; i < (*typeList)->osTypeCount; ++i)
            types.push_back((*typeList)->osType[i]);
    return types;
}

void Send(__NavDialog* dialog, NavEventCallbackMessage message, NavUserAction action)
{
    RecordOf(dialog).callbacks.push_back(message);
    NavCBRec record { 0, dialog, dialog->options.parentWindow, action };
    dialog->callback(message, &record, dialog->userData);
}

UInt32 BigEndian32(const UInt8* at) { return UInt32(at[0]) << 24 | UInt32(at[1]) << 16 | UInt32(at[2]) << 8 | at[3]; }

// What the dialog's browser tells the filter of one entry (taken without following links).
bool Describe(const std::string& path, NavFileOrFolderInfo& info)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return false;
    FSRef ref {};
    if (standin::files::MakeRef(path, ref) != noErr)
        return false;
    FSCatalogInfo catalog {};
    if (FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags | kFSCatInfoFinderInfo, &catalog, nullptr, nullptr, nullptr) != noErr)
        return false;
    const UInt16 flags = UInt16(catalog.finderInfo[8] << 8 | catalog.finderInfo[9]);
    info = NavFileOrFolderInfo {};
    info.isFolder = S_ISDIR(st.st_mode);
    info.visible = (flags & kIsInvisible) == 0;
    info.modificationDate = UInt32(st.st_mtime);
    info.fileAndFolder.fileInfo.finderInfo.finderFlags = flags;
    info.fileAndFolder.fileInfo.locked = (catalog.nodeFlags & kFSNodeLockedMask) != 0;
    if (info.isFolder) {
        const OSType package = (flags & kHasBundle) ? OSType(0x3F3F3F3F) : 0; // '????'
        info.fileAndFolder.fileInfo.finderInfo.fileType = package;
        info.fileAndFolder.fileInfo.finderInfo.fileCreator = package;
    } else {
        info.fileAndFolder.fileInfo.dataSize = UInt32(st.st_size);
        info.fileAndFolder.fileInfo.finderInfo.fileType = BigEndian32(catalog.finderInfo);
        info.fileAndFolder.fileInfo.finderInfo.fileCreator = BigEndian32(catalog.finderInfo + 4);
    }
    return true;
}

void RunFilter(__NavDialog* dialog, const std::string& folder)
{
    if (folder.empty() || !dialog->filter)
        return;
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        NavFileOrFolderInfo info {};
        const std::string path = (fs::path(folder) / name).string();
        if (!Describe(path, info))
            continue;
        if (!info.visible && !(dialog->options.optionFlags & kNavAllowInvisibleFiles))
            continue;
        FSRef ref {};
        standin::files::MakeRef(path, ref);
        AEDesc item {};
        AECreateDesc(typeFSRef, &ref, sizeof ref, &item);
        RecordOf(dialog).callbacks.push_back(standin::nav::kFilterCall);
        const bool shown = dialog->filter(&item, &info, dialog->userData, kNavFilteringBrowserList);
        AEDisposeDesc(&item);
        RecordOf(dialog).filtered.emplace_back(name, shown);
    }
}

}

OSStatus NavGetDefaultDialogCreationOptions(NavDialogCreationOptions* outOptions)
{
    if (!outOptions)
        return paramErr;
    *outOptions = NavDialogCreationOptions {};
    outOptions->location = Point { -1, -1 };
    outOptions->optionFlags = kNavAllowPreviews | kNavAllowMultipleFiles;
    outOptions->modality = kWindowModalityAppModal;
    return noErr;
}

OSStatus NavCreateAskSaveChangesDialog(const NavDialogCreationOptions* options, NavAskSaveChangesAction action,
    NavEventUPP callback, void* callBackUD, NavDialogRef* outDialog)
{
    DialogRecord record;
    record.action = action;
    return Create(options, DialogKind::AskSaveChanges, callback, nullptr, callBackUD, outDialog, std::move(record));
}

OSStatus NavCreateGetFileDialog(const NavDialogCreationOptions* options, NavTypeListHandle typeList,
    NavEventUPP eventProc, NavPreviewUPP, NavObjectFilterUPP filterProc, void* callBackUD, NavDialogRef* outDialog)
{
    DialogRecord record;
    record.types = TypesOf(typeList);
    return Create(options, DialogKind::GetFile, eventProc, filterProc, callBackUD, outDialog, std::move(record));
}

OSStatus NavCreateChooseFileDialog(const NavDialogCreationOptions* options, NavTypeListHandle typeList,
    NavEventUPP eventProc, NavPreviewUPP, NavObjectFilterUPP filterProc, void* callBackUD, NavDialogRef* outDialog)
{
    DialogRecord record;
    record.types = TypesOf(typeList);
    return Create(options, DialogKind::ChooseFile, eventProc, filterProc, callBackUD, outDialog, std::move(record));
}

OSStatus NavCreatePutFileDialog(const NavDialogCreationOptions* options, OSType fileType, OSType fileCreator,
    NavEventUPP eventProc, void* callBackUD, NavDialogRef* outDialog)
{
    DialogRecord record;
    record.fileType = fileType;
    record.fileCreator = fileCreator;
    return Create(options, DialogKind::PutFile, eventProc, nullptr, callBackUD, outDialog, std::move(record));
}

OSStatus NavDialogRun(NavDialogRef dialog)
{
    __NavDialog* found = Find(dialog);
    if (!found)
        return paramErr;
    // A window-modal sheet needs its parent.
    if (found->options.modality == kWindowModalityWindowModal && !IsValidWindowPtr(found->options.parentWindow))
        return paramErr;
    if (found->kind != DialogKind::AskSaveChanges)
        Send(found, kNavCBStart, kNavUserActionNone);
    RecordOf(found).shown = true;
    return noErr;
}

void NavDialogDispose(NavDialogRef dialog)
{
    auto& dialogs = Nav().dialogs;
    auto found = std::find_if(dialogs.begin(), dialogs.end(), [dialog](auto& d) { return d.get() == dialog; });
    if (found == dialogs.end())
        return;
    DialogRecord& record = RecordOf(found->get());
    record.shown = false;
    record.disposed = true;
    dialogs.erase(found);
}

NavUserAction NavDialogGetUserAction(NavDialogRef dialog)
{
    __NavDialog* found = Find(dialog);
    return found ? found->action : kNavUserActionNone;
}

OSStatus NavDialogGetReply(NavDialogRef dialog, NavReplyRecord* reply)
{
    __NavDialog* found = Find(dialog);
    if (!found || !reply || found->kind == DialogKind::AskSaveChanges)
        return paramErr;
    *reply = NavReplyRecord {};
    if (!found->answer)
        return paramErr;
    const standin::nav::Reply& answer = *found->answer;
    reply->validRecord = answer.action == kNavUserActionOpen || answer.action == kNavUserActionSaveAs
        || answer.action == kNavUserActionChoose;
    reply->replacing = answer.replacing;
    AECreateList(nullptr, 0, false, &reply->selection);
    for (const std::string& path : answer.selection) {
        FSRef ref {};
        if (standin::files::MakeRef(path, ref) == noErr)
            AEPutPtr(&reply->selection, 0, typeFSRef, &ref, sizeof ref);
    }
    if (found->kind == DialogKind::PutFile)
        reply->saveFileName = standin::cf::CreateStringUtf8(answer.saveName);
    // The record tells NavCompleteSave whose reply it is.
    reply->version = UInt16(found->record);
    return noErr;
}

OSStatus NavDisposeReply(NavReplyRecord* reply)
{
    if (!reply)
        return paramErr;
    AEDisposeDesc(&reply->selection);
    if (reply->saveFileName)
        CFRelease(reply->saveFileName);
    reply->saveFileName = nullptr;
    reply->validRecord = false;
    return noErr;
}

OSStatus NavCustomControl(NavDialogRef dialog, NavCustomControlMessage selector, void* parms)
{
    __NavDialog* found = Find(dialog);
    if (!found)
        return paramErr;
    DialogRecord& record = RecordOf(found);
    record.customControls.push_back(selector);
    if (selector == kNavCtlSetLocation) {
        auto* desc = static_cast<AEDesc*>(parms);
        FSRef ref {};
        if (!desc || desc->descriptorType != typeFSRef || AEGetDescDataSize(desc) != Size(sizeof ref))
            return paramErr;
        AEGetDescData(desc, &ref, sizeof ref);
        record.location = standin::files::PathOf(ref);
    }
    return noErr;
}

OSStatus NavCompleteSave(const NavReplyRecord* reply, NavTranslationOptions)
{
    if (!reply || !reply->validRecord || reply->version >= Nav().history.size())
        return paramErr;
    ++Nav().history[reply->version].completedSaves;
    return noErr;
}

namespace standin::nav {

std::vector<DialogRecord> Dialogs() { return Nav().history; }

void ForgetDialogs()
{
    // Dialogs still alive keep their records; the others go.
    std::vector<DialogRecord> kept;
    for (auto& dialog : Nav().dialogs) {
        kept.push_back(RecordOf(dialog.get()));
        dialog->record = kept.size() - 1;
    }
    Nav().history = std::move(kept);
}

std::vector<SheetRecord> OpenSheets()
{
    std::vector<SheetRecord> sheets;
    for (auto& dialog : Nav().dialogs)
        if (RecordOf(dialog.get()).shown)
            sheets.push_back(RecordOf(dialog.get()));
    return sheets;
}

bool AnswerDialog(WindowRef parent, const Reply& reply)
{
    for (auto& owned : Nav().dialogs) {
        __NavDialog* dialog = owned.get();
        DialogRecord& record = RecordOf(dialog);
        if (!record.shown || (parent && record.parent != parent))
            continue;
        record.shown = false;
        if (dialog->kind != DialogKind::AskSaveChanges)
            RunFilter(dialog, record.location.empty() ? reply.shownFolder : record.location);
        const Reply answer = reply;
        dialog->answer = &answer;
        dialog->action = reply.action;
        Send(dialog, kNavCBUserAction, reply.action);
        // The responder may have gone with its dialog only at terminate.
        if (Find(dialog)) {
            dialog->answer = nullptr;
            Send(dialog, kNavCBTerminate, kNavUserActionNone);
        }
        return true;
    }
    return false;
}

bool AnswerSheet(WindowRef parent, NavUserAction action)
{
    Reply reply;
    reply.action = action;
    return AnswerDialog(parent, reply);
}

namespace {

void PutText(Bytes& out, const std::string& text)
{
    PutU32(out, UInt32(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

bool GetText(const std::vector<UInt8>& in, std::size_t& at, std::string& text)
{
    if (at + 4 > in.size())
        return false;
    const std::size_t length = GetU32(in.data() + at);
    at += 4;
    if (length > in.size() - at)
        return false;
    text.assign(in.begin() + long(at), in.begin() + long(at + length));
    at += length;
    return true;
}

}

std::vector<UInt8> EncodeReply(const Reply& reply)
{
    Bytes out;
    PutU32(out, reply.action);
    out.push_back(reply.replacing ? 1 : 0);
    PutText(out, reply.saveName);
    PutText(out, reply.shownFolder);
    PutU32(out, UInt32(reply.selection.size()));
    for (const std::string& path : reply.selection)
        PutText(out, path);
    return out;
}

std::optional<Reply> DecodeReply(const std::vector<UInt8>& payload)
{
    Reply reply;
    if (payload.size() < 5)
        return std::nullopt;
    reply.action = GetU32(payload.data());
    reply.replacing = payload[4] != 0;
    std::size_t at = 5;
    if (!GetText(payload, at, reply.saveName) || !GetText(payload, at, reply.shownFolder) || at + 4 > payload.size())
        return std::nullopt;
    const UInt32 count = GetU32(payload.data() + at);
    at += 4;
    for (UInt32 i = 0; i < count; ++i) {
        std::string path;
        if (!GetText(payload, at, path))
            return std::nullopt;
        reply.selection.push_back(std::move(path));
    }
    if (at != payload.size())
        return std::nullopt;
    return reply;
}

void ServeOverProcessSocket()
{
    static std::once_flag served;
    std::call_once(served, [] {
        RegisterMessageKind(kAnswerFrame, [](Connection& connection, Frame frame) {
            const auto reply = DecodeReply(frame.payload);
            const bool answered = reply && AnswerDialog(nullptr, *reply);
            Bytes payload;
            PutU32(payload, answered ? 1 : 0);
            connection.Send({ kAnswerFrame, std::move(payload) });
        });
    });
}

}
