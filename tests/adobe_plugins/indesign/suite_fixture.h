#pragma once
// The model with the plug-in's selection suites installed from its implementation table, and an
// adjustment manager that records what the suites and observers ask of it.

#include "IDAttributeTable.h"
#include "IDComputeSelectionUtils.h"
#include "ITrelvoSuite.h"

#include "layout_fixture.h"

#include <stdexcept>
#include <string>
#include <vector>

class SuiteFixture : public LayoutFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    static const ImplementationEntry& Entry(uint32 implementationID);
    static InterfacePtr<ITrelvoSuite> AbstractSuite();
    // The window key the selection computation stores the front window's items under.
    static PMString FrontWindowKey();

    // What reached the manager, in order; each end of an adjustment notes the tools available then.
    static inline std::vector<std::string> calls;
    static inline std::vector<std::vector<IDToolId>> toolsAtEnd;
    static inline bool feedbackShown = false;
    static inline bool adjusting = false;
};
