#include "pref_pane_host/host.h"

#include <standin/files.h>
#include <standin/launch.h>
#include <standin/loop.h>
#include <standin/toolkit.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <sstream>

namespace fs = std::filesystem;

namespace pref_pane_host {

namespace {

// In the order top, left, bottom, right: a window 200 high and 595 wide, its top 60 down and its
// left 100 across.
constexpr Rect kWindowBounds { 60, 100, 60 + 200, 100 + 595 };

// Keeps a value on one line: a newline becomes backslash-n and a backslash is doubled, so the two
// stay distinct.
std::string Escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

// Takes ownership of a copied string: converts it, then releases it; null gives an empty string.
std::string Utf8(CFStringRef text)
{
    std::string value = text ? standin::cf::ToUtf8(text) : std::string();
    if (text)
        CFRelease(text);
    return value;
}

// Lists the ".prefPane" directories directly in the folder, sorted; a missing folder, or an error
// partway, ends the listing without throwing.
std::vector<fs::path> PanesIn(const fs::path& folder)
{
    std::vector<fs::path> found;
    std::error_code error;
    for (auto it = fs::directory_iterator(folder, error); !error && it != fs::directory_iterator(); it.increment(error))
        if (it->path().extension() == ".prefPane" && it->is_directory(error))
            found.push_back(it->path());
    std::sort(found.begin(), found.end());
    return found;
}

// Depth first: each child is tested before its own subviews, and a whole child subtree before the
// next sibling; only the kind code is compared.
HIViewRef FindKind(HIViewRef view, ControlKind kind)
{
    for (HIViewRef child = HIViewGetFirstSubview(view); child; child = HIViewGetNextView(child)) {
        ControlKind childKind {};
        GetControlKind(child, &childKind);
        if (childKind.kind == kind.kind)
            return child;
        if (HIViewRef deeper = FindKind(child, kind))
            return deeper;
    }
    return nullptr;
}

}

// The pane object is held by shared_ptr so that the destructor can hand it over to the
// process-long list.
struct Host::Pane {
    fs::path path;
    std::string name;
    NSBundle* bundle = nullptr;
    std::shared_ptr<NSPreferencePane> object;
};

// Each call creates a function-local static on first use; statics are destroyed in reverse order
// of creation, so making them before any pane module loads lets them outlive the panes' statics.
// The results are not used.
void TouchStandinState()
{
    standin::RunLoop::Main();
    GetMainEventQueue();
    GetApplicationEventTarget();
    CFBundleGetMainBundle();
    GetWindowList();
    NSNotificationCenter::defaultCenter();
    NSTimer::scheduledTimers();
    standin::cocoa::AlertSheetsShown();
    standin::cocoa::LookUpClass("");
    NSWorkspace::sharedWorkspace();
    NSFileManager::defaultManager();
    standin::launch::Launches();
    standin::toolkit::SheetsShown();
}

void RunDueWork()
{
    // At most 64 passes, each running the main loop once without waiting; it stops early at the
    // first pass that answers false.
    for (int pass = 0; pass < 64 && standin::RunLoop::Main().RunOnce(0); ++pass) {
    }
}

void AdvanceVirtualClock(double seconds)
{
    // In small steps, so that each firing sees the clock at about its own time.
    constexpr double kStep = 0.5;
    // Example: 1.2 seconds moves 0.5, 0.5, then 0.2, running due work after each; 0 moves nothing.
    for (double moved = 0; moved < seconds;) {
        const double by = std::min(kStep, seconds - moved);
        standin::Clock::Advance(by);
        moved += by;
        RunDueWork();
    }
}

std::vector<fs::path> FindPaneBundles()
{
    std::vector<fs::path> found;
    // The user folder is skipped when HOME is unset or empty; the local and system folders go
    // through HostPath, and the order is user, local, system.
    if (const char* home = std::getenv("HOME"); home && *home) {
        auto user = PanesIn(fs::path(home) / "Library/PreferencePanes");
        found.insert(found.end(), user.begin(), user.end());
    }
    for (const char* folder : { "/Library/PreferencePanes", "/System/Library/PreferencePanes" }) {
        auto panes = PanesIn(standin::files::HostPath(folder));
        found.insert(found.end(), panes.begin(), panes.end());
    }
    return found;
}

Host::Host()
{
    CreateNewWindow(kDocumentWindowClass, kWindowCompositingAttribute,
        &kWindowBounds, &mWindow);
    SetWindowTitleWithCFString(mWindow, CFSTR("System Preferences"));
    // The handler gets this Host as user data and answers eventNotHandledErr, so other handlers
    // still see the event; the destructor removes it.
    static const EventTypeSpec activated { kEventClassApplication, kEventAppActivated };
    InstallEventHandler(GetApplicationEventTarget(),
        [](EventHandlerCallRef, EventRef, void* host) -> OSStatus {
            static_cast<Host*>(host)->Activate();
            return eventNotHandledErr;
        },
        1, &activated, this, &mActivation);
}

Host::~Host()
{
    // Removed first, so no activation reaches a host that is being destroyed.
    if (mActivation)
        RemoveEventHandler(mActivation);
    // The panes stay with their modules, which are never unloaded; their views leave the window.
    for (auto& pane : mPanes)
        if (NSView* view = pane->object->mainView())
            view->removeFromSuperview();
    if (mWindow && IsValidWindowPtr(mWindow))
        DisposeWindow(mWindow);
    // Kept for the process: a pane may still be a timer's target, and its code is never unloaded.
    static auto* kept = new std::vector<std::shared_ptr<NSPreferencePane>>;
    for (auto& pane : mPanes)
        kept->push_back(std::move(pane->object));
}

// The method is recorded before the call, so the dump also lists calls that threw; the pool ends
// when Call returns, after any catch.
template <class F>
void Host::Call(Pane& pane, const char* method, F&& call)
{
    mCalls.push_back(method);
    NSAutoreleasePool pool;
    try {
        call();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "PrefPaneHost: %s of %s threw: %s\n", method, pane.name.c_str(), error.what());
    } catch (...) {
        std::fprintf(stderr, "PrefPaneHost: %s of %s threw\n", method, pane.name.c_str());
    }
}

