#pragma once
// The page-layout plug-in's banner, read from the plug-in's own bundle.

#include "SplashScreenMgr.h"

namespace qvx {

class IDSplashScreenMgr : public SplashScreenMgr {
public:
    // Made on first use with "IDSplash" and the plug-in's preferences; destroyed at process exit.
    static IDSplashScreenMgr& instance();
    void setMainBundle() override;

private:
    IDSplashScreenMgr();
};

}
