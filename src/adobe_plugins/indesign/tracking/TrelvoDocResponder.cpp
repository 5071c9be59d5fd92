/*
 * Registers one responder for the new, open and close document signals. It attaches the document's
 * observer when a document appears and detaches it when one closes. The provider lists all three
 * service IDs but reports only the first from GetServiceID. On close, the stored selection state
 * for the document is also cleared.
 */
#include "TrelvoDocTracking.h"

#include "IDComputeSelectionUtils.h"
#include "TrelvoID.h"

TrelvoDocServiceProvider::TrelvoDocServiceProvider(IPMUnknown* boss) : CServiceProvider(boss)
{
    fSupportedServiceIDs.push_back(kNewDocSignalResponderService);
    fSupportedServiceIDs.push_back(kOpenDocSignalResponderService);
    fSupportedServiceIDs.push_back(kCloseDocSignalResponderService);
}

TrelvoDocServiceProvider::~TrelvoDocServiceProvider() = default;

void TrelvoDocServiceProvider::GetName(PMString* name)
{
    if (name)
        *name = PMString("Trelvo Document Responder Service");
}

// Relies on the constructor's push order, which puts the new-document service first.
ServiceID TrelvoDocServiceProvider::GetServiceID() { return fSupportedServiceIDs.front(); }

bool16 TrelvoDocServiceProvider::IsDefaultServiceProvider() { return false; }

int32 TrelvoDocServiceProvider::GetInstantiationPolicy() { return 0; }

bool16 TrelvoDocServiceProvider::HasMultipleIDs() const { return true; }

void TrelvoDocServiceProvider::GetServiceIDs(ServiceIDList& serviceIDs)
{
    serviceIDs.insert(serviceIDs.end(), fSupportedServiceIDs.begin(), fSupportedServiceIDs.end());
}

void TrelvoDocResponder::Respond(ISignalMgr* signalMgr)
{
    if (!signalMgr)
        return;
    const ServiceID service = signalMgr->GetServiceID();
    // New and open signals are handled alike; any other signal returns at once.
    const bool opening = service == kNewDocSignalResponderService || service == kOpenDocSignalResponderService;
    if (!opening && !(service == kCloseDocSignalResponderService))
        return;
    InterfacePtr<IDocumentSignalData> data { signalMgr, IDocumentSignalData::kDefaultIID };
    if (!data)
        return;
    InterfacePtr<IDocument> document { data->GetDocument() };
    // The observer is looked up on the document by IID_ITRELVODOCOBSERVER, the IID that
    // TrelvoGenericDocObserver is built with.
    InterfacePtr<IObserver> observer { document.get(), IID_ITRELVODOCOBSERVER };
    if (opening) {
        if (observer)
            observer->AutoAttach();
        return;
    }
    if (observer)
        observer->AutoDetach();
    // Its windows close with it, unannounced: what was stored for them names a database that is
    // about to go.
    if (document)
        qvx::IDComputeSelectionUtils::instance().documentClosing(document.get());
}

CREATE_PMINTERFACE(TrelvoDocResponder, kTrelvoDocResponderImpl)
CREATE_PMINTERFACE(TrelvoDocServiceProvider, kTrelvoDocServiceProviderImpl)
