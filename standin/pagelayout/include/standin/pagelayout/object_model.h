#pragma once
// The host's object model: a boss object is a set of implementations, each answering one
// interface ID; every implementation forwards reference counting to its boss, which holds the
// one count. Objects are reached only through QueryInterface, never by C++ type checks, so the
// model works the same across the plug-in boundary.

#include "standin/pagelayout/ids.h"
#include "standin/pagelayout/pmstring.h"

#include <utility>
#include <vector>

class IPMUnknown {
public:
    // Answers the implementation for `iid` with a reference added, or null.
    virtual IPMUnknown* QueryInterface(PMIID iid) const = 0;
    virtual void AddRef() const = 0;
    virtual void Release() const = 0;

protected:
    virtual ~IPMUnknown() = default;
};

class IDataBase {
public:
    // The boss stored under `uid` asked for `iid` (reference added), or null.
    virtual IPMUnknown* Instantiate(UID uid, PMIID iid) const = 0;
    virtual ClassID GetClass(UID uid) const = 0;
    virtual UID GetRootUID() const = 0;
    // The database's file references as the host turns a system file into text: its own file,
    // then the file it was made from. False when the reference is empty.
    virtual bool GetSysFile(PMString& path) const = 0;
    virtual bool GetSecondFile(PMString& path) const = 0;

protected:
    virtual ~IDataBase() = default;
};

class UIDRef {
public:
    UIDRef() = default;
    UIDRef(IDataBase* db, UID uid) : m_db(db), m_uid(uid) { }
    IDataBase* GetDataBase() const { return m_db; }
    UID GetUID() const { return m_uid; }
    bool operator==(const UIDRef&) const = default;

private:
    IDataBase* m_db = nullptr;
    UID m_uid = kInvalidUID;
};

class UIDList {
public:
    explicit UIDList(IDataBase* db = nullptr) : m_db(db) { }
    IDataBase* GetDataBase() const { return m_db; }
    int32 Length() const { return int32(m_uids.size()); }
    UID At(int32 index) const { return m_uids[std::size_t(index)]; }
    UIDRef GetRef(int32 index) const { return UIDRef(m_db, At(index)); }
    void Append(UID uid) { m_uids.push_back(uid); }

private:
    IDataBase* m_db;
    std::vector<UID> m_uids;
};

// Every boss of the host answers this: where it is stored and of which class it is.
class IBossIdentity : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x7F001 };
    virtual ClassID GetClass() const = 0;
    virtual IDataBase* GetDataBase() const = 0;
    virtual UID GetUID() const = 0;
};

// The database and UID of the boss `object` belongs to; null and kInvalidUID for none.
IDataBase* GetDataBase(const IPMUnknown* object);
UIDRef GetUIDRef(const IPMUnknown* object);
// The host's process-wide utility interface `iid` (reference added), or null.
IPMUnknown* QueryHostUtility(PMIID iid);

template <class T>
class InterfacePtr {
public:
    InterfacePtr() = default;
    // Adopts a reference the caller already holds.
    explicit InterfacePtr(T* adopted) : m_p(adopted) { }
    InterfacePtr(const IPMUnknown* object, PMIID iid = T::kDefaultIID)
        : m_p(object ? static_cast<T*>(object->QueryInterface(iid)) : nullptr) { }
    InterfacePtr(const UIDRef& ref, PMIID iid = T::kDefaultIID)
        : m_p(ref.GetDataBase() ? static_cast<T*>(ref.GetDataBase()->Instantiate(ref.GetUID(), iid)) : nullptr) { }
    InterfacePtr(IDataBase* db, UID uid, PMIID iid = T::kDefaultIID) : InterfacePtr(UIDRef(db, uid), iid) { }
    InterfacePtr(const InterfacePtr&) = delete;
    InterfacePtr& operator=(const InterfacePtr&) = delete;
    InterfacePtr(InterfacePtr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) { }
    ~InterfacePtr() { reset(); }

    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    operator T*() const { return m_p; }
    T* forget() { return std::exchange(m_p, nullptr); }
    void reset(T* adopted = nullptr)
    {
        if (m_p)
            m_p->Release();
        m_p = adopted;
    }

private:
    T* m_p = nullptr;
};

// The host's process-wide utility interface T, null when the host has none.
template <class T>
class Utils {
public:
    Utils() : m_p(static_cast<T*>(QueryHostUtility(T::kDefaultIID))) { }
    T* operator->() const { return m_p.get(); }
    explicit operator bool() const { return bool(m_p); }
    T* get() const { return m_p.get(); }

private:
    InterfacePtr<T> m_p;
};

// Base of an implementation: its boss holds the reference count.
template <class T>
class CPMUnknown : public T {
public:
    explicit CPMUnknown(IPMUnknown* boss) : m_boss(boss) { }
    IPMUnknown* QueryInterface(PMIID iid) const override { return m_boss->QueryInterface(iid); }
    void AddRef() const override { m_boss->AddRef(); }
    void Release() const override { m_boss->Release(); }

protected:
    IPMUnknown* Boss() const { return m_boss; }

private:
    IPMUnknown* m_boss;
};
