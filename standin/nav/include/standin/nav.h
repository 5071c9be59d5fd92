#pragma once
// Navigation Services: get-file, choose-file, put-file and ask-save-changes sheets. A sheet is
// window-modal on its parent; the user's answer comes from a script (standin::nav::AnswerDialog,
// or the 'Wnav' frame over the process socket). The call-backs come in the system's order: start
// when the dialog runs; when it is answered, the object filter for every entry of the folder shown,
// then the user action (during which NavDialogGetReply answers), then terminate.

#include "standin/ae.h"
#include "standin/core.h"
#include "standin/files.h"
#include "standin/toolkit.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

using NavUserAction = UInt32;
enum : NavUserAction {
    kNavUserActionNone = 0,
    kNavUserActionCancel = 1,
    kNavUserActionOpen = 2,
    kNavUserActionSaveAs = 3,
    kNavUserActionChoose = 4,
    kNavUserActionSaveChanges = 6,
    kNavUserActionDontSaveChanges = 7,
};
using NavAskSaveChangesAction = UInt32;
enum : NavAskSaveChangesAction {
    kNavSaveChangesOther = 0,
    kNavSaveChangesClosingDocument = 1,
    kNavSaveChangesQuittingApplication = 2,
};
using WindowModality = UInt32;
enum : WindowModality {
    kWindowModalityNone = 0,
    kWindowModalitySystemModal = 1,
    kWindowModalityAppModal = 2,
    kWindowModalityWindowModal = 3,
};
using NavEventCallbackMessage = SInt32;
enum : NavEventCallbackMessage {
    kNavCBEvent = 0,
    kNavCBCustomize = 1,
    kNavCBStart = 2,
    kNavCBTerminate = 3,
    kNavCBUserAction = 12,
};
using NavDialogOptionFlags = UInt32;
enum : NavDialogOptionFlags {
    kNavNoTypePopup = 0x1,
    kNavAllowPreviews = 0x40,
    kNavAllowMultipleFiles = 0x80,
    kNavAllowInvisibleFiles = 0x100,
    kNavSelectDefaultLocation = 0x400,
    kNavSupportPackages = 0x1000,
    kNavPreserveSaveFileExtension = 0x20000,
};
using NavFilterModes = SInt16;
enum : NavFilterModes { kNavFilteringBrowserList = 0 };
using NavCustomControlMessage = SInt32;
enum : NavCustomControlMessage { kNavCtlSetLocation = 8 };
using NavTranslationOptions = UInt32;
enum : NavTranslationOptions { kNavTranslateInPlace = 0, kNavTranslateCopy = 1 };

struct NavDialogCreationOptions {
    UInt16 version;
    NavDialogOptionFlags optionFlags;
    Point location;
    CFStringRef clientName;
    CFStringRef windowTitle;
    CFStringRef actionButtonLabel;
    CFStringRef cancelButtonLabel;
    CFStringRef saveFileName;
    CFStringRef message;
    UInt32 preferenceKey;
    CFArrayRef popupExtension;
    WindowModality modality;
    WindowRef parentWindow;
};

// The file types a choose-file dialog offers.
struct NavTypeList {
    OSType componentSignature;
    SInt16 reserved;
    SInt16 osTypeCount;
    OSType osType[1];
};
using NavTypeListPtr = NavTypeList*;
using NavTypeListHandle = NavTypeList**;

struct __NavDialog;
using NavDialogRef = __NavDialog*;

struct NavCBRec {
    UInt16 version;
    NavDialogRef context;
    WindowRef window;
    NavUserAction userAction;
};
using NavCBRecPtr = NavCBRec*;

// What the filter learns of an entry. Packages (folders with the bundle flag) are folders whose
// type and creator are '????'; other folders have 0 for both; files their own type and creator.
struct NavFileOrFolderInfo {
    UInt16 version;
    Boolean isFolder;
    Boolean visible;
    UInt32 creationDate;
    UInt32 modificationDate;
    struct {
        struct {
            Boolean locked;
            UInt32 dataSize;
            FileInfo finderInfo;
        } fileInfo;
    } fileAndFolder;
};

struct NavReplyRecord {
    UInt16 version;
    Boolean validRecord;
    Boolean replacing;
    Boolean isStationery;
    Boolean translationNeeded;
    AEDescList selection;   // FSRefs ('fsrf'); for put-file the folder to save into
    CFStringRef saveFileName; // put-file only; owned by the record until NavDisposeReply
};

using NavEventProcPtr = void (*)(NavEventCallbackMessage selector, NavCBRecPtr params, void* callBackUD);
using NavEventUPP = NavEventProcPtr;
using NavPreviewProcPtr = Boolean (*)(NavCBRecPtr params, void* callBackUD);
using NavPreviewUPP = NavPreviewProcPtr;
// `info` is a NavFileOrFolderInfo*; answer true to show the entry.
using NavObjectFilterProcPtr = Boolean (*)(AEDesc* item, void* info, void* callBackUD, NavFilterModes filterMode);
using NavObjectFilterUPP = NavObjectFilterProcPtr;

