#include "probe_pane_bundle.h"

#include <standin/cocoa.h>
#include <standin/launch.h>
#include <standin/loop.h>
#include <standin/process/registry.h>
#include <testsupport/temp_environment.h>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Builds a CFString from UTF-8 and hands it to the current autorelease pool, so callers never
// CFRelease it; an NSAutoreleasePool must be open before the first call.
CFStringRef Text(const std::string& text) { return static_cast<CFStringRef>(NSAutorelease(standin::cf::CreateStringUtf8(text))); }
// A null string becomes "<nil>", so a check against an expected text still prints readable output
// instead of dereferencing null.
std::string Utf8(CFStringRef text) { return text ? standin::cf::ToUtf8(text) : std::string("<nil>"); }

// Depth-first search that checks each child before that child's own subviews and returns the first
// view whose control kind matches, or nullptr when none does.
HIViewRef FindKind(HIViewRef view, OSType kind)
{
    for (HIViewRef child = HIViewGetFirstSubview(view); child; child = HIViewGetNextView(child)) {
        // Zero-initialized, so a child whose kind is not filled in compares as kind 0 and does not
        // match by leftover data.
        ControlKind found {};
        GetControlKind(child, &found);
        if (found.kind == kind)
            return child;
        if (HIViewRef deeper = FindKind(child, kind))
            return deeper;
    }
    return nullptr;
}

std::string StaticText(HIViewRef view)
{
    CFStringRef text = nullptr;
    // The static text's CFString comes back retained, so it is released once its UTF-8 copy is
    // taken.
    GetControlData(view, 0, kControlStaticTextCFStringTag, sizeof text, &text, nullptr);
    std::string value = Utf8(text);
    if (text)
        CFRelease(text);
    return value;
}

// Shared target for the timer and notification tests: tick counts firings, heard records
// notification names, and removeOther unregisters another observer from inside a post.
class Counter : public NSObject {
public:
    void tick(NSTimer* timer)
    {
        ++ticks;
        // The count is checked after the increment, so with stopAt 2 the second firing invalidates
        // the timer; with stopAt 0 the count never triggers it.
        if (ticks == stopAt)
            timer->invalidate();
    }
    void heard(NSNotification* notification) { names.push_back(Utf8(notification->name)); }
    void removeOther(NSNotification*) { NSNotificationCenter::defaultCenter().removeObserver(other); }
    int ticks = 0;
    int stopAt = 0;
    std::vector<std::string> names;
    NSObject* other = nullptr;
};

}

TEST(CocoaPane, BundlesAnswerTheirInformationExecutablesAndStrings)
{
    trelvo::test::TempEnvironment env;
    NSAutoreleasePool pool;
    // The accented name sends non-ASCII text through CFBundleName, the executable's file name and
    // its returned path.
    const fs::path bundle = cocoa_test::MakeProbePaneBundle(env.root(), "Réglages");
    fs::create_directories(env.root() / "Plain");

    EXPECT_EQ(NSBundle::bundleWithPath(Text((env.root() / "none.prefPane").string())), nullptr);
    EXPECT_EQ(NSBundle::bundleWithPath(Text((env.root() / "Plain").string())), nullptr);
    // A missing path, a plain folder that is not a pane bundle and a null path all give no bundle.
    EXPECT_EQ(NSBundle::bundleWithPath(nullptr), nullptr);
    NSBundle* pane = NSBundle::bundleWithPath(Text(bundle.string()));
    ASSERT_NE(pane, nullptr);
    // A trailing slash names the same bundle and yields the very same NSBundle object.
    EXPECT_EQ(NSBundle::bundleWithPath(Text(bundle.string() + "/")), pane);

    EXPECT_EQ(Utf8(static_cast<CFStringRef>(pane->objectForInfoDictionaryKey(CFSTR("CFBundleName")))), "Réglages");
    EXPECT_EQ(pane->objectForInfoDictionaryKey(CFSTR("Missing")), nullptr);
    EXPECT_EQ(Utf8(pane->pathForAuxiliaryExecutable(CFSTR("Réglages"))), (bundle / "Contents/MacOS/Réglages").string());
    EXPECT_EQ(pane->pathForAuxiliaryExecutable(CFSTR("Other")), nullptr);
    // A name that climbs out of MacOS and back in finds nothing, even though it would reach the
    // real executable.
    EXPECT_EQ(pane->pathForAuxiliaryExecutable(CFSTR("../MacOS/Réglages")), nullptr);

    struct Case {
        CFStringRef key;
        CFStringRef value;
        const char* expected;
    };
    // The key in Localizable.strings gives its value; a missing key falls back to the key itself
    // when the default is null or empty, and to the default only when it is non-empty.
    for (const Case& c : { Case { CFSTR("Greeting"), nullptr, "Hello" }, Case { CFSTR("Missing"), nullptr, "Missing" },
             Case { CFSTR("Missing"), CFSTR(""), "Missing" }, Case { CFSTR("Missing"), CFSTR("Dflt"), "Dflt" } })
        EXPECT_EQ(Utf8(pane->localizedStringForKey(c.key, c.value, nullptr)), c.expected) << Utf8(c.key);

    // A nil argument to %@ prints as "(null)".
    EXPECT_EQ(Utf8(NSString::stringWithFormat(CFSTR("%@.app/"), nullptr)), "(null).app/");
    EXPECT_EQ(Utf8(NSString::stringWithFormat(CFSTR("%@ is %@"), CFSTR("it"), CFSTR("on"))), "it is on");
}

