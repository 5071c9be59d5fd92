#pragma once
// Documents, their layout windows and the application's document list.

#include "standin/pagelayout/object_model.h"
#include "standin/pagelayout/pmstring.h"

class IWindow : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x7F010 };
    virtual PMString GetTitle() const = 0;
};

class IWindowList : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x7F011 };
    virtual int32 GetWindowCount() const = 0;
    // Windows in number order; reference added, null out of range.
    virtual IWindow* QueryNthWindow(int32 index) const = 0;
};

class IDocument : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x7F012 };
    virtual void GetName(PMString& name) const = 0;
};

class IDocumentList : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x7F013 };
    virtual int32 GetDocCount() const = 0;
    // Not reference-added; null out of range.
    virtual IDocument* GetNthDoc(int32 index) const = 0;
};

class IApplication : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x7F014 };
    // Reference added.
    virtual IDocumentList* QueryDocumentList() const = 0;
};

class IWindowUtils : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x7F020 };
    enum WindowKind : int32 { kAnyWindow = 0, kLayoutWindow = 1 };
    // The front window of the document stored in `db` (reference added), or null.
    virtual IWindow* QueryFrontWindow(IDataBase* db, int32 kind) const = 0;
};

// The application boss (reference added).
IApplication* QueryHostApplication();