OSStatus NavGetDefaultDialogCreationOptions(NavDialogCreationOptions* outOptions);
// Each keeps copies of the options' texts and the type list; paramErr without options, call-back
// or result.
OSStatus NavCreateAskSaveChangesDialog(const NavDialogCreationOptions* options, NavAskSaveChangesAction action,
    NavEventUPP callback, void* callBackUD, NavDialogRef* outDialog);
OSStatus NavCreateGetFileDialog(const NavDialogCreationOptions* options, NavTypeListHandle typeList,
    NavEventUPP eventProc, NavPreviewUPP previewProc, NavObjectFilterUPP filterProc, void* callBackUD,
    NavDialogRef* outDialog);
OSStatus NavCreateChooseFileDialog(const NavDialogCreationOptions* options, NavTypeListHandle typeList,
    NavEventUPP eventProc, NavPreviewUPP previewProc, NavObjectFilterUPP filterProc, void* callBackUD,
    NavDialogRef* outDialog);
OSStatus NavCreatePutFileDialog(const NavDialogCreationOptions* options, OSType fileType, OSType fileCreator,
    NavEventUPP eventProc, void* callBackUD, NavDialogRef* outDialog);
// Shows the sheet on its parent (window-modal) after the start call-back and returns at once.
OSStatus NavDialogRun(NavDialogRef dialog);
void NavDialogDispose(NavDialogRef dialog);
NavUserAction NavDialogGetUserAction(NavDialogRef dialog);
// Only during the user-action call-back of a get-file, choose-file or put-file dialog.
OSStatus NavDialogGetReply(NavDialogRef dialog, NavReplyRecord* reply);
OSStatus NavDisposeReply(NavReplyRecord* reply);
// Recorded; kNavCtlSetLocation takes an AEDesc* holding an FSRef and makes that the folder shown.
OSStatus NavCustomControl(NavDialogRef dialog, NavCustomControlMessage selector, void* parms);
// Recorded on the dialog whose reply it is.
OSStatus NavCompleteSave(const NavReplyRecord* reply, NavTranslationOptions howToTranslate);

namespace standin::nav {

// In a record's call-backs: one call of the object filter.
inline constexpr NavEventCallbackMessage kFilterCall = -1;

enum class DialogKind { AskSaveChanges, GetFile, ChooseFile, PutFile };

// What a dialog was made with and what happened to it; kept after it is disposed of.
struct DialogRecord {
    NavDialogRef dialog = nullptr;
    DialogKind kind = DialogKind::AskSaveChanges;
    WindowRef parent = nullptr;
    NavAskSaveChangesAction action = kNavSaveChangesOther;
    WindowModality modality = kWindowModalityNone;
    NavDialogOptionFlags flags = 0;
    std::string clientName;
    std::string windowTitle;
    std::string message;
    std::string actionButton;
    std::string saveFileName;
    std::vector<OSType> types;
    OSType fileType = 0;
    OSType fileCreator = 0;
    bool hasFilter = false;
    std::string location;                              // set by kNavCtlSetLocation
    std::vector<NavCustomControlMessage> customControls;
    std::vector<NavEventCallbackMessage> callbacks;    // in the order sent
    std::vector<std::pair<std::string, bool>> filtered; // entry name, shown
    int completedSaves = 0;
    bool shown = false;
    bool disposed = false;
};

// The user's answer. The folder shown is the location set by the program, else `shownFolder`.
struct Reply {
    NavUserAction action = kNavUserActionCancel;
    std::vector<std::string> selection; // paths; for put-file the folder to save into
    std::string saveName;
    bool replacing = false;
    std::string shownFolder;
};

// Every dialog made in this process, oldest first.
std::vector<DialogRecord> Dialogs();
void ForgetDialogs();
// The ask-save-changes sheets shown and not yet answered, oldest first.
using SheetRecord = DialogRecord;
std::vector<SheetRecord> OpenSheets();
// Answers the oldest shown dialog of the parent (any parent for nullptr). False when none shows.
bool AnswerDialog(WindowRef parent, const Reply& reply);
bool AnswerSheet(WindowRef parent, NavUserAction action);
// The 'Wnav' frame: action (U32), replacing (U8), then the save name, the folder shown and each
// selected path as length (U32) and UTF-8 bytes, after the count of paths (U32) -> 'Wnav' 1 when
// a dialog was answered. Served on the main loop.
inline constexpr FourCharCode kAnswerFrame = 'Wnav';
void ServeOverProcessSocket();
std::optional<Reply> DecodeReply(const std::vector<UInt8>& payload);
std::vector<UInt8> EncodeReply(const Reply& reply);

}
