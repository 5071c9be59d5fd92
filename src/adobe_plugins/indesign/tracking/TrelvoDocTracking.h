/*
 * Both observers are built with their own IID, are attached through AutoAttach and are removed
 * through AutoDetach. The responder's provider advertises several signal IDs, so HasMultipleIDs
 * answers true.
 */
#pragma once
// Document and window tracking: the observer every open document carries, the one on the
// application that follows the front document, and the responder that attaches the first.

#include "standin/pagelayout.h"

class TrelvoDocServiceProvider : public CServiceProvider {
public:
    explicit TrelvoDocServiceProvider(IPMUnknown* boss);
    ~TrelvoDocServiceProvider() override;
    void GetName(PMString* name) override;
    ServiceID GetServiceID() override;
    bool16 IsDefaultServiceProvider() override;
    int32 GetInstantiationPolicy() override;
    bool16 HasMultipleIDs() const override;
    void GetServiceIDs(ServiceIDList& serviceIDs) override;

private:
    // Filled once in the constructor; its first entry is what GetServiceID reports.
    ServiceIDList fSupportedServiceIDs;
};

class TrelvoDocResponder : public CResponder {
public:
    using CResponder::CResponder;
    void Respond(ISignalMgr* signalMgr) override;
};

class TrelvoGenericDocObserver : public CObserver {
public:
    explicit TrelvoGenericDocObserver(IPMUnknown* boss);
    ~TrelvoGenericDocObserver() override;
    void Update(ClassID theChange, ISubject* theSubject, PMIID protocol, void* changedBy) override;
    void AutoAttach() override;
    void AutoDetach() override;

private:
    // Attaching and detaching check IsAttached first, so repeated calls leave at most one
    // subscription.
    void AttachToDoc(IDocument* document);
    void DetachFromDoc(IDocument* document);
};

class TrelvoWindowSwitchObserver : public CObserver {
public:
    explicit TrelvoWindowSwitchObserver(IPMUnknown* boss);
    ~TrelvoWindowSwitchObserver() override;
    void Update(ClassID theChange, ISubject* theSubject, PMIID protocol, void* changedBy) override;
    void AutoAttach() override;
    void AutoDetach() override;
};
