// The plug-in's host-facing implementations in the host model: its actions, dialog, script
// provider, start-up and shut-down, banner and bundle look-up.

#include "HudletMac.h"
#include "IDSetTrelvoBundle.h"
#include "IDSplashScreenMgr.h"
#include "IDTrelvoConfig.h"
#include "QvxMacUtils.h"
#include "TrelvoID.h"
#include "TrelvoPlugIn.h"

#include "support/runtime_support.h"

#include "standin/cf.h"
#include "standin/cocoa.h"
#include "standin/events.h"
#include "standin/pagelayout.h"
#include "standin/pagelayout/host_ui.h"
#include "standin/pagelayout/model.h"
#include "standin/toolkit/windows.h"
#include "testsupport/temp_environment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

DEFINE_PLUGIN_IMPLEMENTATION_TABLE()
std::unique_ptr<PISocketServer> gSocketSvr;

namespace standin::pagelayout {

// PrintTo overloads in the records' own namespace are found by gtest through argument-dependent
// lookup, so a failing EXPECT_EQ prints an alert's fields rather than raw bytes.
void PrintTo(const AlertRecord& alert, std::ostream* out)
{
    *out << alert.kind << " \"" << alert.text << "\" buttons";
    for (const auto& button : alert.buttons)
        *out << " \"" << button << "\"";
    *out << " default " << alert.defaultButton << " answer " << alert.answer;
}

void PrintTo(const DialogRecord& dialog, std::ostream* out)
{
    *out << std::hex << dialog.plugin << " " << dialog.kind << std::dec << " " << dialog.number << " " << dialog.locale
         << " mode " << dialog.mode << " " << dialog.outcome << (dialog.opened ? " opened" : "");
}

}

namespace {

namespace fs = std::filesystem;
using standin::pagelayout::AlertRecord;
using standin::pagelayout::Boss;
using standin::pagelayout::DialogRecord;
using standin::pagelayout::HostUI;
using standin::pagelayout::Model;

// The same text the host commands test expects from the About item in the real host.
const char* const kAboutText = "Trelvo for InDesign 1.2.0: drive the layout with the Trelvo device.";
const fs::path kBundle = TRELVO_INDESIGN_BUNDLE;

// Linear search of the plug-in's implementation table by id; an id not in it throws, which gtest
// reports as a failure of the test or set-up that asked.
const ImplementationEntry& Entry(ImplementationID id)
{
    for (const ImplementationEntry& entry : PlugInImplementationTable()) {
        if (entry.id == id)
            return entry;
    }
    throw std::runtime_error("implementation not in the plug-in's table");
}

// A boss of the plug-in's with one implementation, as its declarations make it.
Boss* MakeBoss(PMIID iid, ImplementationID id)
{
    // Every boss made here has the same class id whatever implementation it carries; the caller
    // holds the boss's reference and releases it, as SetUp does once the boss is declared.
    Boss* boss = Boss::Create(ClassID(0xC2D10));
    boss->Add(iid, Entry(id).create(boss), Entry(id).destroy);
    return boss;
}

// The path of the bundle qvx::GetBundle holds now, used to see which bundle the look-up chose.
std::string CurrentBundlePath() { return standin::cf::BundlePath(qvx::GetBundle().Get()); }

class HostIntegration : public ::testing::Test {
protected:
    // Each test starts from a reset model with the plug-in's strings, configure dialog, four
    // actions, script provider and bundle declared, and the Cocoa objects made from gTools.
    void SetUp() override
    {
        Model::Reset();
        HostUI::AddStringsBundle(kBundle);
        HostUI::DeclareDialog(kTrelvoPluginID, kViewRsrcType, kTrelvoConfigDialogRsrcID,
            { { IDialogController::kDefaultIID, Entry(kTrelvoDialogControllerImpl) },
                { IObserver::kDefaultIID, Entry(kTrelvoDialogObserverImpl) } });
        Boss* actions = MakeBoss(IActionComponent::kDefaultIID, kTrelvoActionComponentImpl);
        // All four actions share one action component; each is declared under a menu path built
        // from its numeric id.
        for (ActionID action : { kTrelvoAboutActionID, kTrelvoSeparatorActionID, kTrelvoAboutMenuActionID, kTrelvoConfigActionID })
            HostUI::DeclareAction(action, "Main:Help:Trelvo " + std::to_string(action.Get()), actions);
        actions->Release();
        Boss* scripts = MakeBoss(IScriptProvider::kDefaultIID, kTrelvoScriptProviderImpl);
        // The provider is declared for the event eSpk and the property pRsp only; other events
        // reach it as unsupported.
        HostUI::DeclareScriptProvider(scripts, { 'eSpk' }, { 'pRsp' });
        scripts->Release();
        qvx::SetBundle(CFSTR(TRELVO_INDESIGN_BUNDLE));
        InitCocoaObjects(gTools);
    }
    void TearDown() override
    {
        // The configuration window a test may have shown is hidden before the reset, so the next
        // test's ConfigWindowShown starts false.
        if (IDTrelvoConfigController* controller = defaultAttrConfigController())
            HideWindow(controller->window());
        Model::Reset();
    }

