// The controller and observer of the dialog the About-or-configure action makes; they only pass through.
#include "TrelvoID.h"

namespace {

// Each override only calls the base class, so the dialog gets the stock field setup and validation
// and nothing more.
class TrelvoDialogController : public CDialogController {
public:
    using CDialogController::CDialogController;
    void InitializeDialogFields(IActiveContext* context) override { CDialogController::InitializeDialogFields(context); }
    WidgetID ValidateDialogFields(IActiveContext* context) override
    {
        return CDialogController::ValidateDialogFields(context);
    }
    // Confirming the dialog reads and keeps no field values.
    void ApplyDialogFields(IActiveContext*, const WidgetID&) override { }
};

// Attaches, detaches and handles updates exactly as the base observer does.
class TrelvoDialogObserver : public CDialogObserver {
public:
    using CDialogObserver::CDialogObserver;
    void AutoAttach() override { CDialogObserver::AutoAttach(); }
    void AutoDetach() override { CDialogObserver::AutoDetach(); }
    void Update(ClassID theChange, ISubject* theSubject, PMIID protocol, void* changedBy) override
    {
        CDialogObserver::Update(theChange, theSubject, protocol, changedBy);
    }
};

}

// Registers both classes under the implementation IDs declared in TrelvoID.h.
CREATE_PMINTERFACE(TrelvoDialogController, kTrelvoDialogControllerImpl)
CREATE_PMINTERFACE(TrelvoDialogObserver, kTrelvoDialogObserverImpl)
