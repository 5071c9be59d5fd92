#include "IDTrelvoConfig.h"

namespace {

// Lives to the end of the process, as the plug-in's never-drained pool kept it: never destroyed,
// since at exit the toolkit's windows may already be gone.
struct NeverDestroyed {
    NeverDestroyed() : controller() { }
    ~NeverDestroyed() { }
    union {
        std::unique_ptr<IDTrelvoConfigController> controller;
    };
};

std::unique_ptr<IDTrelvoConfigController>& Controller()
{
    static NeverDestroyed holder;
    return holder.controller;
}

}

IDTrelvoConfigController* defaultAttrConfigController() { return Controller().get(); }

void InitCocoaObjects(Tool* tools)
{
    if (!Controller())
        Controller() = IDTrelvoConfigController::initWithTools(tools);
}

void OpenTrelvoConfigWindow()
{
    if (IDTrelvoConfigController* controller = Controller().get())
        controller->showWindow();
}
