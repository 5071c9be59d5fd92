#pragma once
// The preference pane: starts and stops the background program, keeps its login item in step,
// shows whether it runs, and opens the configuration application that the pane bundle carries.

#include <standin/cocoa.h>

class CorvantPrefPane : public NSPreferencePane {
public:
    CorvantPrefPane* initWithBundle(NSBundle* bundle) override;
    void didSelect() override;
    void didUnselect() override;
    void willUnselect() override;
    NSPreferencePaneUnselectReply shouldUnselect() override;
    void toggleFBAHelper(NSObject* sender);
    void launchConfigTool(NSObject* sender);
    bool updateStartStopButton(NSNotification* notification);
    CFStringRef configAppPath();
    void checkForFBAQuit(NSTimer* timer);
    void openConsoleNotFoundErrSheet();

    OutletSetter outletNamed(std::string_view name) override;
    Action actionNamed(std::string_view name) override;

private:
    CFStringRef appID = nullptr;
    NSButton* _toggleFBABtn = nullptr;
    NSTextField* _statusText = nullptr;
};
