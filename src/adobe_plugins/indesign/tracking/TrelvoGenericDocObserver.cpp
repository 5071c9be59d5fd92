/*
 * Watches one document's window list. An opened layout window is recorded against the document's
 * id. A closed window ends any running adjustment, passes its window number to
 * documentWindowClosing and then signals a selection change. AutoAttach and AutoDetach call the
 * base class first, then add or remove the window-list subscription on the document this observer
 * belongs to.
 */
#include "TrelvoDocTracking.h"

#include "IDComputeSelectionUtils.h"
#include "IDDocHelper.h"
#include "IDZephrinManagerHooks.h"
#include "TrelvoID.h"

TrelvoGenericDocObserver::TrelvoGenericDocObserver(IPMUnknown* boss) : CObserver(boss, IID_ITRELVODOCOBSERVER) { }

TrelvoGenericDocObserver::~TrelvoGenericDocObserver() = default;

void TrelvoGenericDocObserver::Update(ClassID theChange, ISubject*, PMIID protocol, void* changedBy)
{
    if (!(protocol == kWindowListProtocol))
        return;
    InterfacePtr<IDocument> document { this };
    if (!document)
        return;
    auto& utils = qvx::IDComputeSelectionUtils::instance();
    if (theChange == kOpenLayoutWindowChange) {
        utils.documentWindowOpening(qvx::IDDocHelper(document.get()).docId(), document.get());
    } else if (theChange == kCloseWindowChange && changedBy) {
        const int32 number = qvx::IDDocHelper::getWindowNumber(static_cast<IWindow*>(changedBy));
        // Uses the same order as TrelvoSuiteCSB::SelectionChanged: the adjustment is ended before
        // the records change, and selectionChanged follows them.
        qvx::zephrin::endAttributeAdjustment();
        utils.documentWindowClosing(number, document.get());
        qvx::zephrin::selectionChanged();
    }
}

void TrelvoGenericDocObserver::AutoAttach()
{
    CObserver::AutoAttach();
    InterfacePtr<IDocument> document { this };
    if (document)
        AttachToDoc(document.get());
}

void TrelvoGenericDocObserver::AutoDetach()
{
    CObserver::AutoDetach();
    InterfacePtr<IDocument> document { this };
    if (document)
        DetachFromDoc(document.get());
}

void TrelvoGenericDocObserver::AttachToDoc(IDocument* document)
{
    InterfacePtr<ISubject> subject { document };
    if (subject && !subject->IsAttached(this, kWindowListProtocol, IID_ITRELVODOCOBSERVER))
        subject->AttachObserver(this, kWindowListProtocol, IID_ITRELVODOCOBSERVER);
}

void TrelvoGenericDocObserver::DetachFromDoc(IDocument* document)
{
    InterfacePtr<ISubject> subject { document };
    if (subject && subject->IsAttached(this, kWindowListProtocol, IID_ITRELVODOCOBSERVER))
        subject->DetachObserver(this, kWindowListProtocol, IID_ITRELVODOCOBSERVER);
}

CREATE_PMINTERFACE(TrelvoGenericDocObserver, kTrelvoGenericDocObserverImpl)
