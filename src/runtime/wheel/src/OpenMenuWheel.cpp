#include "wheel/orbimenuWheelMac.h"

#include "QvxWindowUtils.h"
#include "menus/MenuFolders.h"
#include "orbimenuEnv.h"
#include "wheel/orbimenuMgr.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

namespace {

constexpr SInt16 kWheelHalfSize = 125;

std::string SystemText(const PPx::CFString& text)
{
    return text.GetUTF8();
}

// A folder or file name the request may name: one path component that leads nowhere else.
bool IsOneComponent(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos
        && name.find('\0') == std::string::npos;
}

enum class Search { kFound, kFailedStep, kRefused };

// The user's folder of a menu set (the settings root for no name), made by nobody here: opening
// a menu reads, and a name from a message must not leave a folder behind.
PPx::FSObject UserSetFolder(const std::string& setName)
{
    const PPx::FSObject root = orbimenu::Env().UserPreferences();
    return setName.empty() ? root : orbimenu::Child(root, PPx::CFString(setName));
}

bool HasDefaults(const std::string& setName)
{
    try {
        return orbimenu::DefaultsFolder(PPx::CFString(setName).Get()).IsFolder();
    } catch (...) {
        return false;
    }
}

// The menu file for a request. A failed step leaves the candidate reached so far; a request
// whose names are not single path components is refused. A set that has neither a folder of the
// user's nor default menus is the all-applications set's.
Search FindMenuFile(const PPx::CFString& menuPath, PPx::FSObject& candidate)
{
    const std::string path = SystemText(menuPath);
    candidate = PPx::FSObject(path);
    if (!path.empty() && candidate.Exists() && !candidate.IsFolder())
        return Search::kFound;
    const auto slash = path.find_last_of('/');
    const bool hasFolder = slash != std::string::npos;
    const std::string menuName = hasFolder ? path.substr(slash + 1) : path;
    std::string folderName;
    if (hasFolder) {
        const std::string head = path.substr(0, slash);
        const auto before = head.find_last_of('/');
        folderName = before == std::string::npos ? head : head.substr(before + 1);
    }
    if (!IsOneComponent(menuName) || (hasFolder && !IsOneComponent(folderName)))
        return Search::kRefused;
    Search found = Search::kFound;
    try {
        const PPx::CFString menu(menuName);
        PPx::FSObject userFolder = UserSetFolder(folderName);
        if (hasFolder && !userFolder.IsFolder() && !HasDefaults(folderName)) {
            found = Search::kFailedStep;
            folderName = SystemText(orbimenu::CFText(orbimenu::kSystemSetName));
            userFolder = UserSetFolder(folderName);
        }
        candidate = orbimenu::Child(userFolder, menu);
        if (candidate.Exists())
            return found;
        if (!hasFolder)
            PPx::ThrowNilCFReference();
        candidate = PPx::FSObject(orbimenu::DefaultsFolder(PPx::CFString(folderName).Get()), menu.Get());
    } catch (...) {
        return Search::kFailedStep;
    }
    return found;
}

// Opening is asked for on the event server's threads and done on the main loop. The timer can fire
// on the main thread before Install has returned on the asking one, so the firing waits for it.
class Opener : public PPx::Timer {
public:
    explicit Opener(PPx::CFString path) : mPath(std::move(path)) {}

    void Start()
    {
        std::lock_guard lock(mInstalling);
        Install(GetMainEventLoop(), 0, 0);
    }

private:
    void DoTimer() override
    {
        { std::lock_guard lock(mInstalling); }
        std::unique_ptr<Opener> self(this);
        orbimenuWheel::OpenMenuWheel(mPath);
    }
    std::mutex mInstalling;
    PPx::CFString mPath;
};

}

void orbimenuWheel::OpenMenuWheel(const char* menuPath)
{
    auto opener = std::make_unique<Opener>(PPx::CFString(menuPath ? menuPath : ""));
    opener->Start();
    opener.release(); // deletes itself when it fires
}

