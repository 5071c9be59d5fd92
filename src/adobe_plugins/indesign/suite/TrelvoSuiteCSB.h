#pragma once
// Common base of the concrete suites: what a selection of any kind answers, and the bookkeeping
// when the selection or its attributes change.

#include "ITrelvoSuite.h"

#include "standin/pagelayout.h"

#include <memory>

class TrelvoSuiteCSB : public CPMUnknown<ITrelvoSuite> {
public:
    explicit TrelvoSuiteCSB(IPMUnknown* boss);
    ~TrelvoSuiteCSB() override;

    bool16 CanGetGeomXYBounds() override;
    ErrorCode GetGeomXYBounds(PMRect& outBounds) override;
    int64 GetTextSelectionLength() override;
    PMReal GetTextLeading() override;

    virtual void Startup() { }
    virtual void Shutdown() { }
    virtual void SelectionChanged(SuiteBroadcastData* broadcastData, PMIID messageID, void* message);
    virtual void SelectionAttributeChanged(SuiteBroadcastData* broadcastData, PMIID messageID, void* message);
    virtual void HandleIntegratorSuiteMessage(void*, ClassID, ISubject*, PMIID, void*) { }
    virtual std::unique_ptr<ProtocolCollection> CreateObserverProtocolCollection();

protected:
    virtual UIDList GetTarget() = 0;
    // Whether any item of `itemList` is in the target (same database only).
    virtual bool IntersectsTarget(const UIDList& itemList);
};
