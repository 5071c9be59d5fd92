/*
 * Gives tests static access to the IDComputeSelectionUtils singleton's internal state. Clear puts
 * the fields it touches back to their defaults. The setters install tools, per-window item lists
 * and the current window, and the getters read the status, navigation flow and last direction that
 * the code under test left behind.
 */
#pragma once
// Sets and reads the selection computation's state, as the selection suites and the window-switch
// observer do in the plug-in.

#include "IDComputeSelectionUtils.h"

#include <map>
#include <vector>

class IDComputeSelectionUtilsTestFriend {
public:
    using Utils = qvx::IDComputeSelectionUtils;
    static Utils& U() { return Utils::instance(); }

    static void Clear()
    {
        U()._toolIdsAvailableToSelection.clear();
        U()._selItems.clear();
        U()._currWindowId = PMString();
        U()._navUserFlow = Utils::kDefaultNavFlow;
        U()._userActionStatus = Utils::kOk;
        U()._outOfBoundsDir = kNoMovement;
        U()._lastAdjDir = kNoMovement;
    }
    static void SetAvailableTools(std::vector<IDToolId> tools) { U()._toolIdsAvailableToSelection = std::move(tools); }
    // insert_or_assign replaces an existing list for the same window instead of keeping the old
    // one.
    static void SetWindowItems(const PMString& window, const UIDList& items) { U()._selItems.insert_or_assign(window, items); }
    static void SetCurrentWindow(const PMString& window) { U()._currWindowId = window; }
    // Returns a reference into the singleton, so it reflects any later changes.
    static const std::map<PMString, UIDList>& Entries() { return U()._selItems; }
    static const PMString& CurrentWindow() { return U()._currWindowId; }
    static Utils::UserActionStatus Status() { return U()._userActionStatus; }
    static Utils::IDQuillonUserFlow NavFlow() { return U()._navUserFlow; }
    static ModificationDirection LastDirection() { return U()._lastAdjDir; }
};
