/*
 * Hosts the configuration pane in its window and keeps it from closing over unsaved changes. The
 * constructor builds the view tree, attaches the pane, installs a close handler and shows the
 * window. On close, DoWindowClose ends cell editing, then deletes the view when nothing changed,
 * or opens a window-modal save-changes sheet. The sheet's SaveChanges responder sends 'save',
 * discards the changes, or cancels. mAsking stops a second close from opening a second sheet while
 * one is up.
 */
#include "config/CorvantConfigView.h"

#include "PPxUtils.h"
#include "QvxMacUtils.h"
#include "config/ConfigEntryPoints.h"
#include "config/orbimenuConfigPane.h"

#include <standin/cf.h>
#include <standin/process.h>
#include <standin/ppxui/nav_services.h>
#include <standin/toolkit.h>

// A held handler is removed before the new one is kept, so each holder owns at most one.
void RetainedSysEventHandler::Adopt(EventHandlerRef handler)
{
    if (mAdopted)
        RemoveEventHandler(mAdopted);
    mAdopted = handler;
}

RetainedSysEventHandler::~RetainedSysEventHandler()
{
    if (mAdopted)
        RemoveEventHandler(mAdopted);
}

namespace {

// The save-changes sheet's responder: it deletes itself when the sheet is done.
class SaveChanges : public PPx::NavEventResponder {
public:
    explicit SaveChanges(CorvantConfigView* view) : mView(view) { }

protected:
    void DoNavUserAction(NavCBRecPtr params) override
    {
        WindowRef window = HIViewGetWindow(mView->GetView()->GetSysView());
        switch (params->userAction) {
        case kNavUserActionSaveChanges:
            // The window's modified mark after the save command decides whether it may close.
            PPx::EventUtils::SendCommandID('save', GetWindowEventTarget(window));
            // A save that left changes behind keeps the window: closing now would lose them.
            if (IsWindowModified(window)) {
                mView->SetAsking(false);
                break;
            }
            DontSave(window);
            break;
        case kNavUserActionDontSaveChanges:
            DontSave(window);
            break;
        case kNavUserActionCancel:
            mView->SetAsking(false);
            break;
        default:
            break;
        }
    }
    // The responder owns itself and is freed when the sheet ends.
    void DoNavTerminate(NavCBRecPtr) override { delete this; }

private:
    // Clearing the modified mark first means the next close finds the window unmodified and
    // deletes the view.
    void DontSave(WindowRef window)
    {
        SetWindowModified(window, false);
        mView->SetAsking(false);
        ReadyToClose(mView);
    }

    CorvantConfigView* mView;
};

}

CorvantConfigView::CorvantConfigView(HIViewRef contentView, MenuRef hotKeyMenu)
{
    mAsking = false;
    mView = PPxUtils::CreatePPxViewsFromView(contentView);
    PPx::ThrowIfNilCF(mView.get());
    mPane = new orbimenuConfigPane(mView.get(), hotKeyMenu);
    mView->AddAttachment(mPane);

    WindowRef window = HIViewGetWindow(contentView);
    const EventTypeSpec close { kEventClassWindow, kEventWindowClose };
    EventHandlerRef handler = nullptr;
    PPx::ThrowIfOSError(InstallEventHandler(GetWindowEventTarget(window), &CloseHandler, 1, &close, this, &handler),
        "InstallEventHandler failed");
    // The handler is kept in mHandlers so that it is removed along with the view.
    AddEventHandlerRef(handler);
    ShowWindow(window);
}

CorvantConfigView::~CorvantConfigView()
{
    // The handlers go first, so no close event reaches a view being torn down.
    mHandlers.clear();
    mView.reset();
}

OSStatus CorvantConfigView::CloseHandler(EventHandlerCallRef callRef, EventRef event, void* self)
{
    // No exception may cross the toolkit callback: an OSError returns its status, and anything
    // else becomes eventInternalErr.
    PPx::SysCarbonEvent carbonEvent(event, callRef);
    try {
        WindowRef window = carbonEvent.GetParameter<WindowRef>(kEventParamDirectObject, typeWindowRef);
        return static_cast<CorvantConfigView*>(self)->DoWindowClose(carbonEvent, window);
    } catch (const PPx::OSError& error) {
        return error.GetStatus();
    } catch (...) {
        return eventInternalErr;
    }
}

void CorvantConfigView::Activate()
{
    ShowWindow(HIViewGetWindow(mView->GetSysView()));
    ProcessSerialNumber current {};
    GetCurrentProcess(&current);
    // Showing the window alone does not bring it forward, so the process is also made frontmost.
    SetFrontProcess(&current);
}

void CorvantConfigView::AddEventHandlerRef(EventHandlerRef handler)
{
    // A new holder is added only when the last one already holds a handler; an empty holder is
    // reused.
    if (mHandlers.empty() || mHandlers.back()->HoldsHandler())
        mHandlers.emplace_back(new RetainedSysEventHandler);
    mHandlers.back()->Adopt(handler);
}

OSStatus CorvantConfigView::DoWindowClose(PPx::SysCarbonEvent&, WindowRef inWindow)
{
    // The text of a cell still being edited counts as a change: it may mark the window modified.
    // A name refused there keeps the window open.
    if (!mPane->EndCellEditing())
        return noErr;
    if (!IsWindowModified(inWindow)) {
        // After `delete this` no member may be touched; eventNotHandledErr leaves the window to
        // the default close.
        delete this;
        return eventNotHandledErr;
    }
    // A close while the sheet is up is ignored.
    if (mAsking)
        return noErr;
    mAsking = true;
    try {
        NavDialogCreationOptions options {};
        NavGetDefaultDialogCreationOptions(&options);
        PPx::CFBundle& bundle = qvx::GetBundle();
        // The Info.plist value is borrowed, not copied, so it is not released.
        options.clientName = static_cast<CFStringRef>(
            CFBundleGetValueForInfoDictionaryKey(bundle.UseRef(), CFSTR("CFBundleName")));
        CFStringRef message = CFBundleCopyLocalizedString(bundle.UseRef(), CFSTR("SaveChangesMsg"), nullptr, nullptr);
        PPx::ThrowIfNilCF(message);
        options.message = message;
        options.modality = kWindowModalityWindowModal;
        options.parentWindow = inWindow;
        auto responder = std::make_unique<SaveChanges>(this);
        PPx::NavServices::AskSaveChanges(options, kNavSaveChangesOther, responder.get());
        // Ownership is given up only once the sheet was created; from then on the responder
        // deletes itself.
        responder.release();
        CFRelease(message);
    } catch (...) {
        // A failed sheet clears mAsking, so a later close can ask again.
        mAsking = false;
        throw;
    }
    return noErr;
}
