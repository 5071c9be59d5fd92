#pragma once
// One run of live changes of one attribute of the selection: begun, changed any number of times,
// ended or aborted. Each begin and each change is one host command sequence.

#include "IDAttributeTable.h"

#include "standin/pagelayout.h"

class IDDynamicsManagerTestFriend;

namespace qvx {

class IDDynamicsManager {
public:
    virtual ~IDDynamicsManager() = default;
    static IDDynamicsManager& instance();

    int beginDynamicSession(IDToolId tool, IDAttrId attr, bool sendInitialValue);
    // `result` may be null.
    int doChange(ModificationDirection direction, double value, double* result);
    void endDynamicSession();
    // Undoes nothing: the changes made stay.
    int abortDynamicSession();
    double getCurrentValue(IDToolId tool, IDAttrId attr);
    // The value the last begun session found.
    double initialValue() const { return _initValue; }
    // Synchronous despite its name: blocks for at most the sender's connect time-out.
    int asyncSendInitValueToFBA();

private:
    friend class ::IDDynamicsManagerTestFriend;
    IDDynamicsManager() = default;

    IDToolId _currentTool = kCorvantIDGeometryTool;
    IDAttrId _currentAttr = kCorvantIDGeometryXPos;
    double _initValue = 0.0;
    double _currentValue = 0.0;
    int _currentNumberOfTicks = 0;
    ICommandSequence* _cmdSeq = nullptr;
};

}
