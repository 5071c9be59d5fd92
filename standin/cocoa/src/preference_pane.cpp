/*
 * Keeps the bundle given at init. On the first loadMainView it loads the view from the nib named
 * by the bundle's NSMainNibFile key, then calls the mainViewDidLoad hook. The selection hooks do
 * nothing by default, and shouldUnselect answers NSUnselectNow.
 */
#include "standin/cocoa/preference_pane.h"

NSPreferencePane::NSPreferencePane() = default;
NSPreferencePane::~NSPreferencePane() = default;

NSPreferencePane* NSPreferencePane::initWithBundle(NSBundle* bundle)
{
    mBundle = bundle;
    return this;
}

NSView* NSPreferencePane::loadMainView()
{
    // A view that is already loaded is returned again; without a bundle the result is null.
    if (mMainView || !mBundle)
        return mMainView.get();
    CFTypeRef nib = mBundle->objectForInfoDictionaryKey(CFSTR("NSMainNibFile"));
    if (!nib || CFGetTypeID(nib) != CFStringGetTypeID())
        return nullptr;
    mMainView = standin::cocoa::LoadNibView(*mBundle, static_cast<CFStringRef>(nib), CFSTR("MainView"), *this);
    if (mMainView)
        mainViewDidLoad();
    return mMainView.get();
}

void NSPreferencePane::mainViewDidLoad() {}
void NSPreferencePane::willSelect() {}
void NSPreferencePane::didSelect() {}
NSPreferencePaneUnselectReply NSPreferencePane::shouldUnselect() { return NSUnselectNow; }
void NSPreferencePane::willUnselect() {}
void NSPreferencePane::didUnselect() {}