void orbimenuWheel::OpenMenuWheel(const PPx::CFString& menuPath)
{
    PPx::FSObject file;
    const Search search = FindMenuFile(menuPath, file);
    if (search != Search::kFound) {
        std::fprintf(stderr, "Trelvo orbimenu: unable to find %s\n", SystemText(menuPath).c_str());
        if (search == Search::kRefused)
            return;
    }
    try {
        if (!sCurrentWheel) {
            sCurrentWheel.reset(CreateWheel());
            if (!sCurrentWheel)
                return;
        }
        orbimenuWheel& wheel = *sCurrentWheel;
        orbimenuMenu* shown = wheel.MenuAt(0);
        const bool sameMenu = shown && shown->File() == file;
        if (wheel.IsVisible() && sameMenu) {
            wheel.IsVisible(false);
            return;
        }
        if (!wheel.IsVisible() && sameMenu) {
            wheel.LoadMenu(shown, static_cast<unsigned short>(0));
        } else {
            // Named from the path: a set without default menus has no such folder.
            const PPx::CFString setName(std::filesystem::path(file.GetPOSIXPath()).parent_path().filename().string());
            const trl::auto_retained<orbimenuMenuCmds> palette(orbimenuMenuCmds::GetCmdSet(setName));
            palette->LoadCommands(orbimenu::kSetFolder);
            const trl::auto_retained<orbimenuMenu> menu(orbimenuMenu::CreateMenu(file, nullptr));
            const trl::auto_retained<orbimenuMenuCmds> previous(wheel.Palette());
            wheel.LoadMenu(menu.get(), palette.get());
            // The replaced palette was made for the wheel alone; its commands hold it until flushed.
            if (previous && previous.get() != palette.get())
                previous->Flush();
        }
        if (!wheel.HasSkin()) {
            std::fprintf(stderr, "Trelvo orbimenu: no skin for %s\n", SystemText(menuPath).c_str());
            return;
        }
        wheel.CenterOnMouse();
        wheel.IsVisible(true);
    } catch (...) {
        std::fputs("** unknown exception caught **\n", stderr);
    }
}

orbimenuWheel* orbimenuWheel::CreateWheel()
{
    Point mouse {};
    GetMouse(&mouse);
    const Rect bounds { SInt16(mouse.v - kWheelHalfSize), SInt16(mouse.h - kWheelHalfSize),
        SInt16(mouse.v + kWheelHalfSize), SInt16(mouse.h + kWheelHalfSize) };
    WindowRef window = qvx::CreateOverlayWindow(kWindowStandardHandlerAttribute | kWindowCompositingAttribute, bounds,
        kUtilityWindowClass);
    if (!window)
        return nullptr;
    ChangeWindowAttributes(window, 0, kWindowHideOnFullScreenAttribute);
    HIViewRef imageView = nullptr;
    if (HIImageViewCreate(nullptr, &imageView) != noErr || !imageView) {
        DisposeWindow(window);
        return nullptr;
    }
    // The platform's image view ignores clicks; the wheel's presses must reach its track handler.
    HIViewChangeFeatures(imageView, 0, kHIViewFeatureIgnoresClicks);
    HIViewRef root = HIViewGetRoot(window);
    HIViewAddSubview(root, imageView);
    CFRelease(imageView); // the window's view tree holds it
    HIRect frame {};
    HIViewGetFrame(root, &frame);
    HIViewSetFrame(imageView, &frame);
    HIViewSetVisible(imageView, true);
    std::unique_ptr<orbimenuWheelMac> wheel;
    try {
        wheel = std::make_unique<orbimenuWheelMac>(imageView);
    } catch (...) {
        // No control owns the window yet: it goes here, with its view.
        DisposeWindow(window);
        throw;
    }
    orbimenuWheelMgr.InstallWindowShownAndHidden(GetWindowEventTarget(window));
    return wheel.release();
}
