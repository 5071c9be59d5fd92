#pragma once
// The host's boss objects: implementations keyed by interface ID, one reference count.

#include "standin/pagelayout/object_model.h"

#include <memory>
#include <vector>

namespace standin::pagelayout {

class Boss final : public IBossIdentity {
public:
    using Destroy = void (*)(IPMUnknown*);

    // A new boss holding one reference for the caller.
    static Boss* Create(ClassID cls, IDataBase* db = nullptr, UID uid = kInvalidUID);

    // Takes ownership of `implementation`, destroyed with `destroy` when the boss goes.
    void Add(PMIID iid, IPMUnknown* implementation, Destroy destroy);
    template <class Impl>
    void Add(PMIID iid)
    {
        Add(iid, new Impl(this), [](IPMUnknown* p) { delete static_cast<Impl*>(p); });
    }
    // Destroys the implementation added under `iid`, if any.
    void Remove(PMIID iid);
    bool Has(PMIID iid) const;
    int32 RefCount() const { return m_count; }

    IPMUnknown* QueryInterface(PMIID iid) const override;
    void AddRef() const override;
    void Release() const override;
    ClassID GetClass() const override { return m_class; }
    IDataBase* GetDataBase() const override { return m_db; }
    UID GetUID() const override { return m_uid; }

private:
    Boss(ClassID cls, IDataBase* db, UID uid) : m_class(cls), m_db(db), m_uid(uid) { }
    ~Boss() override;
    struct Entry {
        PMIID iid;
        IPMUnknown* implementation;
        Destroy destroy;
    };
    ClassID m_class;
    IDataBase* m_db;
    UID m_uid;
    mutable int32 m_count = 1;
    std::vector<Entry> m_entries;
};

}
