/*
 * Gives NSObject default outlet and action lookups that find nothing. Also keeps a name-to-factory
 * class table, which RegisterClass fills and LookUpClass reads, guarded by one mutex.
 */
#include "standin/cocoa/runtime.h"
#include "standin/cocoa/views.h"

#include <map>
#include <mutex>

NSObject::~NSObject() = default;
NSObject::OutletSetter NSObject::outletNamed(std::string_view) { return {}; }
NSObject::Action NSObject::actionNamed(std::string_view) { return {}; }

NSObject::ObjectOutletSetter NSObject::objectOutletNamed(std::string_view name)
{
    OutletSetter setter = outletNamed(name);
    if (!setter)
        return {};
    // Object outlets reuse the view outlet setter: an object that is not an NSView reaches the
    // setter as null through dynamic_cast.
    return [setter](NSObject* object) { setter(dynamic_cast<NSView*>(object)); };
}

NSArray* NSArray::init()
{
    mInitialised = true;
    return this;
}

namespace standin::cocoa {

namespace {

struct ClassTable {
    std::mutex mutex;
    // std::less<> lets LookUpClass search with a string_view without building a std::string.
    std::map<std::string, ObjCClass, std::less<>> classes;
};

// Never destroyed: modules register from their static initialisers and are never unloaded.
ClassTable& Table()
{
    static auto* table = new ClassTable;
    return *table;
}

}

void RegisterClass(const char* name, ClassFactory alloc)
{
    if (!name || !alloc)
        return;
    auto& table = Table();
    std::lock_guard lock(table.mutex);
    // Registering the same name again replaces the earlier entry in place.
    table.classes[name] = ObjCClass { name, alloc };
}

const ObjCClass* LookUpClass(std::string_view name)
{
    auto& table = Table();
    std::lock_guard lock(table.mutex);
    auto it = table.classes.find(name);
    // The pointer stays usable after unlocking because map nodes do not move and the table is
    // never destroyed.
    return it == table.classes.end() ? nullptr : &it->second;
}

}
