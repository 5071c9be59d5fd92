#pragma once
// Options-bar automation: recognises the host's tool options bar by the kinds of its controls and
// works its fields the way a user would (click, copy or type, Return), one step per firing of one
// re-armable event-loop timer, while the user's clipboard is saved and restored and the user's
// own input is held back. Main thread only.

#include "TrelvoEventMarker.h"
#include "standin/events.h"
#include "standin/pasteboard.h"
#include "standin/screen_refresh.h"
#include "standin/toolkit.h"

#include <vector>

namespace trl {

// The input filters let the user's own events through while this is true.
extern bool gAllowUserEvents;

OSStatus AppEventHandler(EventHandlerCallRef callRef, EventRef event, void* userData);
OSStatus ToolbarEventHandler(EventHandlerCallRef callRef, EventRef event, void* userData);
void tbScreenRefreshCallback(CGRectCount count, const CGRect* rects, void* userParameter);

class PSUIBoss {
public:
    using ToolChangeCB = void (*)();
    enum Operation { kNoOperation = 0, kReadBarField = 1, kWriteBarField = 2, kReadPopupField = 3, kWritePopupField = 4 };
    static constexpr int kUnknownToolbar = 29;

    struct TimedExec {
        int state;
        int cancelState;
        bool busy;
        int operation;
        int controlIndex;
        char text[51];
        WindowRef window;
        ControlRef control;
        PSUIBoss* owner;
    };
    struct SavedWindow {
        WindowRef window;
        bool wasVisible;
    };
    struct SavedClipboardItem {
        PasteboardItemID item;
        CFIndex flavorCount;
        std::vector<CFStringRef> flavorTypes; // retained
        std::vector<CFDataRef> flavorData;    // retained
        std::vector<PasteboardFlavorFlags> flavorFlags;
    };

    static PSUIBoss& Instance();
    ~PSUIBoss();
    PSUIBoss(const PSUIBoss&) = delete;
    PSUIBoss& operator=(const PSUIBoss&) = delete;

    void SetToolbarID();
    int GetToolbarID() const { return mToolbarKind; }
    // Throws std::invalid_argument for a missing function.
    void SetToolChangeCB(ToolChangeCB callback);
    WindowRef GetToolbarWindow() const { return mToolbar; }
    void RedrawToolbarWindow();

    // Each returns the seconds after which the value is on the clipboard.
    double GetUpanValue(int controlIndex);
    void SetUpanValue(int controlIndex, const char* text);
    double GetPopupUpanValue(int controlIndex);
    void SetPopupUpanValue(int controlIndex, const char* text);
    void CancelTimedExec();
    // Runs the remaining steps of a running write at once, so that a value typed into the bar is
    // never dropped half-way; nothing else runs.
    void CompleteTimedWrite();
    bool IsPSUIBossBusy() const { return mTimedExec.busy; }
    bool IsPhotoshopBusy() const;

    // The text a read left on the clipboard (or "Copy error"); the user's clipboard is then
    // restored. Owned by the caller.
    CFStringRef CopyClipboardData();

    bool WaitForRefresh() const { return mWaitForRefresh; }
    void SetWaitForRefresh(bool wait) { mWaitForRefresh = wait; }
    bool ToolbarWasEdited() const { return mToolbarWasEdited; }
    void SetToolbarWasEdited(bool edited) { mToolbarWasEdited = edited; }

    void SimulateKeyboardEvent(WindowRef window, ControlRef control, UInt32 keyCode, char character, UInt32 modifiers);
    void SimulateMouseClickEvent(WindowRef window, Point global, EventMouseButton button);
    void clickOnThisControl(WindowRef window, ControlRef control, int clicks);

    // Stores the operation and fires the timer after `delay` seconds.
    void armTimedExec(double delay, int operation);

    WindowRef mToolbar = nullptr;

private:
    PSUIBoss();
    friend OSStatus ToolbarEventHandler(EventHandlerCallRef, EventRef, void*);
    friend void tbScreenRefreshCallback(CGRectCount, const CGRect*, void*);
    static void TimerProc(EventLoopTimerRef timer, void* userData);

    void FindToolbar();
    void Step();
    // The current operation goes on with `state` after `delay` seconds.
    void NextStep(int state, double delay);
    void StepReadBarField();
    void StepWriteBarField();
    void StepReadPopupField();
    void StepWritePopupField();
    void Prepare(int cancelState);
    void Finish();
    // Finishes a read that did not copy: its answer is "Copy error".
    void FinishWithoutCopy();
    ControlRef UpanControl(WindowRef window, int controlIndex) const;
    WindowRef FindOpenedPanel() const;
    void RecordWindowList();
    void ClickIntoBar(SInt16 right, SInt16 down);
    void TypeText();
    bool SaveClipboard();
    void RestoreClipboard();
    void DropSavedClipboard();
    bool Request(int operation, int controlIndex, const char* text);

    int mToolbarKind = kUnknownToolbar;
    EventHandlerRef mAppHandler = nullptr;
    EventHandlerRef mToolbarHandler = nullptr;
    bool mToolbarShownByUs = false;
    std::vector<SavedWindow> mSavedWindows;
    bool mWaitForRefresh = false;
    bool mToolbarWasEdited = false;
    TimedExec mTimedExec {};
    EventLoopTimerRef mTimer = nullptr;
    EventQueueRef mMainQueue = nullptr;
    std::vector<SavedClipboardItem> mSavedClipboard;
    ToolChangeCB mToolChangeCB = nullptr;

    bool mClipboardSaved = false;
    bool mReadFailed = false;
    // A read asked for while another operation runs; started 0.05 s after that one finishes.
    struct Pending {
        int operation = kNoOperation;
        int controlIndex = 0;
    } mPending;
};

}
