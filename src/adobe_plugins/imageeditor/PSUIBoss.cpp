/*
 * Drives the host's options bar, and the panel it opens, by simulated clicks and keys: a field is
 * read through the clipboard and written by typing digits. PSUIBoss is a lazily built singleton
 * whose one-shot event-loop timer steps a small state machine in mTimedExec. A request runs state
 * 0 at once, each NextStep re-arms the timer, and Finish clears the busy flag and starts the one
 * queued read, if any. Prepare and Finish bracket every operation, disabling screen updates and
 * gAllowUserEvents between them.
 */
#include "PSUIBoss.h"

#include <cstring>
#include <stdexcept>

namespace trl {

// Cleared by Prepare and set again by Finish, so it is false while an operation runs.
bool gAllowUserEvents = true;

namespace {

// The options bar is recognised only by its content height: the first window 31 pixels tall is
// taken.
constexpr SInt16 kToolbarHeight = 31;
constexpr WindowAttributes kDocumentWindowAttributes = 0x0800001F;
constexpr UInt32 kKeyC = 8;
constexpr UInt32 kKeyReturn = 36;
constexpr UInt32 kKeyEscape = 53;
constexpr UInt32 kCommandModifier = 256;

// The application handler and the toolbar handler take the same mouse and key events, except that
// the toolbar one omits key repeat.
const EventTypeSpec kAppEvents[] = {
    {kEventClassKeyboard, kEventRawKeyDown}, {kEventClassKeyboard, kEventRawKeyUp},
    {kEventClassKeyboard, kEventRawKeyRepeat}, {kEventClassMouse, kEventMouseDown},
    {kEventClassMouse, kEventMouseUp}, {kEventClassMouse, kEventMouseMoved},
    {kEventClassMouse, kEventMouseDragged}, {kEventClassMouse, kEventMouseWheelMoved}, {'zphU', 1},
};
const EventTypeSpec kToolbarEvents[] = {
    {kEventClassKeyboard, kEventRawKeyDown}, {kEventClassKeyboard, kEventRawKeyUp},
    {kEventClassMouse, kEventMouseDown}, {kEventClassMouse, kEventMouseUp}, {kEventClassMouse, kEventMouseMoved},
    {kEventClassMouse, kEventMouseDragged}, {kEventClassMouse, kEventMouseWheelMoved}, {'zphU', 1},
};

Rect ContentOf(WindowRef window)
{
    Rect bounds {};
    GetWindowBounds(window, kWindowContentRgn, &bounds);
    return bounds;
}

// Only the rectangle's origin is tested against the content, with the right and bottom edges
// excluded.
bool OriginInside(const CGRect& rect, WindowRef window)
{
    const Rect content = ContentOf(window);
    return rect.origin.x >= content.left && rect.origin.x < content.right && rect.origin.y >= content.top
        && rect.origin.y < content.bottom;
}

}

PSUIBoss& PSUIBoss::Instance()
{
    // Built on first use and destroyed with the static at process exit.
    static PSUIBoss instance;
    return instance;
}

PSUIBoss::PSUIBoss()
{
    SetToolbarID();
    CGRegisterScreenRefreshCallback(tbScreenRefreshCallback, this);
    std::memset(&mTimedExec, 0, sizeof mTimedExec);
    mTimedExec.owner = this;
    mMainQueue = GetMainEventQueue();
    // Fires once after 1 ms with no repeat; each later step re-arms it through
    // SetEventLoopTimerNextFireTime.
    InstallEventLoopTimer(GetMainEventLoop(), 0.001, 0, TimerProc, this, &mTimer);
    InstallApplicationEventHandler(AppEventHandler, std::size(kAppEvents), kAppEvents, this, &mAppHandler);
}

PSUIBoss::~PSUIBoss()
{
    mSavedWindows.clear();
    CGUnregisterScreenRefreshCallback(tbScreenRefreshCallback, this);
    if (mTimer)
        RemoveEventLoopTimer(mTimer);
    if (mAppHandler)
        RemoveEventHandler(mAppHandler);
    if (mToolbarHandler)
        RemoveEventHandler(mToolbarHandler);
    DropSavedClipboard();
}

// The bar is looked up again on every recognition, so a bar the host closed or replaced is never
// used after it is gone; the toolbar filter follows it.
void PSUIBoss::FindToolbar()
{
    WindowRef found = nullptr;
    for (WindowRef window = GetWindowList(); window && !found; window = GetNextWindow(window)) {
        const Rect content = ContentOf(window);
        if (content.bottom - content.top == kToolbarHeight)
            found = window;
    }
    // Same bar with its handler in place, or still no bar: there is nothing to reinstall.
    if (found == mToolbar && (mToolbarHandler || !found))
        return;
    if (mToolbarHandler)
        RemoveEventHandler(mToolbarHandler);
    mToolbarHandler = nullptr;
    mToolbar = found;
    if (mToolbar)
        InstallEventHandler(GetWindowEventTarget(mToolbar), ToolbarEventHandler, std::size(kToolbarEvents),
            kToolbarEvents, this, &mToolbarHandler);
}

void PSUIBoss::SetToolChangeCB(ToolChangeCB callback)
{
    // A null callback throws instead of being stored.
    if (!callback)
        throw std::invalid_argument("SetToolChangeCB needs a function");
    mToolChangeCB = callback;
}

void PSUIBoss::RedrawToolbarWindow()
{
    if (!mToolbar || !IsValidWindowPtr(mToolbar))
        return;
    // Only this strip of the bar is invalidated: top 0, left 70, bottom 31, right 150.
    const Rect preview {0, 70, 31, 150};
    InvalWindowRect(mToolbar, &preview);
}

bool PSUIBoss::IsPhotoshopBusy() const
{
    WindowRef front = FrontNonFloatingWindow();
    // No front window counts as idle. Otherwise, any attribute set other than this exact value
    // counts as busy.
    if (!front)
        return false;
    WindowAttributes attributes = 0;
    GetWindowAttributes(front, &attributes);
    return attributes != kDocumentWindowAttributes;
}

void PSUIBoss::armTimedExec(double delay, int operation)
{
    mTimedExec.operation = operation;
    SetEventLoopTimerNextFireTime(mTimer, delay);
}

void PSUIBoss::NextStep(int state, double delay)
{
    mTimedExec.state = state;
    armTimedExec(delay, mTimedExec.operation);
}

void PSUIBoss::TimerProc(EventLoopTimerRef, void* userData)
{
    try {
        static_cast<PSUIBoss*>(userData)->Step();
    } catch (...) {
        // Nothing thrown may end the host's event loop.
    }
}

void PSUIBoss::Step()
{
    // With no operation set, no case matches and the firing does nothing.
    switch (mTimedExec.operation) {
    case kReadBarField: StepReadBarField(); break;
    case kWriteBarField: StepWriteBarField(); break;
    case kReadPopupField: StepReadPopupField(); break;
    case kWritePopupField: StepWritePopupField(); break;
    }
}

// A read asked for while another operation runs waits for it; a write cancels it first, so that
// two operations never interleave their steps.
bool PSUIBoss::Request(int operation, int controlIndex, const char* text)
{
    // Only one read can wait. A second read while busy replaces the queued one, and a queued
    // request keeps no text.
    const bool isRead = operation == kReadBarField || operation == kReadPopupField;
    if (mTimedExec.busy && isRead) {
        mPending = {operation, controlIndex};
        return false;
    }
    if (mTimedExec.busy)
        CancelTimedExec();
    // Each caller runs state 0 directly when this returns true.
    mTimedExec.state = 0;
    mTimedExec.operation = operation;
    mTimedExec.controlIndex = controlIndex;
    if (text) {
        // Text longer than the buffer is cut to its size minus one and always terminated.
        std::strncpy(mTimedExec.text, text, sizeof mTimedExec.text - 1);
        mTimedExec.text[sizeof mTimedExec.text - 1] = '\0';
    }
    return true;
}

double PSUIBoss::GetUpanValue(int controlIndex)
{
    if (Request(kReadBarField, controlIndex, nullptr))
        StepReadBarField();
    // The read only starts here; its copy step runs on later timer firings, and 0.6 is returned
    // regardless.
    return 0.6;
}

void PSUIBoss::SetUpanValue(int controlIndex, const char* text)
{
    if (Request(kWriteBarField, controlIndex, text ? text : ""))
        StepWriteBarField();
}

double PSUIBoss::GetPopupUpanValue(int controlIndex)
{
    if (Request(kReadPopupField, controlIndex, nullptr))
        StepReadPopupField();
    return 0.8;
}

void PSUIBoss::SetPopupUpanValue(int controlIndex, const char* text)
{
    if (Request(kWritePopupField, controlIndex, text ? text : ""))
        StepWritePopupField();
}

void PSUIBoss::StepReadBarField()
{
    TimedExec& t = mTimedExec;
    switch (t.state) {
    case 0:
        // Cancel state 4 is the finishing step, so a cancelled read ends without its copy.
        Prepare(4);
        mReadFailed = false;
        t.window = mToolbar;
        t.control = UpanControl(mToolbar, t.controlIndex);
        // Without a saved clipboard or the control, the read ends at once and mReadFailed reports
        // it.
        if (!SaveClipboard() || !t.control) {
            FinishWithoutCopy();
            return;
        }
        NextStep(1, 0.2);
        break;
    case 1:
        // A firing that arrives after the operation finished or was cancelled does nothing.
        if (!t.busy)
            return;
        clickOnThisControl(t.window, t.control, 2);
        NextStep(2, 0.1);
        break;
    case 2:
        if (!t.busy)
            return;
        SimulateKeyboardEvent(t.window, t.control, kKeyC, 'c', kCommandModifier);
        NextStep(3, 0.1);
        break;
    case 3:
        SimulateKeyboardEvent(t.window, t.control, kKeyReturn, '\r', 0);
        NextStep(4, 0.1);
        break;
    case 4:
        Finish();
        break;
    }
}

void PSUIBoss::StepWriteBarField()
{
    TimedExec& t = mTimedExec;
    switch (t.state) {
    case 0:
        Prepare(3);
        t.window = mToolbar;
        t.control = UpanControl(mToolbar, t.controlIndex);
        if (!t.control) {
            Finish();
            return;
        }
        NextStep(1, 0.1);
        break;
    case 1:
        if (!t.busy)
            return;
        clickOnThisControl(t.window, t.control, 2);
        NextStep(2, 0.1);
        break;
    case 2:
        if (!t.busy)
            return;
        TypeText();
        NextStep(3, 0.2);
        break;
    case 3:
        Finish();
        break;
    }
}

void PSUIBoss::StepReadPopupField()
{
    TimedExec& t = mTimedExec;
    switch (t.state) {
    case 0:
        // Cancelling jumps to state 20, the finish; here the states advance in steps of 5.
        Prepare(20);
        mReadFailed = false;
        if (!mToolbar || !SaveClipboard()) {
            FinishWithoutCopy();
            return;
        }
        // The list is recorded before the click, so the panel can be told apart as a window that
        // was hidden then and is visible now.
        RecordWindowList();
        ClickIntoBar(106, 5);
        NextStep(5, 0.2);
        break;
    case 5:
        if (!t.busy)
            return;
        t.window = FindOpenedPanel();
        t.control = UpanControl(t.window, t.controlIndex);
        // No panel or no such control: hide whatever opened and end as a failed read.
        if (!t.control) {
            if (t.window)
                HideWindow(t.window);
            FinishWithoutCopy();
            return;
        }
        clickOnThisControl(t.window, t.control, 2);
        NextStep(10, 0.2);
        break;
    case 10:
        if (!t.busy)
            return;
        SimulateKeyboardEvent(t.window, t.control, kKeyC, 'c', kCommandModifier);
        NextStep(15, 0.2);
        break;
    case 15:
        // The panel is hidden before Escape is sent to it.
        if (t.window && IsValidWindowPtr(t.window))
            HideWindow(t.window);
        SimulateKeyboardEvent(t.window, t.control, kKeyEscape, 0x1B, 0);
        NextStep(20, 0.05);
        break;
    case 20:
        Finish();
        break;
    }
}

void PSUIBoss::StepWritePopupField()
{
    TimedExec& t = mTimedExec;
    switch (t.state) {
    case 0:
        Prepare(3);
        if (!mToolbar) {
            Finish();
            return;
        }
        RecordWindowList();
        ClickIntoBar(106, 5);
        NextStep(1, 0.1);
        break;
    case 1:
        if (!t.busy)
            return;
        t.window = FindOpenedPanel();
        t.control = UpanControl(t.window, t.controlIndex);
        if (!t.control) {
            // Nothing to type into: close the panel the first click opened, and finish.
            t.state = 3;
            StepWritePopupField();
            return;
        }
        clickOnThisControl(t.window, t.control, 2);
        NextStep(2, 0.1);
        break;
    case 2:
        if (!t.busy)
            return;
        TypeText();
        NextStep(3, 0.2);
        break;
    case 3:
        // This is also the cancel state, so a cancelled popup write still clicks the bar before
        // finishing.
        if (mToolbar)
            ClickIntoBar(66, 5);
        Finish();
        break;
    }
}

// Finds the bar anew, marks the operation busy, and shows a hidden bar, remembering that so Finish
// hides it again. Screen updates stay disabled until Finish, so every path out of a started
// operation must reach Finish.
void PSUIBoss::Prepare(int cancelState)
{
    FindToolbar();
    mTimedExec.cancelState = cancelState;
    mTimedExec.busy = true;
    DisableScreenUpdates();
    if (mToolbar && !IsWindowVisible(mToolbar)) {
        ShowWindow(mToolbar);
        SelectWindow(mToolbar);
        mToolbarShownByUs = true;
    }
    gAllowUserEvents = false;
}

void PSUIBoss::Finish()
{
    gAllowUserEvents = true;
    if (mToolbarShownByUs && mToolbar && IsValidWindowPtr(mToolbar))
        HideWindow(mToolbar);
    mToolbarShownByUs = false;
    EnableScreenUpdates();
    mToolbarWasEdited = false;
    mTimedExec.state = 0;
    mTimedExec.busy = false;
    // A queued read restarts from state 0 after 50 ms.
    if (mPending.operation != kNoOperation) {
        mTimedExec.controlIndex = mPending.controlIndex;
        armTimedExec(0.05, mPending.operation);
        mPending = {};
    } else {
        // Stop: a firing still pending (the first one after construction) must not start the operation again.
        mTimedExec.operation = kNoOperation;
        SetEventLoopTimerNextFireTime(mTimer, kEventDurationForever);
    }
}

void PSUIBoss::FinishWithoutCopy()
{
    mReadFailed = true;
    Finish();
}

void PSUIBoss::CancelTimedExec()
{
    if (!mTimedExec.busy)
        return;
    // Each operation's cancel state ends it through Finish; a popup write first clicks the bar.
    mTimedExec.state = mTimedExec.cancelState;
    // The finishing step must run within the 0.1 s, whatever delay the timer had left.
    SetEventLoopTimerNextFireTime(mTimer, 0.001);
    // Letting the host's loop run makes the finishing step fire before Request reuses mTimedExec.
    RunCurrentEventLoop(0.1);
}

void PSUIBoss::CompleteTimedWrite()
{
    // A write has at most three steps left; each runs with the host's loop between them.
    for (int step = 0; step < 4 && mTimedExec.busy
         && (mTimedExec.operation == kWriteBarField || mTimedExec.operation == kWritePopupField);
         ++step) {
        // Each pass fires the next step almost at once and lets it run. The loop stops as soon as
        // the write is no longer busy or a read has taken over.
        SetEventLoopTimerNextFireTime(mTimer, 0.001);
        RunCurrentEventLoop(0.05);
    }
}

// Counts only the root's direct subcontrols that are user panes, starting at 1. With a button, a
// pane and a pane, index 2 gives the third subcontrol. The result is null for a missing window, an
// index under 1, or too few panes.
ControlRef PSUIBoss::UpanControl(WindowRef window, int controlIndex) const
{
    if (!window || !IsValidWindowPtr(window) || controlIndex < 1)
        return nullptr;
    ControlRef root = nullptr;
    GetRootControl(window, &root);
    UInt16 count = 0;
    CountSubControls(root, &count);
    int seen = 0;
    for (UInt16 i = 1; i <= count; ++i) {
        ControlRef control = nullptr;
        ControlKind kind {};
        if (GetIndexedSubControl(root, i, &control) == noErr && GetControlKind(control, &kind) == noErr
            && kind.kind == kControlKindUserPane && ++seen == controlIndex)
            return control;
    }
    return nullptr;
}

void PSUIBoss::RecordWindowList()
{
    mSavedWindows.clear();
    for (WindowRef window = GetWindowList(); window; window = GetNextWindow(window))
        mSavedWindows.push_back({window, bool(IsWindowVisible(window))});
}

WindowRef PSUIBoss::FindOpenedPanel() const
{
    // Returns the first visible window that was recorded hidden. A window created after the
    // recording is not in the list and is never returned.
    for (WindowRef window = GetWindowList(); window; window = GetNextWindow(window)) {
        if (!IsWindowVisible(window))
            continue;
        for (const SavedWindow& saved : mSavedWindows)
            if (saved.window == window && !saved.wasVisible)
                return window;
    }
    return nullptr;
}

void PSUIBoss::ClickIntoBar(SInt16 right, SInt16 down)
{
    const Rect content = ContentOf(mToolbar);
    // Point takes the vertical coordinate first, so down is added to top and right to left.
    SimulateMouseClickEvent(mToolbar, Point {SInt16(content.top + down), SInt16(content.left + right)}, 1);
}

void PSUIBoss::TypeText()
{
    static const UInt32 kDigitKeys[] = {29, 18, 19, 20, 21, 23, 22, 26, 28, 25};
    constexpr UInt32 kKeyForwardDelete = 117;
    TimedExec& t = mTimedExec;
    for (int i = 0; i < 5; ++i)
        SimulateKeyboardEvent(t.window, t.control, kKeyForwardDelete, 0x7F, 0);
    // Only digits are typed: "12.5" sends 1, 2 and 5, then Return.
    for (const char* c = t.text; *c; ++c)
        if (*c >= '0' && *c <= '9')
            SimulateKeyboardEvent(t.window, t.control, kDigitKeys[*c - '0'], *c, 0);
    SimulateKeyboardEvent(t.window, t.control, kKeyReturn, '\r', 0);
}

void tbScreenRefreshCallback(CGRectCount count, const CGRect* rects, void* userParameter)
{
    auto* boss = static_cast<PSUIBoss*>(userParameter);
    // Nothing to do unless a refresh is being awaited.
    if (!boss->mWaitForRefresh)
        return;
    WindowRef bar = boss->mToolbar && IsValidWindowPtr(boss->mToolbar) ? boss->mToolbar : nullptr;
    const bool barVisible = bar && IsWindowVisible(bar);
    WindowRef front = FrontNonFloatingWindow();
    // With neither a front window nor a visible bar, there is nothing to wait for.
    if (!front && !barVisible) {
        boss->mWaitForRefresh = false;
        return;
    }
    for (CGRectCount i = 0; i < count; ++i)
        if ((barVisible && OriginInside(rects[i], bar)) || (front && OriginInside(rects[i], front))) {
            boss->mWaitForRefresh = false;
            return;
        }
}

}
