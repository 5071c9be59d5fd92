#pragma once
// The Levercast value window of the drawing application: device button 1 opens it on the
// selection's position, size or opacity, device steps and the window change the selected objects
// at once, and the host's selection-changed notifier keeps it in step. Main thread only.

#include "ValueControl.h"

#include "HudletMac.h"
#include "generated/CommandSet.h"

#include "standin/events.h"

#include <memory>
#include <string>
#include <vector>

namespace trl {

struct ValueAdjState {
    EventHandlerRef applicationHandler = nullptr;
};

extern std::unique_ptr<Trelvo::HudletMac> ui;
extern std::unique_ptr<Trelvo::HudletMac> uiSplash;
extern ValueControl vc;
extern std::vector<CommandSet::c_CommandType::c_DynamicAttribute> gDynamicAttributes;
extern ValueAdjState gValueAdjState;

// The plug-in's bundle folder ("…/Trelvo IL 1.2.0.aip/"): `pluginPath` when not empty, else found
// beside the host application from its executable's path; empty when neither gives one.
std::string PluginBundlePath(const char* pluginPath, const std::string& hostExecutable);

void InitValueAdjustment(char* pluginPath);
void TerminateValueAdjustment();
// The toggle of device button 1 (StaticValueAdjustment.h): whether the adjustment is now on.
bool AdjustStaticValue();
void ScrollValue(int step, int scale);
void showUI();
void showSplashBanner();
// The selection changed (SelectedArt's callback).
void SelectionChanged();
OSStatus installEventHandler();
void removeEventHandler();
OSStatus ApplicationEventHandler(EventHandlerCallRef callRef, EventRef event, void* userData);

class FBMonitorImpl : public Trelvo::HudletMonitor {
public:
    void HudletClosed() override;
    bool NewValue(SInt32 value) const override;
    using Trelvo::HudletMonitor::ChangeAttribute;
    bool ChangeAttribute(Trelvo::Hudlet* window, const CommandSet::c_CommandType::c_DynamicAttribute& attribute) const override;
};

}

void loadHudletAttributes();
