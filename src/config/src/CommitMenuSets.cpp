/*
 * Saves the window's working copies into the user's settings folder and tells listeners
 * afterwards. CommitMenuSets sends an Apple event to one application and an update event for each
 * value derived from the set names; it clears the window's modified mark only when every file was
 * saved. CleanUpAfterEndedWindow finishes or undoes saves that were cut short, sends updates only
 * for those sets, and then removes the working copies.
 */
#include "config/CommitMenuSets.h"

#include "config/CommitWorkingCopies.h"
#include "DeviceEventClient.h"
#include "QvxMacUtils.h"
#include "config/UpdateCfgMessages.h"
#include "menus/MenuFolders.h"

#include <standin/ae.h>
#include <standin/cf.h>
#include <standin/ppx.h>

namespace {

constexpr AEEventClass kMenuSetsClass = '3DCM';
constexpr AEEventID kMenuSetsChanged = '3dUP';

// A target descriptor is made from the process serial number; the event is sent without waiting
// for a reply, and both descriptors are disposed.
void SendMenuSetsChanged(const ProcessSerialNumber& psn)
{
    AEAddressDesc target {};
    if (AECreateDesc(typeProcessSerialNumber, &psn, sizeof psn, &target) != noErr)
        return;
    AppleEvent event {};
    if (AECreateAppleEvent(kMenuSetsClass, kMenuSetsChanged, &target, kAutoGenerateReturnID, kAnyTransactionID, &event)
        == noErr) {
        (void)AESendMessage(&event, nullptr, kAENoReply | kAENormalPriority, kAEDefaultTimeout);
        AEDisposeDesc(&event);
    }
    AEDisposeDesc(&target);
}

// The application that hears of every save; a missing string is its key, which names nothing
// running.
void NotifyListeningApplication()
{
    CFStringRef text = CFBundleCopyLocalizedString(qvx::GetBundle().UseRef(), CFSTR("ZephrinFBAPath"), nullptr, nullptr);
    PPx::CFString location(text, PPx::retain_No);
    CFURLRef made = location.IsValid() ? CFURLCreateWithString(nullptr, location.Get(), nullptr) : nullptr;
    PPx::CFURL url(made, PPx::retain_No);
    // An empty URL counts as none, so ThrowIfNilCF throws for it as well.
    if (url.IsValid() && CFStringGetLength(CFURLGetString(url.Get())) == 0)
        url.Reset();
    PPx::ThrowIfNilCF(url.Get());
    ProcessSerialNumber psn {};
    // The event is sent only when that application is running.
    if (qvx::IsRunning(url.Get(), &psn))
        SendMenuSetsChanged(psn);
}

}

void CommitMenuSets(WindowRef window)
{
    const std::filesystem::path settings = orbimenu::UserPrefsFolder().GetPOSIXPath();
    // The result is taken before the notification, which is sent whether or not every file was
    // saved.
    const bool complete = CommitWorkingCopies(settings, WindowWorkingCopies());
    const std::vector<std::string> names = SubFolderNames(settings);
    NotifyListeningApplication();
    if (complete)
        SetWindowModified(window, false);
    // The update values come from every set folder's name, not only the sets that changed.
    for (const std::string& value : UpdateCfgValues(names))
        qvx::DeviceEventClient::sendUpdateCfgEvent(value.c_str());
}

void CleanUpAfterEndedWindow()
{
    const std::filesystem::path settings = orbimenu::UserPrefsFolder().GetPOSIXPath();
    // Only sets whose cut-short save was finished or undone are announced.
    for (const std::string& value : UpdateCfgValues(FinishInterruptedSaves(settings)))
        qvx::DeviceEventClient::sendUpdateCfgEvent(value.c_str());
    RemoveWorkingCopies(settings, WindowWorkingCopies());
}
