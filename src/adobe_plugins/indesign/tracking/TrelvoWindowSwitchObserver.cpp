/*
 * Follows the application's front document. When it changes, any running adjustment is ended, the
 * available tools are recomputed from the selection stored for the new front window, and the hooks
 * are told the selection changed. The observer subscribes to the application to hear of quitting,
 * when it detaches itself, and to the document list to hear of front-document changes.
 * WatchedSubjects supplies both subject and protocol pairs for attaching and detaching.
 */
#include "TrelvoDocTracking.h"

#include "IDComputeSelectionUtils.h"
#include "IDDocHelper.h"
#include "IDPageItems.h"
#include "IDZephrinManagerHooks.h"
#include "TrelvoID.h"

#include <vector>

namespace {

struct Watched {
    InterfacePtr<ISubject> subject;
    PMIID protocol;
};

// The application's end on its subject, the front document on its document list's.
std::vector<Watched> WatchedSubjects()
{
    std::vector<Watched> watched;
    InterfacePtr<IApplication> application { QueryHostApplication() };
    if (!application)
        return watched;
    InterfacePtr<IDocumentList> documents { application->QueryDocumentList() };
    watched.push_back({ InterfacePtr<ISubject>(application.get()), kApplicationProtocol });
    watched.push_back({ InterfacePtr<ISubject>(documents.get()), kDocumentListProtocol });
    return watched;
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
        // Both tools are derived here from the stored items, because no suite's GetTarget runs on
        // this path to add the geometry tool.
        utils._toolIdsAvailableToSelection.clear();
        utils._currWindowId = qvx::IDDocHelper(nullptr).frontWindowId();
        // A window with nothing stored yields a default-constructed UIDList through operator[], so
        // no tool is added for it.
        const trl::IDPageItems items(utils._selItems[utils._currWindowId]);
        if (items.containGeomObjects())
            utils.addAvailableToolId(kCorvantIDGeometryTool);
        if (items.containTextObjects())
            utils.addAvailableToolId(kCorvantIDTextTool);
        utils._navUserFlow = qvx::IDComputeSelectionUtils::kSelectingAnotherObject;
        qvx::zephrin::selectionChanged();
    } else if (protocol == kApplicationProtocol && theChange == kQuitApplicationChange) {
        // On quit, the observer removes itself from both subjects.
        AutoDetach();
    }
}

void TrelvoWindowSwitchObserver::AutoAttach()
{
    CObserver::AutoAttach();
    for (const Watched& w : WatchedSubjects()) {
        if (w.subject && !w.subject->IsAttached(this, w.protocol, IID_ITRELVOWINDOWSWITCHOBSERVER))
            w.subject->AttachObserver(this, w.protocol, IID_ITRELVOWINDOWSWITCHOBSERVER);
    }
}

void TrelvoWindowSwitchObserver::AutoDetach()
{
    CObserver::AutoDetach();
    for (const Watched& w : WatchedSubjects()) {
        if (w.subject && w.subject->IsAttached(this, w.protocol, IID_ITRELVOWINDOWSWITCHOBSERVER))
            w.subject->DetachObserver(this, w.protocol, IID_ITRELVOWINDOWSWITCHOBSERVER);
    }
}

CREATE_PMINTERFACE(TrelvoWindowSwitchObserver, kTrelvoWindowSwitchObserverImpl)