bool Host::Load(const fs::path& path)
{
    const auto skip = [&](const char* why) {
        std::fprintf(stderr, "PrefPaneHost: pane %s skipped: %s\n", path.c_str(), why);
        std::fflush(stderr);
        return false;
    };
    CFStringRef bundlePath = standin::cf::CreateStringUtf8(path.string());
    NSBundle* bundle = NSBundle::bundleWithPath(bundlePath);
    CFRelease(bundlePath);
    if (!bundle)
        return skip("not a bundle");
    const standin::cocoa::ObjCClass* principal = bundle->principalClass();
    if (!principal)
        return skip("no loadable module or no known principal class");
    auto pane = std::make_unique<Pane>();
    pane->path = path;
    pane->bundle = bundle;
    // The display name is the Info dictionary's bundle name when that is a string, otherwise the
    // folder stem: "Sound.prefPane" gives "Sound".
    CFTypeRef name = bundle->objectForInfoDictionaryKey(kCFBundleNameKey);
    pane->name = name && CFGetTypeID(name) == CFStringGetTypeID() ? standin::cf::ToUtf8(static_cast<CFStringRef>(name))
                                                                   : path.stem().string();
    std::shared_ptr<NSObject> object;
    try {
        object = principal->alloc();
    } catch (...) {
        return skip("its principal class could not be made");
    }
    pane->object = std::dynamic_pointer_cast<NSPreferencePane>(object);
    if (!pane->object)
        return skip("its principal class is no preference pane");
    bool initialised = false;
    // A throwing initWithBundle: leaves initialised false, so the pane is skipped as for nil,
    // though the call still shows in mCalls.
    Call(*pane, "initWithBundle:", [&] { initialised = pane->object->initWithBundle(bundle) != nullptr; });
    if (!initialised)
        return skip("initWithBundle: answered nil");
    // A throwing loadMainView is only logged and the pane is kept; later code checks mainView for
    // null.
    Call(*pane, "loadMainView", [&] { pane->object->loadMainView(); });
    // Only here does a pane get an index, so skipped bundles leave no gap in the numbering.
    mPanes.push_back(std::move(pane));
    return true;
}

