#include "ValueAdjustment.h"

#include "PluginEdition.h"

#include "HudletMac.h"

namespace trl {

void showSplashBanner()
{
    const PPx::CFString domain(edition::kPreferenceDomain);
    Boolean valid = false;
    if (CFPreferencesGetAppBooleanValue(CFSTR("BannerShown"), domain.Get(), &valid))
        return;
    try {
        const PPx::CFString image(edition::kSplashImage);
        auto splash = std::make_unique<Trelvo::HudletMac>(Point {150, 150}, image.Get(), false);
        splash->AddBehavior(Trelvo::Hudlet::kCloseWidget);
        splash->AddBehavior(Trelvo::Hudlet::kCloseOnClick);
        splash->Show(true, Trelvo::Hudlet::kNoFade);
        uiSplash = std::move(splash);
    } catch (...) {
        // A bundle without the picture shows no banner, and it is tried again at the next start.
        return;
    }
    CFPreferencesSetAppValue(CFSTR("BannerShown"), kCFBooleanTrue, domain.Get());
    CFPreferencesAppSynchronize(domain.Get());
}

}
