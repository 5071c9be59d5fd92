#pragma once
// What the host notifications ask of the adjustment manager. The manager fills the table in when
// it is built; an empty entry does nothing (false for the questions).

namespace qvx {

struct IDZephrinManagerHooks {
    void (*endAttributeAdjustment)() = nullptr;
    void (*selectionChanged)() = nullptr;
    void (*selectionAttrChanged)() = nullptr;
    // The feedback window exists and is shown.
    bool (*isFeedbackViewShown)() = nullptr;
    // `_isAdjustingValue` of the manager's adjustment status.
    bool (*isAdjustingValue)() = nullptr;
};

IDZephrinManagerHooks& zephrinManagerHooks();

namespace zephrin {
void endAttributeAdjustment();
void selectionChanged();
void selectionAttrChanged();
bool isFeedbackViewShown();
bool isAdjustingValue();
}

}