bool Host::Select(std::size_t index)
{
    if (index >= mPanes.size())
        return false;
    Pane& pane = *mPanes[index];
    // Selecting the selected pane again succeeds with no pane calls.
    if (mSelected == &pane)
        return true;
    // A refused deselection keeps the current pane, and the new one gets no calls.
    if (mSelected && !Deselect())
        return false;
    Call(pane, "willSelect", [&] { pane.object->willSelect(); });
    HIViewRef content = nullptr;
    HIViewFindByID(HIViewGetRoot(mWindow), kHIViewWindowContentID, &content);
    if (NSView* view = pane.object->mainView())
        view->addToView(content);
    CFStringRef title = standin::cf::CreateStringUtf8(pane.name);
    SetWindowTitleWithCFString(mWindow, title);
    CFRelease(title);
    ShowWindow(mWindow);
    SelectWindow(mWindow);
    // Both pointers are set before didSelect, so the pane is already the selected one while that
    // call runs.
    mSelected = &pane;
    mLastSelected = &pane;
    Call(pane, "didSelect", [&] { pane.object->didSelect(); });
    return true;
}

bool Host::Deselect()
{
    if (!mSelected)
        return false;
    Pane& pane = *mSelected;
    // Starts as cancel, so a shouldUnselect that throws keeps the pane selected.
    NSPreferencePaneUnselectReply reply = NSUnselectCancel;
    Call(pane, "shouldUnselect", [&] { reply = pane.object->shouldUnselect(); });
    if (reply != NSUnselectNow)
        return false;
    Call(pane, "willUnselect", [&] { pane.object->willUnselect(); });
    if (NSView* view = pane.object->mainView())
        view->removeFromSuperview();
    // mLastSelected keeps the pane, so FirstView and the dump still read its controls after it
    // leaves.
    mSelected = nullptr;
    Call(pane, "didUnselect", [&] { pane.object->didUnselect(); });
    SetWindowTitleWithCFString(mWindow, CFSTR("System Preferences"));
    return true;
}

void Host::Activate()
{
    NSAutoreleasePool pool;
    try {
        NSNotificationCenter::defaultCenter().postNotificationName(NSApplicationWillBecomeActiveNotification, nullptr);
    } catch (...) {
        std::fprintf(stderr, "PrefPaneHost: an observer of the activation threw\n");
    }
}

HIViewRef Host::FirstView(ControlKind kind) const
{
    const Pane* shown = mSelected ? mSelected : mLastSelected;
    if (!shown || !shown->object->mainView())
        return nullptr;
    return FindKind(shown->object->mainView()->view(), kind);
}

bool Host::SendAction(const std::string& name)
{
    if (!mSelected)
        return false;
    NSObject::Action action;
    // If actionNamed throws, action stays empty and the answer is false; a found action is
    // recorded in mCalls under its own name.
    Call(*mSelected, "actionNamed", [&] { action = mSelected->object->actionNamed(name); });
    if (!action)
        return false;
    Call(*mSelected, name.c_str(), [&] { action(nullptr); });
    return true;
}

bool Host::ClickButton()
{
    HIViewRef button = FirstView({ kControlKindSignatureApple, kControlKindPushButton });
    if (!button)
        return false;
    HIRect frame {};
    HIViewGetBounds(button, &frame);
    // The middle in the button's own coordinates, converted to window coordinates, then offset by
    // the window's global bounds to give a screen point; Point takes the vertical first.
    HIPoint middle { frame.size.width / 2, frame.size.height / 2 };
    HIViewConvertPoint(&middle, button, nullptr);
    NSAutoreleasePool pool;
    try {
        // As a person presses it: mouse input at that point of the screen.
        Rect bounds {};
        GetWindowBounds(mWindow, kWindowGlobalPortRgn, &bounds);
        standin::toolkit::PressAtPoint(Point { SInt16(bounds.top + middle.y), SInt16(bounds.left + middle.x) });
    } catch (...) {
        std::fprintf(stderr, "PrefPaneHost: the button's action threw\n");
    }
    return true;
}

