/*
 * A Boss keeps an ordered list of interface implementations, each paired with the function that
 * destroys it. QueryInterface answers the identity IID with the boss itself and any other IID with
 * the first matching entry, adding a reference either way. Release deletes the boss when its count
 * reaches zero. GetDataBase and GetUIDRef reach an object's database and UID through its
 * IBossIdentity interface.
 */
#include "standin/pagelayout/boss.h"

namespace standin::pagelayout {

Boss* Boss::Create(ClassID cls, IDataBase* db, UID uid) { return new Boss(cls, db, uid); }

Boss::~Boss()
{
    // Implementations are destroyed newest first, the reverse of the order Add appended them.
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it)
        it->destroy(it->implementation);
}

void Boss::Add(PMIID iid, IPMUnknown* implementation, Destroy destroy)
{
    m_entries.push_back({ iid, implementation, destroy });
}

void Boss::Remove(PMIID iid)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->iid == iid) {
            // The entry is copied and erased before destroy runs, so the list no longer holds it
            // if destroy reaches back into this boss.
            const Entry entry = *it;
            m_entries.erase(it);
            entry.destroy(entry.implementation);
            return;
        }
    }
}

bool Boss::Has(PMIID iid) const
{
    for (const auto& entry : m_entries) {
        if (entry.iid == iid)
            return true;
    }
    return iid == IBossIdentity::kDefaultIID;
}

IPMUnknown* Boss::QueryInterface(PMIID iid) const
{
    if (iid == IBossIdentity::kDefaultIID) {
        AddRef();
        return const_cast<Boss*>(this);
    }
    for (const auto& entry : m_entries) {
        if (entry.iid == iid) {
            AddRef();
            return entry.implementation;
        }
    }
    return nullptr;
}

void Boss::AddRef() const { ++m_count; }

void Boss::Release() const
{
    if (--m_count == 0)
        delete this;
}

}

IDataBase* GetDataBase(const IPMUnknown* object)
{
    InterfacePtr<IBossIdentity> identity(object);
    return identity ? identity->GetDataBase() : nullptr;
}

UIDRef GetUIDRef(const IPMUnknown* object)
{
    InterfacePtr<IBossIdentity> identity(object);
    return identity ? UIDRef(identity->GetDataBase(), identity->GetUID()) : UIDRef();
}
