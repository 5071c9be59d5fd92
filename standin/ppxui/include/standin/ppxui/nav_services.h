#pragma once
// Navigation Services dialogs driven by a responder object, which receives the dialog's call-backs.

#include "standin/nav.h"
#include "standin/ppx/exceptions.h"
#include "standin/ppx/cf_wrappers.h"

namespace PPx {

class NavEventResponder {
public:
    NavEventResponder() = default;
    virtual ~NavEventResponder() = default;
    NavEventResponder(const NavEventResponder&) = delete;
    NavEventResponder& operator=(const NavEventResponder&) = delete;

    // The call-backs handed to the system; nothing leaves them.
    static void EventCallback(NavEventCallbackMessage selector, NavCBRecPtr params, void* responder);
    static Boolean ObjectFilterCallback(AEDesc* item, void* info, void* responder, NavFilterModes filterMode);
    static Boolean PreviewCallback(NavCBRecPtr params, void* responder);

protected:
    virtual void DoNavUserAction(NavCBRecPtr) { }
    // The dialog is done; it is disposed of after this returns.
    virtual void DoNavTerminate(NavCBRecPtr) { }
    // Every other message (start, events).
    virtual void DoNavEventCallback(long /*message*/, NavCBRecPtr) { }
    // True shows the item.
    virtual bool DoNavObjectFilterCallback(AEDesc*, const NavFileOrFolderInfo*, short /*filterMode*/) { return true; }
    virtual bool DoNavPreviewCallback(NavCBRecPtr) { return false; }
};

// The dialog's reply, taken while the user action is handled; disposed of with the object.
class NavReply {
public:
    // Throws OSError "NavDialogGetReply failed".
    explicit NavReply(NavDialogRef dialog);
    ~NavReply();
    NavReply(const NavReply&) = delete;
    NavReply& operator=(const NavReply&) = delete;

    bool IsValid() const { return mReply.validRecord; }
    bool IsReplacing() const { return mReply.replacing; }
    long GetItemCount() const;
    // Item i (from 1) as a file reference; false when it is not one.
    bool GetItem(long index, FSRef& outRef) const;
    CFString GetSaveFileName() const { return CFString(mReply.saveFileName, retain_Yes); }
    // Finishes the save (the system's translation, recorded).
    void CompleteSave(NavTranslationOptions how = kNavTranslateInPlace);
    const NavReplyRecord& Get() const { return mReply; }

private:
    NavReplyRecord mReply {};
};

namespace NavServices {

// Each shows its dialog as the options say and returns at once; the responder hears of the answer
// and of the end. Throws OSError; the responder is then not called.
void AskSaveChanges(const NavDialogCreationOptions& options, NavAskSaveChangesAction action,
    NavEventResponder* responder);
void AskGetFile(const NavDialogCreationOptions& options, NavTypeListHandle typeList, NavEventResponder* responder);
void AskChooseFile(const NavDialogCreationOptions& options, NavTypeListHandle typeList, NavEventResponder* responder);
void AskDesignateFile(const NavDialogCreationOptions& options, OSType fileType, OSType fileCreator,
    NavEventResponder* responder);

}

}
