/*
 * Wraps Navigation Services dialogs. NavServices creates a get-file, choose-file, put-file or
 * ask-save-changes dialog, passes the static NavEventResponder callbacks with the responder as
 * their user data, and runs it. Each static callback casts that pointer back and forwards to the
 * responder's Do methods, catching any exception so that none leaves a system call-back. On the
 * terminate message the dialog is disposed right after DoNavTerminate returns, so the responder
 * does not dispose it itself. NavReply owns a reply record taken from a dialog and disposes of it
 * when destroyed.
 */
#include "standin/ppxui/nav_services.h"

namespace PPx {

void NavEventResponder::EventCallback(NavEventCallbackMessage selector, NavCBRecPtr params, void* responder)
{
    // The pointer is the user data given when the dialog was created, so the responder must stay
    // alive until the terminate message arrives.
    auto* self = static_cast<NavEventResponder*>(responder);
    try {
        switch (selector) {
        case kNavCBUserAction:
            self->DoNavUserAction(params);
            break;
        case kNavCBTerminate: {
            // The dialog is taken out before the responder runs, so it can still be disposed after
            // DoNavTerminate is done with params.
            NavDialogRef dialog = params->context;
            self->DoNavTerminate(params);
            NavDialogDispose(dialog);
            break;
        }
        default:
            // Every other selector goes to the responder's generic handler.
            self->DoNavEventCallback(selector, params);
            break;
        }
    } catch (...) {
        // A call-back from the system: nothing may leave it.
    }
}

Boolean NavEventResponder::ObjectFilterCallback(AEDesc* item, void* info, void* responder, NavFilterModes filterMode)
{
    try {
        return static_cast<NavEventResponder*>(responder)->DoNavObjectFilterCallback(item,
            static_cast<const NavFileOrFolderInfo*>(info), filterMode);
    } catch (...) {
        // An exception counts as rejecting the item, so a filter that throws hides the item
        // instead of unwinding into the system.
        return false;
    }
}

Boolean NavEventResponder::PreviewCallback(NavCBRecPtr params, void* responder)
{
    try {
        return static_cast<NavEventResponder*>(responder)->DoNavPreviewCallback(params);
    } catch (...) {
        // False tells the system that no custom preview was drawn.
        return false;
    }
}

NavReply::NavReply(NavDialogRef dialog)
{
    // If this throws, the object is never constructed, so the destructor never disposes an unset
    // reply.
    ThrowIfOSError(NavDialogGetReply(dialog, &mReply), "NavDialogGetReply failed");
}

NavReply::~NavReply() { NavDisposeReply(&mReply); }

long NavReply::GetItemCount() const
{
    long count = 0;
    // A failed count is read as an empty selection.
    if (AECountItems(&mReply.selection, &count) != noErr)
        return 0;
    return count;
}

bool NavReply::GetItem(long index, FSRef& outRef) const
{
    Size size = 0;
    DescType type = 0;
    // Coerces the item at the 1-based index to an FSRef. It succeeds only when the call returns
    // noErr and the copy fills the whole FSRef.
    return AEGetNthPtr(&mReply.selection, index, typeFSRef, nullptr, &type, &outRef, sizeof outRef, &size) == noErr
        && size == Size(sizeof outRef);
}

void NavReply::CompleteSave(NavTranslationOptions how) { NavCompleteSave(&mReply, how); }

namespace {

void Run(NavDialogRef dialog)
{
    // A failed run disposes the dialog here before throwing. A successful run leaves disposal to
    // the terminate branch of EventCallback.
    if (OSStatus status = NavDialogRun(dialog); status != noErr) {
        NavDialogDispose(dialog);
        ThrowIfOSError(status, "NavDialogRun failed");
    }
}

}

void NavServices::AskSaveChanges(const NavDialogCreationOptions& options, NavAskSaveChangesAction action,
    NavEventResponder* responder)
{
    NavDialogRef dialog = nullptr;
    ThrowIfOSError(NavCreateAskSaveChangesDialog(&options, action, &NavEventResponder::EventCallback, responder, &dialog),
        "NavCreateAskSaveChangesDialog failed");
    Run(dialog);
}

void NavServices::AskGetFile(const NavDialogCreationOptions& options, NavTypeListHandle typeList,
    NavEventResponder* responder)
{
    NavDialogRef dialog = nullptr;
    ThrowIfOSError(NavCreateGetFileDialog(&options, typeList, &NavEventResponder::EventCallback,
                       &NavEventResponder::PreviewCallback, &NavEventResponder::ObjectFilterCallback, responder, &dialog),
        "NavCreateGetFileDialog failed");
    Run(dialog);
}

void NavServices::AskChooseFile(const NavDialogCreationOptions& options, NavTypeListHandle typeList,
    NavEventResponder* responder)
{
    NavDialogRef dialog = nullptr;
    ThrowIfOSError(NavCreateChooseFileDialog(&options, typeList, &NavEventResponder::EventCallback,
                       &NavEventResponder::PreviewCallback, &NavEventResponder::ObjectFilterCallback, responder, &dialog),
        "NavCreateChooseFileDialog failed");
    Run(dialog);
}

void NavServices::AskDesignateFile(const NavDialogCreationOptions& options, OSType fileType, OSType fileCreator,
    NavEventResponder* responder)
{
    NavDialogRef dialog = nullptr;
    // Designating a file uses the put dialog, which takes no preview or filter callbacks.
    ThrowIfOSError(NavCreatePutFileDialog(&options, fileType, fileCreator, &NavEventResponder::EventCallback, responder,
                       &dialog),
        "NavCreatePutFileDialog failed");
    Run(dialog);
}

}
