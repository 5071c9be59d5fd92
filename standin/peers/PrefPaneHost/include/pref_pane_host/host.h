#pragma once
// The preferences application's model: it loads pane bundles, keeps the panes for the life of the
// process, shows the selected one in its window and calls the panes in the platform's order. Every
// call into a pane runs in its own autorelease pool and is wrapped: an exception is logged and the
// host goes on. Main thread only.

#include <standin/cocoa.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace pref_pane_host {

// The stand-ins' process-wide state, made before any pane's statics so that it outlives them.
void TouchStandinState();

// Runs what became due on the main loop (bounded, so a loop that always has work cannot hold the
// caller), so that a reply shows its effect.
void RunDueWork();
// Moves the virtual clock forward in small steps, running what becomes due at each.
void AdvanceVirtualClock(double seconds);

// The pane bundles (".prefPane") of the user's, the local and the system domain's
// "PreferencePanes" folders, each folder in name order.
std::vector<std::filesystem::path> FindPaneBundles();

class Host {
public:
    Host();
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Loads the bundle's module, makes its principal class's pane with initWithBundle: and loads
    // its main view. False, with a line on standard error, for a bundle that is skipped.
    bool Load(const std::filesystem::path& bundle);
    std::size_t PaneCount() const { return mPanes.size(); }

    // Selects a pane (deselecting the selected one first); false when there is no such pane or the
    // selected one stays.
    bool Select(std::size_t index);
    // False when the pane answers anything but NSUnselectNow (it stays selected) or none is selected.
    bool Deselect();
    // Posts NSApplicationWillBecomeActiveNotification, as the process's becoming active does.
    void Activate();
    // A toolkit click in the middle of the selected pane's first button; false when there is none.
    bool ClickButton();
    // Sends the selected pane's action of that name with a nil sender, as a control would, whatever
    // the control's state; false when there is none.
    bool SendAction(const std::string& name);
    // Answers the alert sheet on the host's window; false when none shows.
    bool AnswerSheet(int button);

    WindowRef Window() const { return mWindow; }
    // The key=value state lines (see the README); the button and status line are those of the
    // selected pane, or of the last one selected.
    std::string Dump() const;

private:
    struct Pane;
    template <class F>
    void Call(Pane& pane, const char* method, F&& call);
    HIViewRef FirstView(ControlKind kind) const;

    WindowRef mWindow = nullptr;
    std::vector<std::unique_ptr<Pane>> mPanes;
    Pane* mSelected = nullptr;
    Pane* mLastSelected = nullptr;
    std::vector<std::string> mCalls;
    EventHandlerRef mActivation = nullptr;
};

}
