/*
 * Makes the one banner manager on first use and answers its bundle request by making the plug-in's
 * bundle current.
 */
#include "IDSplashScreenMgr.h"

#include "IDSetTrelvoBundle.h"

namespace qvx {

IDSplashScreenMgr& IDSplashScreenMgr::instance()
{
    static IDSplashScreenMgr manager;
    return manager;
}

IDSplashScreenMgr::IDSplashScreenMgr()
    : SplashScreenMgr(CFSTR("IDSplash"), CFSTR("com.karvesta.trelvo.InDesign"))
{
}

void IDSplashScreenMgr::setMainBundle() { trl::IDSetTrelvoBundle(); }

}
