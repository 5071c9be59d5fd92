#pragma once
// Makes a tool of the host's tool box the active one, and readies the stroke/fill state before a
// stroke-weight change.

#include "standin/pagelayout.h"

#include <cstdint>

namespace qvx {

class IDToolChooser {
public:
    virtual ~IDToolChooser() = default;
    static IDToolChooser& instance();

    // 0 chosen, 1 not.
    int choose(const PMString& decimalIndex);
    int chooseWithActionID(std::uint32_t actionID);
    std::uint32_t activeToolActionID(ClassID toolBox);
    // 0 ready, 1 no workspace data.
    int prepareStrokeFillPrefForStrokeCommand();

private:
    static int activate(IToolBoxUtilities& utils, IToolInfo* tool);
};

}
