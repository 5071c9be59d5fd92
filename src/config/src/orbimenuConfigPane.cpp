/*
 * Runs the configuration window's pane. The constructor cleans up after an ended window and starts
 * the background program if it is not running. It then installs the window's event and command
 * handlers, sets up the views, and restores the chosen menu set and tab from the application's
 * preferences. The destructor drops the menu list's rows and detaches both lists. It also removes
 * the window's working copies, saves the two choices back, and gives up the holds of rows stored
 * in the menu-set pop-up's items.
 */
#include "config/orbimenuConfigPane.h"

#include "config/CommitMenuSets.h"
#include "config/WorkingCopies.h"
#include "config/SelectionState.h"
#include "HelperApps.h"
#include "config/orbimenuMenuMac.h"
#include "config/orbimenuMenuSetMac.h"
#include "menus/MenuFolders.h"
#include "wheel/orbimenuWheelMac.h"

#include <standin/cf.h>
#include <standin/ppxui/primary_bundle.h>
#include <standin/toolkit.h>

namespace {

constexpr const char* kMenuSetKey = "MenuSet";
constexpr const char* kTabValueKey = "iTabValue";
// A pop-up button's menu (control data).
constexpr OSType kPopupMenuRefTag = 'mhan';

// Returns 0 when the key is missing or not a number, so callers treat 0 as unset. The copied value
// is released whatever its type.
SInt32 ReadIntegerPreference(const char* key, CFStringRef application)
{
    PPx::CFString name(key);
    CFPropertyListRef value = CFPreferencesCopyAppValue(name.Get(), application);
    SInt32 number = 0;
    if (value && CFGetTypeID(value) == CFNumberGetTypeID())
        CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &number);
    if (value)
        CFRelease(value);
    return number;
}

// Sets the number in the application's domain only; it reaches disk on the next
// CFPreferencesAppSynchronize.
void WriteIntegerPreference(const char* key, SInt32 number, CFStringRef application)
{
    PPx::CFString name(key);
    CFNumberRef value = CFNumberCreate(nullptr, kCFNumberSInt32Type, &number);
    CFPreferencesSetAppValue(name.Get(), value, application);
    CFRelease(value);
}

}

orbimenuConfigPane::orbimenuConfigPane(PPx::View* view, MenuRef hotKeyMenu)
    : mSettingsLock(orbimenu::UserPrefsFolder().GetPOSIXPath())
{
    // Lists holding the pane as a container never take its last count.
    take_hold();
    SetEventTarget(view->GetSysEventTarget());
    // Before the background program is started, which reads the sets too.
    CleanUpAfterEndedWindow();

    // ToggleBackendState is called only when IsBackendRunning reports no background program.
    if (!orbimenu::IsBackendRunning(nullptr, nullptr))
        orbimenu::ToggleBackendState(nullptr, nullptr, false);

    WindowRef window = HIViewGetWindow(view->GetSysView());
    HIViewRef root = HIViewGetRoot(window);
    orbimenuMenuMac::SetShortcutsMenu(hotKeyMenu);

    EventTargetRef windowTarget = GetWindowEventTarget(window);
    // These handlers go on the window's target. Only 'rSet' and 'hotk', further down, go on the
    // application's target.
    PPx::MouseDownDoer::Install(windowTarget);
    PPx::CommandConverter::Install(windowTarget);
    PPx::WindowModifiedDoer::Install(windowTarget);
    PPx::WindowActivatedDoer::Install(windowTarget);
    PPx::WindowDeactivatedDoer::Install(windowTarget);

    // A window that is already clean hears of no change: its buttons are set here.
    SetWindowModified(window, false);
    ShowModified(window, false);

    PPx::SpecificCommandDoer<'help'>::Install(windowTarget);
    PPx::SpecificCommandDoer<'ok  '>::Install(windowTarget);
    PPx::SpecificCommandDoer<'iTab'>::Install(windowTarget);
    PPx::SpecificCommandDoer<'save'>::Install(windowTarget);
    PPx::SpecificCommandDoer<'rvrt'>::Install(windowTarget);
    PPx::SpecificCommandDoer<'open'>::Install(windowTarget);
    PPx::SpecificCommandDoer<'svas'>::Install(windowTarget);
    PPx::SpecificCommandDoer<'App+'>::Install(windowTarget);
    PPx::SpecificCommandDoer<'App-'>::Install(windowTarget);
    PPx::SpecificCommandDoer<'APP-'>::Install(windowTarget);
    PPx::SpecificCommandDoer<'Mod+'>::Install(windowTarget);
    PPx::SpecificCommandDoer<'copy'>::Install(windowTarget);
    PPx::SpecificCommandDoer<'Edit'>::Install(windowTarget);
    PPx::SpecificCommandDoer<'Mod-'>::Install(windowTarget);
    PPx::SpecificCommandDoer<'MOD-'>::Install(windowTarget);
    PPx::SpecificCommandDoer<'Cmd+'>::Install(windowTarget);
    PPx::SpecificCommandDoer<'Cmd-'>::Install(windowTarget);
    PPx::SpecificCommandDoer<'CMD-'>::Install(windowTarget);
    PPx::SpecificCommandDoer<'SumT'>::Install(windowTarget);
    PPx::SpecificCommandDoer<'rSet'>::Install(GetApplicationEventTarget());
    PPx::SpecificCommandDoer<'hotk'>::Install(GetApplicationEventTarget());

    SetUpViews(root);

    UpdateStartStopButton(nullptr);

    CFStringRef application = PPx::PrimaryBundle::GetIdentifier();
    // A stored 0 is not applied, so the control keeps the value it was set up with.
    if (SInt32 menuSet = ReadIntegerPreference(kMenuSetKey, application); menuSet != 0)
        mMenuSetPopup->SetValue(menuSet);
    if (SInt32 tab = ReadIntegerPreference(kTabValueKey, application); tab != 0)
        mTabView->SetValue(tab);

    SetAutomaticControlDragTrackingEnabledForWindow(window, true);

    PPx::Timer::Install(GetMainEventLoop(), kEventDurationForever, kEventDurationForever);
}

