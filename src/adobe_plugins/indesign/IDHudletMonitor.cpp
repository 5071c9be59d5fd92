/*
 * Relays the Hudlet window's events to the adjustment manager singleton. A value stream begins an
 * adjustment, which is aborted at once if it fails to start. Each NewValue during the stream
 * becomes a tick, and finishing the stream ends the adjustment. Any adjustment still open is ended
 * before a new stream starts, an attribute is chosen or the window closes. `_isJustUpdatingUI`
 * marks values the monitor sets itself, so their echo is not applied as a tick.
 */
#include "IDHudletMonitor.h"

#include "IDAttrText.h"
#include "IDComputeSelectionUtils.h"
#include "IDZephrinManager.h"

#include <cmath>

namespace Trelvo {

namespace {

qvx::IDZephrinManager& Manager() { return qvx::IDZephrinManager::_instance; }

void EndOpenAdjustment()
{
    if (Manager()._adjState._isAdjustingValue)
        Manager().endAttributeAdjustment();
}

}

void IDHudletMonitor::HudletClosed()
{
    Manager().feedbackViewWasHidden(qvx::kCloseWidget);
    EndOpenAdjustment();
}

void IDHudletMonitor::NewValueStreamFinished()
{
    if (_isJustUpdatingUI)
        Manager().updateFeedbackViewWithCurrentValue();
    _isStreamOn = false;
    _isJustUpdatingUI = false;
    Manager().endAttributeAdjustment();
}

bool IDHudletMonitor::NewValue(SInt32 value) const
{
    // The echo of ChangeAttribute's own SetValue is accepted without becoming a tick.
    if (_isJustUpdatingUI)
        return true;
    // A failing tick rejects the value.
    if (_isStreamOn && Manager().updateAttrWithFeedbackWidgetTick(value) != 0)
        return false;
    // Otherwise the value is accepted only while the selection offers at least one tool.
    return !qvx::IDComputeSelectionUtils::instance().availableToolIds().empty();
}

bool IDHudletMonitor::BeginNewValueStream(NewValueStreamSource)
{
    EndOpenAdjustment();
    if (Manager().beginAttributeAdjustment() != 0)
        Manager().abortAttributeAdjustment();
    _isStreamOn = true;
    return true;
}

bool IDHudletMonitor::ChangeAttribute(Hudlet* window, const DynamicAttribute& attribute) const
{
    qvx::IDZephrinManager& manager = Manager();
    EndOpenAdjustment();
    // Only the manager's own records, and only the array's own slots.
    int slot = -1;
    // The attribute is matched by address, so only a record inside the manager's array gets a
    // slot.
    for (int i = 0; i < manager._num_dynAttrs && manager._c_dynAttrs; ++i)
        if (&manager._c_dynAttrs[i] == &attribute)
            slot = i;
    if (slot < 0)
        return false;
    const auto id = qvx::ParseAttrNumber(attribute.get_Attribute());
    if (!id)
        return false;
    const auto attr = IDAttrId(*id);
    // Attribute numbers 20 through 39 go to the text tool, and all others to the geometry tool.
    const IDToolId tool = attr >= 20 && attr <= 39 ? kCorvantIDTextTool : kCorvantIDGeometryTool;
    manager.select(tool, attr, slot);
    if (window) {
        // A bound that does not parse becomes 0.
        window->SetRange(qvx::ParseAttrNumber(attribute.get_MinValue()).value_or(0),
            qvx::ParseAttrNumber(attribute.get_MaxValue()).value_or(0));
        auto* self = const_cast<IDHudletMonitor*>(this);
        // The flag is set around SetValue so that NewValue treats the echo as a UI update.
        self->_isJustUpdatingUI = true;
        window->SetValue(SInt32(std::floor(manager._adjState._activeAttrValue)));
        self->_isJustUpdatingUI = false;
    }
    manager.updateFeedbackViewState();
    return true;
}

}
