#pragma once
// What is selected in each layout window, which tools can act on it, the current value of an
// attribute of the selection, and how a new value is applied.

#include "IDAttributeTable.h"

#include "standin/pagelayout.h"

#include <cstdint>
#include <map>
#include <vector>

class TrelvoSuiteCSB;
class TrelvoWindowSwitchObserver;
class IDComputeSelectionUtilsTestFriend;

namespace qvx {

class IDDynamicsManager;
class IDZephrinManager;

class IDComputeSelectionUtils {
public:
    enum IDQuillonUserFlow : std::int32_t { kSelectingAnotherObject = 0, kDefaultNavFlow = 1 };
    enum UserActionStatus : std::int32_t { kOk = 0, kNewAdjustment = 1, kOutOfBounds = 2, kTryingToRevertOutOfBounds = 3 };

    static constexpr double kDefaultAttrValue = 20.0;
    static constexpr double kDefaultLeadingAttrValue = 15.0;

    virtual ~IDComputeSelectionUtils() = default;
    static IDComputeSelectionUtils& instance();

    const std::vector<IDToolId>& refreshAvailableToolIds();
    void addAvailableToolId(IDToolId tool);
    bool selectionAllowsText() const;
    // Geometry before text when both are present.
    const std::vector<IDToolId>& availableToolIds();

    double getSelectionCurrentValue(IDToolId tool, IDAttrId attr);
    double getCurrValueForGeomAttr(IDAttrId attr);
    double getCurrValueForTextAttr(IDAttrId attr);
    double getStroke();

    // 0 done, 1 refused or failed (after a beep), other host error codes.
    int modifySelection(IDToolId tool, IDAttrId attr, ModificationDirection direction, double value, double* result);
    int modifyGeometry(IDAttrId attr, ModificationDirection direction, double value, double* result);
    int modifyText(IDAttrId attr, double value);

    void documentWindowOpening(const PMString& docId, IDocument* document);
    void documentWindowClosing(long windowNumber, IDocument* document);
    // The host closes a document without closing its windows one by one first.
    void documentClosing(IDocument* document);

private:
    friend class ::TrelvoSuiteCSB;
    friend class ::TrelvoWindowSwitchObserver;
    friend class ::IDComputeSelectionUtilsTestFriend;
    // A session begins on the front layout window.
    friend class IDDynamicsManager;
    // Its position bounds come from the current window's first item; its toggle resets the flow.
    friend class IDZephrinManager;

    IDComputeSelectionUtils();
    const UIDList& currentItems() const;
    void moveEntry(const PMString& from, const PMString& to);

    static IDComputeSelectionUtils _instance;

    std::map<IDAttrId, std::uint32_t> _attrBossLookup;
    std::vector<IDToolId> _toolIdsAvailableToSelection;
    std::map<PMString, UIDList> _selItems;
    PMString _currWindowId;
    IDQuillonUserFlow _navUserFlow = kDefaultNavFlow;
    UserActionStatus _userActionStatus = kOk;
    ModificationDirection _outOfBoundsDir = kNoMovement;
    ModificationDirection _lastAdjDir = kNoMovement;
};

}
