/*
 * The banner is shown once for each preferences domain. `showSplashScreen` lets the subclass
 * select the image's bundle and reads the `BannerShown` flag. If the flag is not set, it opens a
 * picture window 150 pixels from the top and left that closes on a click or with its close widget.
 * It then stores the flag and writes it out. The window lives until the manager is destroyed.
 */
#include "SplashScreenMgr.h"

#include "HudletMac.h"

namespace qvx {

namespace {

const CFStringRef kBannerShownKey = CFSTR("BannerShown");
constexpr short kBannerTop = 150;
constexpr short kBannerLeft = 150;

}

SplashScreenMgr::SplashScreenMgr(CFStringRef splashImageName, CFStringRef prefsFilename)
    : _splashImageName(CFStringCreateCopy(nullptr, splashImageName))
    , _prefsFilename(CFStringCreateCopy(nullptr, prefsFilename))
{
}

SplashScreenMgr::~SplashScreenMgr()
{
    // The window is destroyed before the names it was made from are released.
    _splashUI.reset();
    if (_prefsFilename)
        CFRelease(_prefsFilename);
    if (_splashImageName)
        CFRelease(_splashImageName);
}

void SplashScreenMgr::showSplashScreen()
{
    setMainBundle();
    Boolean valid = false;
    // When the key is missing or not a boolean, `valid` stays false and the banner shows; only a
    // stored true skips it.
    if (CFPreferencesGetAppBooleanValue(kBannerShownKey, _prefsFilename, &valid) && valid)
        return;
    _splashUI = std::make_unique<Trelvo::HudletMac>(Point { kBannerTop, kBannerLeft }, _splashImageName, false);
    _splashUI->AddBehavior(Trelvo::Hudlet::kCloseWidget);
    _splashUI->AddBehavior(Trelvo::Hudlet::kCloseOnClick);
    _splashUI->Show(true, Trelvo::Hudlet::kNoFade);
    // The flag is stored as soon as the banner appears, not when it is closed.
    CFPreferencesSetAppValue(kBannerShownKey, kCFBooleanTrue, _prefsFilename);
    CFPreferencesAppSynchronize(_prefsFilename);
}

}