bool Host::AnswerSheet(int button) { return standin::cocoa::AnswerAlertSheet(mWindow, button); }

std::string Host::Dump() const
{
    std::ostringstream out;
    out << "panes=" << mPanes.size() << "\n";
    for (std::size_t i = 0; i < mPanes.size(); ++i)
        out << "pane." << i << "=" << mPanes[i]->name << "|" << mPanes[i]->path.string() << "\n";
    out << "selected=" << (mSelected ? mSelected->name : std::string()) << "\n";
    out << "window.title=" << Utf8([&] {
        CFStringRef title = nullptr;
        CopyWindowTitleAsCFString(mWindow, &title);
        return title;
    }()) << "\n";
    out << "window.visible=" << (IsWindowVisible(mWindow) ? 1 : 0) << "\n";
    for (std::size_t i = 0; i < mCalls.size(); ++i)
        out << "call." << i << "=" << mCalls[i] << "\n";
    if (HIViewRef button = FirstView({ kControlKindSignatureApple, kControlKindPushButton })) {
        CFStringRef title = nullptr;
        CopyControlTitleAsCFString(button, &title);
        out << "button.title=" << Escaped(Utf8(title)) << "\n";
        out << "button.enabled=" << (IsControlEnabled(button) ? 1 : 0) << "\n";
    }
    if (HIViewRef status = FirstView({ kControlKindSignatureApple, kControlKindStaticText })) {
        CFStringRef text = nullptr;
        // The static text's string is read into `text`, and Utf8 releases it.
        GetControlData(status, 0, kControlStaticTextCFStringTag, sizeof text, &text, nullptr);
        out << "status=" << Escaped(Utf8(text)) << "\n";
    }
    for (const auto& [name, count] : NSNotificationCenter::defaultCenter().observerCounts())
        out << "observers." << name << "=" << count << "\n";
    const auto timers = NSTimer::scheduledTimers();
    out << "timers=" << timers.size() << "\n";
    char number[64];
    for (std::size_t i = 0; i < timers.size(); ++i) {
        std::snprintf(number, sizeof number, "%.3f|%s|%.3f", timers[i]->timeInterval(),
            timers[i]->repeats() ? "repeats" : "once", timers[i]->fireDate() - standin::Clock::Now());
        out << "timer." << i << "=" << number << "\n";
    }
    const auto sheets = standin::cocoa::AlertSheetsShown();
    out << "sheets=" << sheets.size() << "\n";
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        std::string buttons;
        for (const auto& button : sheets[i].buttons)
            buttons += (buttons.empty() ? "" : ",") + button;
        out << "sheet." << i << ".title=" << Escaped(sheets[i].title) << "\n";
        out << "sheet." << i << ".message=" << Escaped(sheets[i].message) << "\n";
        out << "sheet." << i << ".buttons=" << buttons << "\n";
        out << "sheet." << i << ".window=" << (sheets[i].window == mWindow ? "host" : "other") << "\n";
        out << "sheet." << i << ".answered=" << (sheets[i].answered ? std::to_string(sheets[i].answer) : "no") << "\n";
    }
    const auto launches = standin::launch::Launches();
    out << "launches=" << launches.size() << "\n";
    for (std::size_t i = 0; i < launches.size(); ++i)
        out << "launch." << i << "=" << launches[i].executable << "\n";
    std::snprintf(number, sizeof number, "%.3f", standin::Clock::Now());
    out << "clock=" << number << (standin::Clock::IsVirtual() ? "|virtual" : "|real") << "\n";
    return out.str();
}

}