orbimenuConfigPane::~orbimenuConfigPane()
{
    // A set added for an application is held by the menu list alone (the pop-up holds the sets
    // listed when the window opened): its row is given up while the list can still answer for it.
    if (mLists[kMenuList])
        mLists[kMenuList]->RemoveItems(0, nullptr, this, kDataBrowserItemNoProperty);
    // Each list that exists is given a null target before the lists are released below.
    for (DBID which : { kCommandList, kMenuList })
        if (mLists[which])
            mLists[which]->Target(nullptr);

    // The window's working copies under the user preferences folder are removed on every close.
    RemoveWorkingCopies(orbimenu::UserPrefsFolder().GetPOSIXPath(), WindowWorkingCopies());

    try {
        CFStringRef application = PPx::PrimaryBundle::GetIdentifier();
        if (mMenuSetPopup)
            WriteIntegerPreference(kMenuSetKey, mMenuSetPopup->GetValue(), application);
        if (mTabView)
            WriteIntegerPreference(kTabValueKey, mTabView->GetValue(), application);
        // Writes both values to disk in one call, inside the try so a missing identifier is
        // caught.
        CFPreferencesAppSynchronize(application);
    } catch (const PPx::Exception&) {
        // A destructor lets nothing out; without an identifier there is nowhere to store them.
    }

    if (mMenuSetPopup) {
        MenuRef menu = nullptr;
        // If the pop-up's menu cannot be read, menu stays null and no item is visited.
        GetControlData(mMenuSetPopup->GetSysView(), 0, kPopupMenuRefTag, sizeof menu, &menu, nullptr);
        // Walks the items from last to first. Each nonzero reference constant is treated as a row
        // and gives up one hold; items with a zero reference constant are skipped.
        for (MenuItemIndex item = menu ? CountMenuItems(menu) : 0; item > 0; --item) {
            URefCon row = 0;
            if (GetMenuItemRefCon(menu, item, &row) == noErr && row)
                reinterpret_cast<DBx::DataBrowser::Item*>(row)->give_up_hold();
        }
    }

    // The lists and the wheel are released last, after every use of them above.
    mLists[kCommandList].reset();
    mLists[kMenuList].reset();
    mWheel.reset();
}

// The global qualifier sends the call to the free function of this name instead of back into this
// member.
void orbimenuConfigPane::UpdateSelectionState(DBx::DataBrowser& browser)
{
    ::UpdateSelectionState(browser);
}

