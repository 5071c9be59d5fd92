#pragma once
// The host's notifications: subjects tell the observers attached to them of changes by protocol;
// service providers name the signals a responder answers (documents created, opened, closing).
//
// What the model sends: 0xE0C after a document is created, 0xE0F after one is opened (each before
// its first window opens), 0xE19 before one closes; on the document's subject, protocol 0x110,
// 0x1D01C after a layout window opened and 0x1641F (changedBy: its IWindow) before one closes; on
// the application's subject, protocol 0xE01, 0xE0A after another document came to the front, and
// protocol 0x103, 0x12E when the application ends.

#include "standin/pagelayout/object_model.h"

#include <vector>

class IObserver;

class ISubject : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x7F0B0 };
    // False when already attached for that protocol and interface.
    virtual bool16 AttachObserver(IPMUnknown* observer, PMIID protocol, PMIID observerIID) = 0;
    virtual void DetachObserver(IPMUnknown* observer, PMIID protocol, PMIID observerIID) = 0;
    virtual bool16 IsAttached(IPMUnknown* observer, PMIID protocol, PMIID observerIID) const = 0;
};

class IObserver : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x7F0B1 };
    virtual void Update(ClassID theChange, ISubject* theSubject, PMIID protocol, void* changedBy) = 0;
    virtual void AutoAttach() = 0;
    virtual void AutoDetach() = 0;
};

class CObserver : public CPMUnknown<IObserver> {
public:
    CObserver(IPMUnknown* boss, PMIID observerIID) : CPMUnknown(boss), m_observerIID(observerIID) { }
    void AutoAttach() override { }
    void AutoDetach() override { }
    PMIID GetObserverIID() const { return m_observerIID; }

private:
    PMIID m_observerIID;
};

class IK2ServiceProvider : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x7F0B2 };
    using ServiceIDList = std::vector<ServiceID>;
    virtual void GetName(PMString* name) = 0;
    virtual ServiceID GetServiceID() = 0;
    virtual bool16 IsDefaultServiceProvider() = 0;
    virtual int32 GetInstantiationPolicy() = 0;
    virtual bool16 HasMultipleIDs() const = 0;
    virtual void GetServiceIDs(ServiceIDList& serviceIDs) = 0;
};

class CServiceProvider : public CPMUnknown<IK2ServiceProvider> {
public:
    using CPMUnknown::CPMUnknown;
    bool16 IsDefaultServiceProvider() override { return false; }
    int32 GetInstantiationPolicy() override { return 0; }
    bool16 HasMultipleIDs() const override { return false; }
    void GetServiceIDs(ServiceIDList& serviceIDs) override { serviceIDs.push_back(GetServiceID()); }
};

// The signal being answered: its service ID; its boss carries the signal's data.
class ISignalMgr : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x7F0B3 };
    virtual ServiceID GetServiceID() const = 0;
};

class IDocumentSignalData : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0xE1E };
    virtual UIDRef GetDocument() const = 0;
};

class IResponder : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x7F0B4 };
    virtual void Respond(ISignalMgr* signalMgr) = 0;
};

class CResponder : public CPMUnknown<IResponder> {
public:
    using CPMUnknown::CPMUnknown;
    void Respond(ISignalMgr*) override { }
};

inline constexpr ServiceID kNewDocSignalResponderService { 0xE0C };
inline constexpr ServiceID kOpenDocSignalResponderService { 0xE0F };
inline constexpr ServiceID kCloseDocSignalResponderService { 0xE19 };
inline constexpr PMIID kApplicationProtocol { 0x103 };
inline constexpr PMIID kWindowListProtocol { 0x110 };
inline constexpr PMIID kDocumentListProtocol { 0xE01 };
inline constexpr ClassID kOpenLayoutWindowChange { 0x1D01C };
inline constexpr ClassID kCloseWindowChange { 0x1641F };
inline constexpr ClassID kSetFrontDocumentChange { 0xE0A };
inline constexpr ClassID kQuitApplicationChange { 0x12E };
