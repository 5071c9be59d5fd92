#pragma once
// The plug-in's banner: a picture window shown at the first start of the host only.

#include <standin/cf.h>

#include <memory>

namespace Trelvo {
class Hudlet;
}

namespace qvx {

class SplashScreenMgr {
public:
    // Keeps copies of both names: the PNG image and the preferences application ID that
    // remembers the banner was shown.
    SplashScreenMgr(CFStringRef splashImageName, CFStringRef prefsFilename);
    virtual ~SplashScreenMgr();
    SplashScreenMgr(const SplashScreenMgr&) = delete;
    SplashScreenMgr& operator=(const SplashScreenMgr&) = delete;

    // Makes the bundle holding the image the current one.
    virtual void setMainBundle() = 0;
    virtual void showSplashScreen();

    // The banner window, null until shown.
    Trelvo::Hudlet* splashWindow() const { return _splashUI.get(); }

private:
    CFStringRef _splashImageName;
    CFStringRef _prefsFilename;
    std::unique_ptr<Trelvo::Hudlet> _splashUI;
};

}