TEST(CocoaPane, PrincipalClassComesFromTheModuleItsBundleLoads)
{
    trelvo::test::TempEnvironment env;
    NSAutoreleasePool pool;
    NSBundle* probe = NSBundle::bundleWithPath(Text(cocoa_test::MakeProbePaneBundle(env.root(), "Probe").string()));
    ASSERT_NE(probe, nullptr);
    // The module stays unloaded until principalClass is first asked for.
    EXPECT_FALSE(probe->isLoaded());
    const standin::cocoa::ObjCClass* principal = probe->principalClass();
    ASSERT_NE(principal, nullptr);
    EXPECT_TRUE(probe->isLoaded());
    EXPECT_EQ(principal->name, "ProbePane");
    // The class is found by name in the global class table after the module's NS_REGISTER_CLASS
    // runs on load.
    EXPECT_EQ(standin::cocoa::LookUpClass("ProbePane"), principal);
    EXPECT_NE(std::dynamic_pointer_cast<NSPreferencePane>(principal->alloc()), nullptr);

    // An unknown class, a damaged module and a bundle without executable give no class.
    NSBundle* unknown = NSBundle::bundleWithPath(
        Text(cocoa_test::MakeProbePaneBundle(env.root(), "Unknown", "", "NoSuchPane").string()));
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->principalClass(), nullptr);
    const fs::path damaged = cocoa_test::MakeProbePaneBundle(env.root(), "Damaged");
    // The executable is replaced by plain text, so loading it as a module fails.
    fs::remove(damaged / "Contents/MacOS/Damaged");
    std::ofstream(damaged / "Contents/MacOS/Damaged") << "not a module";
    EXPECT_EQ(NSBundle::bundleWithPath(Text(damaged.string()))->principalClass(), nullptr);
    const fs::path empty = cocoa_test::MakeProbePaneBundle(env.root(), "Empty");
    fs::remove(empty / "Contents/MacOS/Empty");
    EXPECT_EQ(NSBundle::bundleWithPath(Text(empty.string()))->principalClass(), nullptr);
}

TEST(CocoaPane, NibViewsConnectToTheirOwnerAndAButtonSendsItsAction)
{
    trelvo::test::TempEnvironment env;
    NSAutoreleasePool pool;
    NSBundle* probe = NSBundle::bundleWithPath(Text(cocoa_test::MakeProbePaneBundle(env.root(), "Probe").string()));
    auto pane = std::dynamic_pointer_cast<NSPreferencePane>(probe->principalClass()->alloc());
    // initWithBundle returns the pane itself; mainView stays null until loadMainView, and a second
    // load returns the same view.
    ASSERT_EQ(pane->initWithBundle(probe), pane.get());
    EXPECT_EQ(pane->mainView(), nullptr);
    NSView* main = pane->loadMainView();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(pane->loadMainView(), main);

    // Rect is top, left, bottom, right: 200 high and 400 wide, room for the nib's 300 by 80 main
    // view.
    const Rect bounds { 0, 0, 200, 400 };
    WindowRef window = nullptr;
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowCompositingAttribute, &bounds, &window), noErr);
    HIViewRef content = nullptr;
    HIViewFindByID(HIViewGetRoot(window), kHIViewWindowContentID, &content);
    // Adding the view to the window's content view is what gives it a window.
    main->addToView(content);
    EXPECT_EQ(main->window(), window);
    HIViewRef text = FindKind(main->view(), kControlKindStaticText);
    ASSERT_NE(text, nullptr);

    // The connected button; the unconnected one (an action the owner lacks) does nothing.
    standin::toolkit::ClickInWindow(window, { 60, 22 });
    // The probe sets "pressed &1" through setTitleWithMnemonic, which drops the ampersand.
    EXPECT_EQ(StaticText(text), "pressed 1");
    standin::toolkit::ClickInWindow(window, { 200, 22 });
    // The Loose button's action, nothing:, has no handler in the pane, so the count stays at 1.
    EXPECT_EQ(StaticText(text), "pressed 1");
    // The first push button found is Press; once it is disabled, a click on it no longer sends
    // press:.
    DisableControl(FindKind(main->view(), kControlKindPushButton));
    standin::toolkit::ClickInWindow(window, { 60, 22 });
    EXPECT_EQ(StaticText(text), "pressed 1");

    main->removeFromSuperview();
    EXPECT_EQ(main->window(), nullptr);
    DisposeWindow(window);
}

