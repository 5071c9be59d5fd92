// The plug-in's suite on the abstract selection: asks the concrete suites behind it.
#include "ITrelvoSuite.h"
#include "TrelvoID.h"

#include "standin/pagelayout.h"

namespace {

// Each method hands the call to the concrete suites behind the abstract selection, through the
// host's AnyCSBSupports or Process helpers.
class TrelvoSuiteASB final : public CPMUnknown<ITrelvoSuite> {
public:
    using CPMUnknown::CPMUnknown;
    bool16 CanGetGeomXYBounds() override
    {
        return AnyCSBSupports(make_functor(&ITrelvoSuite::CanGetGeomXYBounds), this);
    }
    ErrorCode GetGeomXYBounds(PMRect& outBounds) override
    {
        // A command sequence context is held open for the whole Process call and closes when the
        // method returns.
        const CmdUtils::SequenceContext sequence;
        return Process(make_functor(&ITrelvoSuite::GetGeomXYBounds, outBounds), this);
    }
    int64 GetTextSelectionLength() override
    {
        return AnyCSBSupports(make_functor(&ITrelvoSuite::GetTextSelectionLength), this);
    }
    PMReal GetTextLeading() override { return AnyCSBSupports(make_functor(&ITrelvoSuite::GetTextLeading), this); }
};

}

CREATE_PMINTERFACE(TrelvoSuiteASB, kTrelvoSuiteASBImpl)