    static void Perform(ActionID action)
    {
        // The action manager is queried from the host's application; without one the test fails
        // here.
        InterfacePtr<IActionManager> manager(InterfacePtr<IApplication>(QueryHostApplication()).get());
        ASSERT_TRUE(manager);
        manager->PerformAction(GetActiveContext(), action);
    }

    static bool ConfigWindowShown()
    {
        IDTrelvoConfigController* controller = defaultAttrConfigController();
        // Only a loaded window is asked about visibility; a controller whose window was never
        // loaded counts as not shown.
        return controller && controller->isWindowLoaded() && IsWindowVisible(controller->window());
    }

    trelvo::test::TempEnvironment env;
    // Declared after env, so the pool is drained before the temporary environment goes away.
    NSAutoreleasePool pool;
};

TEST_F(HostIntegration, BothAboutActionsShowTheAboutTextWithOneOKButtonAndTheSeparatorDoesNothing)
{
    // Kind, text, buttons, default button 1 and answer 1; the separator adds no alert, so exactly
    // two equal alerts are expected.
    const AlertRecord about { "modal", kAboutText, { "OK" }, 1, 1 };
    Perform(kTrelvoAboutActionID);
    Perform(kTrelvoSeparatorActionID);
    Perform(kTrelvoAboutMenuActionID);
    EXPECT_EQ(HostUI::Alerts(), (std::vector<AlertRecord> { about, about }));
    EXPECT_TRUE(HostUI::Dialogs().empty());
    EXPECT_FALSE(ConfigWindowShown());
}

TEST_F(HostIntegration, TheConfigureActionMakesTheHostDialogUnopenedAndShowsTheFavouritesWindow)
{
    Perform(kTrelvoConfigActionID);
    // The host's record of the configure dialog: made but with opened false, while the favourites
    // window is what becomes visible.
    const DialogRecord made { 0xC2D00, 'VIEW', 250, "enUS", 1, "created", false };
    EXPECT_EQ(HostUI::Dialogs(), (std::vector<DialogRecord> { made }));
    EXPECT_TRUE(ConfigWindowShown());
    EXPECT_TRUE(HostUI::Alerts().empty());
}

TEST_F(HostIntegration, WithDialogsRefusedTheConfigureActionDoesNothing)
{
    // With refusal on, the host still records one dialog request, but its outcome is refused and
    // no window is shown.
    HostUI::RefuseDialogs(true);
    Perform(kTrelvoConfigActionID);
    ASSERT_EQ(HostUI::Dialogs().size(), 1u);
    EXPECT_EQ(HostUI::Dialogs().front().outcome, "refused");
    EXPECT_FALSE(ConfigWindowShown());
}

TEST_F(HostIntegration, TheSpeakEventShowsItsTextUntranslatedAndTheResponseIsOnlyRead)
{
    // The string key is passed as the pSed text and comes back untranslated in the alert; the
    // event without pSed returns kScriptParameterMissing and adds no alert, so only one alert is
    // recorded.
    EXPECT_EQ(HostUI::ScriptEvent('eSpk', { { 'pSed', kTrelvoAboutBoxStringKey } }), kSuccess);
    EXPECT_EQ(HostUI::ScriptEvent('eSpk', {}), kScriptParameterMissing);
    EXPECT_EQ(HostUI::Alerts(),
        (std::vector<AlertRecord> { { "information", kTrelvoAboutBoxStringKey, { "OK" }, 1, 1 } }));
    EXPECT_EQ(HostUI::ScriptEvent('eHid', { { 'pSed', "x" } }), kScriptEventNotSupported);

    EXPECT_EQ(HostUI::ScriptProperty('pRsp', true), kSuccess);
    EXPECT_EQ(HostUI::ScriptProperty('pRsp', false, "Hi"), kFailure);
    const auto scripts = HostUI::Scripts();
    // Five records: the two eSpk events, the eHid event, the get and the set; the get read a fixed
    // response, the set left it empty.
    ASSERT_EQ(scripts.size(), 5u);
    EXPECT_EQ(scripts[3].response, "Hello back to you");
    EXPECT_EQ(scripts[4].response, "");
}

TEST_F(HostIntegration, ShutdownStopsTheCommandServerAndReleasesIt)
{
    const int port = runtime_test::FreePort();
    // The server listens on a free port and is started before the shut-down service exists.
    gSocketSvr = std::make_unique<PISocketServer>(nullptr, short(port));
    ASSERT_TRUE(PISocketServer::start());
    InterfacePtr<IStartupShutdownService> service(
        MakeBoss(IStartupShutdownService::kDefaultIID, kTrelvoStartupShutdownImpl), IStartupShutdownService::kDefaultIID);
    service->Release(); // the boss's own count: the pointer holds the one left
    // Shutdown must both stop the server and reset gSocketSvr; a connection attempt afterwards
    // must then fail.
    service->Shutdown();
    EXPECT_EQ(gSocketSvr, nullptr);
    const int fd = runtime_test::RawConnect(port);
    EXPECT_LT(fd, 0) << "the port still accepts connections";
    if (fd >= 0)
        close(fd);
}

// Runs trl::IDSetTrelvoBundle against a main bundle built under the temporary home, checking both
// its messages and the bundle it leaves current.
class BundleLookUp : public HostIntegration {
protected:
    // A host application bundle whose executable lies at `folder`/Contents/MacOS/PageLayoutHost.
    void MainBundleAt(const fs::path& app)
    {
        fs::create_directories(app / "Contents/MacOS");
        std::ofstream(app / "Contents/MacOS/PageLayoutHost") << "";
        std::ofstream(app / "Contents/Info.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>CFBundleIdentifier</key><string>org.trelvo.standin.PageLayoutHost</string>"
               "<key>CFBundleExecutable</key><string>PageLayoutHost</string></dict></plist>\n";
        // The main bundle path is redirected to the application made here; TearDown sets it back
        // to empty before the base tear-down.
        standin::cf::SetMainBundlePath(app.string());
    }
    void TearDown() override
    {
        standin::cf::SetMainBundlePath("");
        HostIntegration::TearDown();
    }

    // Runs the look-up with stderr captured and splits the output into lines, cutting the
    // bracketed source line number: "Trelvo: [42] text" has ": [" at 6 and "] " at 11, so erase(8,
    // 5) removes "[42] " and leaves "Trelvo: text".
    std::vector<std::string> Run()
    {
        testing::internal::CaptureStderr();
        trl::IDSetTrelvoBundle();
        std::vector<std::string> lines;
        std::string text = testing::internal::GetCapturedStderr();
        // A piece without a newline ends the loop; output ending in a newline adds no empty line,
        // since start then equals the size.
        for (std::string::size_type start = 0, end; start < text.size(); start = end + 1) {
            end = text.find('\n', start);
            lines.push_back(text.substr(start, end - start));
            // The source line number is the unit's own.
            const auto open = lines.back().find(": [");
            const auto close = lines.back().find("] ");
            if (open != std::string::npos && close != std::string::npos)
                lines.back().erase(open + 2, close - open);
            if (end == std::string::npos)
                break;
        }
        return lines;
    }

    // The Applications folder under the temporary home, where the tests make their host folders.
    const fs::path root = fs::path(env.home()) / "Applications";
};

TEST_F(BundleLookUp, ThePlugInListsFileBecomesTheCurrentBundle)
{
    // The bundle is first set to "/" so the check shows the look-up replaced it with the plug-in
    // list's file.
    qvx::SetBundle(CFSTR("/"));
    HostUI::SetPlugInFile(kTrelvoPluginID, kBundle.string());
    EXPECT_EQ(Run(), (std::vector<std::string> { "Trelvo: InDesign plug-in location: {" + kBundle.string() + "}" }));
    EXPECT_EQ(CurrentBundlePath(), kBundle.string());
}

TEST_F(BundleLookUp, NotFoundTheInstalledPlaceBesideTheHostApplicationIsTaken)
{
    // With the plug-in list finding nothing, the look-up takes the installed place beside the host
    // application, so the bundle is copied there first to make that path exist.
    const fs::path folder = root / "Adobe InDesign CS2";
    const fs::path installed = folder / "Plug-Ins/Trelvo/Trelvo InD 1.2.0.pln.framework";
    fs::create_directories(installed.parent_path());
    fs::copy(kBundle, installed, fs::copy_options::recursive);
    MainBundleAt(folder / "Adobe InDesign CS2.app");
    HostUI::SetPlugInFile(kTrelvoPluginID, kBundle.string());
    HostUI::SetPlugInListFinds(false);
    EXPECT_EQ(Run(),
        (std::vector<std::string> {
            "Trelvo: Error: unable to dynamically determine the InDesign plug-in location: will assume and try to work "
            "with default locations.",
            "Trelvo: Expecting InDesign plug-in to be in the following absolute location: {" + installed.string() + "}" }));
    EXPECT_EQ(CurrentBundlePath(), installed.string());
}

TEST_F(BundleLookUp, NotFoundOutsideTheApplicationFolderTheCurrentBundleStays)
{
    // An application outside any installed folder: both errors are logged and the bundle set in
    // SetUp stays current.
    MainBundleAt(root / "Elsewhere.app");
    HostUI::SetPlugInListFinds(false);
    EXPECT_EQ(Run(),
        (std::vector<std::string> {
            "Trelvo: Error: unable to dynamically determine the InDesign plug-in location: will assume and try to work "
            "with default locations.",
            "Trelvo: The host application is not in its installed folder: the current bundle stays as it is." }));
    EXPECT_EQ(CurrentBundlePath(), kBundle.string());
}

// Last: the banner's manager lives to the end of the process.
TEST_F(HostIntegration, StartupShowsTheBannerOnceAndAttachesTheWindowSwitchObserver)
{
    HostUI::SetPlugInFile(kTrelvoPluginID, kBundle.string());
    Boss* application = Model::ApplicationBoss();
    const ImplementationEntry& switches = Entry(kTrelvoWindowSwitchObserverImpl);
    // The window-switch observer is added to the application boss before Startup; the test
    // detaches and removes it by hand at the end.
    application->Add(IID_ITRELVOWINDOWSWITCHOBSERVER, switches.create(application), switches.destroy);
    InterfacePtr<IStartupShutdownService> service(
        MakeBoss(IStartupShutdownService::kDefaultIID, kTrelvoStartupShutdownImpl), IStartupShutdownService::kDefaultIID);
    service->Release();
    service->Startup();
    // Startup made the banner through the splash manager's singleton; the cast takes it to be the
    // Mac window.
    auto* banner = static_cast<Trelvo::HudletMac*>(qvx::IDSplashScreenMgr::instance().splashWindow());
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->IsShown());
    Rect bounds {};
    ASSERT_EQ(GetWindowBounds(banner->GetWindow(), kWindowContentRgn, &bounds), noErr);
    EXPECT_EQ(bounds.top, 150);
    EXPECT_EQ(bounds.left, 150);
    EXPECT_EQ(bounds.right - bounds.left, 320) << "the banner shows the IDSplash picture";
    Boolean valid = false;
    // The BannerShown preference is set and written to the plist in the temporary home, which is
    // what the second Startup finds.
    EXPECT_TRUE(CFPreferencesGetAppBooleanValue(CFSTR("BannerShown"), CFSTR("com.karvesta.trelvo.InDesign"), &valid));
    EXPECT_TRUE(fs::exists(fs::path(env.home()) / "Library/Preferences/com.karvesta.trelvo.InDesign.plist"));
    const auto observers = Model::Observers(0);
    EXPECT_NE(std::find(observers.begin(), observers.end(), std::pair<uint32, uint32> { 0xE01, 0xC2D02 }), observers.end());

    // A second start finds the preference set.
    banner->Show(false, Trelvo::Hudlet::kNoFade);
    service->Startup();
    EXPECT_EQ(qvx::IDSplashScreenMgr::instance().splashWindow(), banner);
    EXPECT_FALSE(banner->IsShown());
    InterfacePtr<IObserver>(application, IID_ITRELVOWINDOWSWITCHOBSERVER)->AutoDetach();
    application->Remove(IID_ITRELVOWINDOWSWITCHOBSERVER);
}

}