TEST(CocoaPane, NotificationsReachTheirObserversUntilRemoved)
{
    NSAutoreleasePool pool;
    auto& center = NSNotificationCenter::defaultCenter();
    Counter named, any, remover;
    center.addObserver(&named, &Counter::heard, NSApplicationWillBecomeActiveNotification, nullptr);
    // named hears "Other" only when the sender is &any, while any hears every name from every
    // sender.
    center.addObserver(&named, &Counter::heard, CFSTR("Other"), &any); // only from that sender
    center.addObserver(&any, &Counter::heard, nullptr, nullptr);
    // any's registration with a nil name is not counted under this name, so the count is 1.
    EXPECT_EQ(center.observerCounts()["NSApplicationWillBecomeActiveNotification"], 1u);

    center.postNotificationName(NSApplicationWillBecomeActiveNotification, nullptr);
    center.postNotificationName(CFSTR("Other"), nullptr);
    center.postNotificationName(CFSTR("Other"), &any);
    EXPECT_EQ(named.names, (std::vector<std::string> { "NSApplicationWillBecomeActiveNotification", "Other" }));
    // named missed the "Other" posted without a sender; any heard all three posts.
    EXPECT_EQ(any.names.size(), 3u);

    // Every registration goes at once; an observer removed during a post is not called.
    center.removeObserver(&named);
    remover.other = &any;
    center.removeObserver(&any);
    // remover is registered before any, so it runs first during the same post and removes any,
    // which is then never called; any stays at 3.
    center.addObserver(&remover, &Counter::removeOther, CFSTR("Again"), nullptr);
    center.addObserver(&any, &Counter::heard, CFSTR("Again"), nullptr);
    center.postNotificationName(CFSTR("Again"), nullptr);
    center.postNotificationName(NSApplicationWillBecomeActiveNotification, nullptr);
    EXPECT_EQ(named.names.size(), 2u);
    EXPECT_EQ(any.names.size(), 3u);
    center.removeObserver(&remover);
    // Once remover goes, no name is left in the table, not even with a zero count.
    EXPECT_TRUE(center.observerCounts().empty());
}

TEST(CocoaPane, TimersFireOnTheVirtualClockAndKeepTheirTargetUntilInvalidated)
{
    NSAutoreleasePool pool;
    standin::Clock::UseVirtual(true);
    auto counter = std::make_shared<Counter>();
    counter->stopAt = 2;
    std::weak_ptr<Counter> watch = counter;
    NSTimer* repeating = NSTimer::scheduledTimerWithTimeInterval(5.0, counter.get(), &Counter::tick, nullptr, YES);
    auto oneShot = std::make_shared<Counter>();
    NSTimer::scheduledTimerWithTimeInterval(1.0, oneShot.get(), &Counter::tick, nullptr, NO);
    // The test's own reference is dropped; only the scheduled timer keeps the target alive.
    counter.reset();
    ASSERT_FALSE(watch.expired());
    ASSERT_EQ(NSTimer::scheduledTimers().size(), 2u);
    EXPECT_DOUBLE_EQ(repeating->timeInterval(), 5.0);
    EXPECT_TRUE(repeating->repeats());

    // Moves the virtual clock, then runs the main loop until a pass does no work, so every timer
    // due by then has fired before the checks.
    const auto advance = [](double seconds) {
        standin::Clock::Advance(seconds);
        while (standin::RunLoop::Main().RunOnce(0)) {
        }
    };
    // After 4.9 s the one-shot timer, due at 1.0 s, has fired and left the schedule; the repeating
    // one, due at 5.0 s, has not.
    advance(4.9);
    EXPECT_EQ(watch.lock()->ticks, 0);
    EXPECT_EQ(oneShot->ticks, 1);
    EXPECT_EQ(NSTimer::scheduledTimers().size(), 1u);
    // At 5.1 s the repeating timer fires once; at 10.1 s it fires a second time, reaches stopAt
    // and invalidates itself.
    advance(0.2);
    EXPECT_EQ(watch.lock()->ticks, 1);
    advance(5.0);
    // The second tick invalidated the timer, which let its target go.
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(NSTimer::scheduledTimers().empty());
    // With no timer left, a further 20 s fires nothing; the real clock is then restored for later
    // tests.
    advance(20.0);
    standin::Clock::UseVirtual(false);
}

