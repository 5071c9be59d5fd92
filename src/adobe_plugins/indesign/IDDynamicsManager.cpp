/*
 * Runs live sessions against the selection singleton. A begin call records the tool and attribute,
 * points the selection at the front window and reads the starting value. It may send that value
 * over a local socket, then applies it once inside its own command sequence. Each doChange applies
 * one change in its own sequence and keeps the value that modifySelection writes back. Geometry
 * scales are multiplied by 100 on the way in and divided by 100 on the way out.
 */
#include "IDDynamicsManager.h"

#include "IDComputeSelectionUtils.h"
#include "IDDocHelper.h"

#include "SocketsLite.h"

#include <cstdio>

namespace qvx {

namespace {

// The local port that asyncSendInitValueToFBA sends to.
constexpr int kCoreEventPort = 5539;
constexpr int kBeginSequenceMode = 4;
constexpr int kChangeSequenceMode = 2;

// The selection computation takes geometry scales in per cent and reports them as fractions.
bool IsGeometryScale(IDToolId tool, IDAttrId attr)
{
    return tool == kCorvantIDGeometryTool && (attr == kCorvantIDGeometryXScale || attr == kCorvantIDGeometryYScale);
}

}

IDDynamicsManager& IDDynamicsManager::instance()
{
    static IDDynamicsManager manager;
    return manager;
}

int IDDynamicsManager::beginDynamicSession(IDToolId tool, IDAttrId attr, bool sendInitialValue)
{
    _currentTool = tool;
    _currentAttr = attr;
    _currentNumberOfTicks = 0;
    IDComputeSelectionUtils& selection = IDComputeSelectionUtils::instance();
    // The selection is pointed at the front window first, so the value read next belongs to that
    // window.
    selection._currWindowId = IDDocHelper().frontWindowId();
    _initValue = _currentValue = getCurrentValue(tool, attr);
    if (sendInitialValue)
        asyncSendInitValueToFBA();
    _cmdSeq = CmdUtils::BeginCommandSequence();
    _cmdSeq->SetMode(kBeginSequenceMode);
    // A fraction of 0.5 is sent as 50.
    const double value = IsGeometryScale(tool, attr) ? _initValue * 100 : _initValue;
    const int status = selection.modifySelection(tool, attr, kIgnoreModificationDir, value, nullptr);
    CmdUtils::EndCommandSequence(_cmdSeq);
    _cmdSeq = nullptr;
    return status;
}

int IDDynamicsManager::doChange(ModificationDirection direction, double value, double* result)
{
    _currentNumberOfTicks = 1;
    _cmdSeq = CmdUtils::BeginCommandSequence();
    _cmdSeq->SetMode(kChangeSequenceMode);
    double taken = 0;
    // `taken` gives modifySelection a place to write when the caller passes null, so
    // `_currentValue` is still updated.
    double* place = result ? result : &taken;
    const int status
        = IDComputeSelectionUtils::instance().modifySelection(_currentTool, _currentAttr, direction, value, place);
    CmdUtils::EndCommandSequence(_cmdSeq);
    _cmdSeq = nullptr;
    // A reported 150 for a geometry scale is stored as 1.5.
    _currentValue = IsGeometryScale(_currentTool, _currentAttr) ? *place / 100 : *place;
    return status;
}

void IDDynamicsManager::endDynamicSession() { _currentNumberOfTicks = 0; }

int IDDynamicsManager::abortDynamicSession()
{
    _currentNumberOfTicks = 0;
    return 0;
}

double IDDynamicsManager::getCurrentValue(IDToolId tool, IDAttrId attr)
{
    return IDComputeSelectionUtils::instance().getSelectionCurrentValue(tool, attr);
}

int IDDynamicsManager::asyncSendInitValueToFBA()
{
    static const char* const kTag = "set_initial_value";
    char message[128];
    // Produces "<set_initial_value>0.500000</set_initial_value>" for 0.5. snprintf truncates
    // anything beyond 128 bytes.
    std::snprintf(message, sizeof message, "<%s>%f</%s>", kTag, _initValue, kTag);
    return qvx::SocketSend(message, kCoreEventPort, "localhost");
}

}
