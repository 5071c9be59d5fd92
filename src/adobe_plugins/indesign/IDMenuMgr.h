#pragma once
// Performs a host menu action named by the core: its action ID, checked against the host's menus
// before the action manager runs it.

#include "standin/pagelayout.h"

namespace qvx {

class IDMenuMgr {
public:
    virtual ~IDMenuMgr() = default;
    static IDMenuMgr& instance();

    // `text`: the decimal action ID immediately followed by the menu path ("8323618^Edit^Copy").
    // 0 performed, 2 no such action or path, 3 item disabled or no action manager.
    int invoke(const char* text);
    int verifyMenuPath(const char* menuPath, long actionID, IActionManager* actionManager);

private:
    IDMenuMgr() = default;
};

}