TEST(CocoaPane, AlertSheetsShowOnTheirWindowUntilAButtonAnswers)
{
    NSAutoreleasePool pool;
    const Rect bounds { 0, 0, 200, 400 };
    WindowRef window = nullptr;
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowCompositingAttribute, &bounds, &window), noErr);
    // The shown-sheet lists add up across tests, so only growth from these counts is checked.
    const auto before = standin::cocoa::AlertSheetsShown().size();
    const auto toolkitBefore = standin::toolkit::SheetsShown().size();
    // "%@" takes the message argument and "%%" becomes "%", which gives "line one \nline two and
    // 100%".
    NSBeginInformationalAlertSheet(CFSTR("Title"), nullptr, nullptr, nullptr, window, nullptr, nullptr, nullptr,
        nullptr, CFSTR("%@ and 100%%"), CFSTR("line one \nline two"));
    // An alert without a window records no sheet, so each list grows by one only.
    NSBeginInformationalAlertSheet(CFSTR("Nowhere"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
        nullptr, CFSTR("no window"));
    auto sheets = standin::cocoa::AlertSheetsShown();
    ASSERT_EQ(sheets.size(), before + 1);
    EXPECT_EQ(standin::toolkit::SheetsShown().size(), toolkitBefore + 1);
    EXPECT_EQ(sheets.back().title, "Title");
    EXPECT_EQ(sheets.back().message, "line one \nline two and 100%");
    // When every button title is null, the sheet has a single "OK" button.
    EXPECT_EQ(sheets.back().buttons, std::vector<std::string> { "OK" });
    EXPECT_EQ(sheets.back().window, window);

    // The alternate return names a button this sheet lacks, so it is refused and the sheet stays
    // open.
    EXPECT_FALSE(standin::cocoa::AnswerAlertSheet(window, NSAlertAlternateReturn)); // there is no such button
    EXPECT_TRUE(standin::cocoa::AnswerAlertSheet(window));
    // A sheet that has already been answered cannot be answered again.
    EXPECT_FALSE(standin::cocoa::AnswerAlertSheet(window));
    EXPECT_TRUE(standin::cocoa::AlertSheetsShown().back().answered);
    DisposeWindow(window);
}

TEST(CocoaPane, WorkspaceLaunchesABundleOnlyOnceWithOrWithoutItsFinalSlash)
{
    trelvo::test::TempEnvironment env;
    NSAutoreleasePool pool;
    // The launch records are cleared so the counts below start at zero.
    standin::launch::ResetRecords();
    const fs::path app = env.root() / "Aperçu.app";
    fs::create_directories(app / "Contents/MacOS");
    std::ofstream(app / "Contents/Info.plist")
        << "<plist version=\"1.0\"><dict><key>CFBundleExecutable</key><string>StandinHelperApp</string></dict></plist>";
    // The Info.plist names StandinHelperApp, so the helper program built for the tests is copied
    // in under that name.
    fs::copy_file(STANDIN_HELPER_APP, app / "Contents/MacOS/StandinHelperApp");
    const fs::path broken = env.root() / "Broken.app";
    fs::create_directories(broken / "Contents/MacOS");
    // Broken has no Info.plist and its script lacks execute permission.
    std::ofstream(broken / "Contents/MacOS/Broken") << "#!/bin/sh\n"; // not executable
    fs::create_directories(env.root() / "Folder");

    auto& workspace = NSWorkspace::sharedWorkspace();
    ASSERT_EQ(workspace.launchApplication(Text(app.string() + "/")), YES);
    auto launches = standin::launch::Launches();
    ASSERT_EQ(launches.size(), 1u);
    // The launch returned once the program had registered.
    EXPECT_TRUE(standin::FindProcess(launches[0].pid).has_value());
    // The bundle without its final slash is recognized as already running: the call returns YES
    // but launches nothing more.
    EXPECT_EQ(workspace.launchApplication(Text(app.string())), YES);
    EXPECT_EQ(standin::launch::Launches().size(), 1u);

    EXPECT_EQ(workspace.launchApplication(Text(broken.string())), NO);
    EXPECT_EQ(workspace.launchApplication(Text((env.root() / "Folder").string())), NO);
    // The text that a nil name formats to with "%@.app/" names no bundle and is refused.
    EXPECT_EQ(workspace.launchApplication(Text("(null).app/")), NO);
    EXPECT_EQ(standin::launch::Launches().size(), 1u);
    // Ends the helper process that the one launch started.
    kill(launches[0].pid, SIGTERM);
}
