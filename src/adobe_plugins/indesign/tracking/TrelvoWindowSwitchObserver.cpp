#include "TrelvoDocTracking.h"

#include "IDComputeSelectionUtils.h"
#include "IDDocHelper.h"
#include "IDPageItems.h"
#include "IDZephrinManagerHooks.h"
#include "TrelvoID.h"

namespace {

// The application's subject and its document list's, in that order.
struct Subjects {
    InterfacePtr<ISubject> application;
    InterfacePtr<ISubject> documentList;
};

Subjects ApplicationSubjects()
{
    InterfacePtr<IApplication> application { QueryHostApplication() };
    if (!application)
        return {};
    InterfacePtr<IDocumentList> documents { application->QueryDocumentList() };
    return { InterfacePtr<ISubject>(application.get()), InterfacePtr<ISubject>(documents.get()) };
}

}

TrelvoWindowSwitchObserver::TrelvoWindowSwitchObserver(IPMUnknown* boss)
    : CObserver(boss, IID_ITRELVOWINDOWSWITCHOBSERVER)
{
}

TrelvoWindowSwitchObserver::~TrelvoWindowSwitchObserver() = default;

void TrelvoWindowSwitchObserver::Update(ClassID theChange, ISubject*, PMIID protocol, void*)
{
    if (protocol == kDocumentListProtocol && theChange == kSetFrontDocumentChange) {
        qvx::zephrin::endAttributeAdjustment();
        auto& utils = qvx::IDComputeSelectionUtils::instance();
        utils._toolIdsAvailableToSelection.clear();
        utils._currWindowId = qvx::IDDocHelper(nullptr).frontWindowId();
        const trl::IDPageItems items(utils._selItems[utils._currWindowId]);
        if (items.containGeomObjects())
            utils.addAvailableToolId(kCorvantIDGeometryTool);
        if (items.containTextObjects())
            utils.addAvailableToolId(kCorvantIDTextTool);
        utils._navUserFlow = qvx::IDComputeSelectionUtils::kSelectingAnotherObject;
        qvx::zephrin::selectionChanged();
    } else if (protocol == kApplicationProtocol && theChange == kQuitApplicationChange) {
        AutoDetach();
    }
}

void TrelvoWindowSwitchObserver::AutoAttach()
{
    CObserver::AutoAttach();
    const Subjects subjects = ApplicationSubjects();
    const struct {
        ISubject* subject;
        PMIID protocol;
    } pairs[] = { { subjects.application.get(), kApplicationProtocol }, { subjects.documentList.get(), kDocumentListProtocol } };
    for (const auto& pair : pairs) {
        if (pair.subject && !pair.subject->IsAttached(this, pair.protocol, IID_ITRELVOWINDOWSWITCHOBSERVER))
            pair.subject->AttachObserver(this, pair.protocol, IID_ITRELVOWINDOWSWITCHOBSERVER);
    }
}

void TrelvoWindowSwitchObserver::AutoDetach()
{
    CObserver::AutoDetach();
    const Subjects subjects = ApplicationSubjects();
    const struct {
        ISubject* subject;
        PMIID protocol;
    } pairs[] = { { subjects.application.get(), kApplicationProtocol }, { subjects.documentList.get(), kDocumentListProtocol } };
    for (const auto& pair : pairs) {
        if (pair.subject && pair.subject->IsAttached(this, pair.protocol, IID_ITRELVOWINDOWSWITCHOBSERVER))
            pair.subject->DetachObserver(this, pair.protocol, IID_ITRELVOWINDOWSWITCHOBSERVER);
    }
}

CREATE_PMINTERFACE(TrelvoWindowSwitchObserver, kTrelvoWindowSwitchObserverImpl)
