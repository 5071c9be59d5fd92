#pragma once
// The preference-pane base class. The preferences application makes the pane with
// initWithBundle:, loads its main view and calls the selection methods in the platform's order.

#include <standin/cocoa/bundle.h>
#include <standin/cocoa/runtime.h>
#include <standin/cocoa/views.h>

#include <memory>

enum NSPreferencePaneUnselectReply : int {
    NSUnselectCancel = 0,
    NSUnselectNow = 1,
    NSUnselectLater = 2,
};

class NSPreferencePane : public NSObject {
public:
    NSPreferencePane();
    ~NSPreferencePane() override;

    // Null (nil) when the pane cannot be made.
    virtual NSPreferencePane* initWithBundle(NSBundle* bundle);
    NSBundle* bundle() const { return mBundle; }
    // Loads the view "MainView" of the nib the bundle's "NSMainNibFile" names, with the pane as
    // owner; null when it cannot be loaded.
    virtual NSView* loadMainView();
    NSView* mainView() const { return mMainView.get(); }
    virtual void mainViewDidLoad();

    virtual void willSelect();
    virtual void didSelect();
    virtual NSPreferencePaneUnselectReply shouldUnselect();
    virtual void willUnselect();
    virtual void didUnselect();

private:
    NSBundle* mBundle = nullptr;
    std::unique_ptr<NSView> mMainView;
};
