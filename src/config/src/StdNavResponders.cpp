/*
 * Turns a user's choice in an open, choose or save dialog into PerformAction calls on file
 * objects. DoNavTerminate deletes the responder, so each responder must be heap-allocated and
 * serves one dialog only. The get-file responder visits every item in the reply. The put-file
 * responder builds the target from the chosen folder and the typed name, removes an existing item
 * only when the user confirmed replacing it, acts, and then completes the save.
 * SheetCreationOptions prepares window-modal sheet options attached to a parent window.
 */
#include "config/StdNavResponders.h"

#include <filesystem>
#include <system_error>
#include <sys/stat.h>

// Nothing may touch the object after this returns.
void StdNavEventResponder::DoNavTerminate(NavCBRecPtr) { delete this; }

void StdNavGetFileResponder::DoNavUserAction(NavCBRecPtr params)
{
    const NavUserAction action = params->userAction;
    if (action != kNavUserActionOpen && action != kNavUserActionSaveAs && action != kNavUserActionChoose)
        return;
    PPx::NavReply reply(params->context);
    if (!reply.IsValid())
        return;
    // Items are numbered from 1 and visited from the last to the first. An item whose FSRef cannot
    // be read is skipped, and the loop goes on.
    for (long i = reply.GetItemCount(); i >= 1; --i) {
        FSRef ref {};
        if (!reply.GetItem(i, ref))
            continue;
        PPx::FSObject item(ref);
        PerformAction(item);
    }
}

void StdNavPutFileResponder::DoNavUserAction(NavCBRecPtr params)
{
    if (params->userAction != kNavUserActionSaveAs)
        return;
    PPx::NavReply reply(params->context);
    if (!reply.IsValid() || reply.GetItemCount() < 1)
        return;
    FSRef folder {};
    if (!reply.GetItem(1, folder))
        return;
    const PPx::CFString name = reply.GetSaveFileName();
    if (!name.IsValid())
        return;
    PPx::FSObject target(folder, name.Get());
    struct stat info {};
    // lstat looks at the entry itself, so a dangling link still counts as present and takes the
    // replace path.
    if (::lstat(target.GetPOSIXPath().c_str(), &info) == 0) {
        // If an item exists but the user did not confirm replacing it, the save stops before
        // anything is touched.
        if (!reply.IsReplacing())
            return;
        // A link is removed itself, never what it points to.
        std::error_code error;
        std::filesystem::remove_all(target.GetPOSIXPath(), error);
        if (error)
            throw PPx::OSError(ioErr, "removing the replaced item failed");
        target.Update();
    }
    PerformAction(target);
    // The save is completed only after PerformAction has run on the target.
    reply.CompleteSave(kNavTranslateInPlace);
}

namespace orbimenu {

NavDialogCreationOptions SheetCreationOptions(WindowRef parent, CFStringRef message, NavDialogOptionFlags add,
    NavDialogOptionFlags remove)
{
    NavDialogCreationOptions options {};
    PPx::ThrowIfOSError(NavGetDefaultDialogCreationOptions(&options), "NavGetDefaultDialogCreationOptions failed");
    // Flags in add are set and flags in remove are cleared, and remove wins for a flag in both.
    // For example, defaults 0110 with add 0001 and remove 0011 give 0100.
    options.optionFlags = (options.optionFlags | add) & ~remove;
    options.modality = kWindowModalityWindowModal;
    options.parentWindow = parent;
    // message is stored without a retain, so the caller must keep it alive while the options are
    // in use.
    options.message = message;
    return options;
}

}
