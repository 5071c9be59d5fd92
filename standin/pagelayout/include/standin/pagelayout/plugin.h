#pragma once
// Plug-in loading. A plug-in exports `GetPlugIn`, answering its one PlugIn object; that object
// carries the plug-in's implementation table, which the plug-in's units fill at load with
// CREATE_PMINTERFACE (each unit's static initialiser adds its entry, in any order). The host reads
// the table after GetPlugIn and creates implementations by ID on the bosses the plug-in's
// declarations file names.
//
// A plug-in defines its table once, in one unit, with DEFINE_PLUGIN_IMPLEMENTATION_TABLE(), and
// its entry as `extern "C" PlugIn* GetPlugIn()` answering a PlugIn object of static storage made
// from PlugInImplementationTable().

#include "standin/pagelayout/object_model.h"

#include <cstddef>
#include <vector>

struct ImplementationEntry {
    ImplementationID id;
    IPMUnknown* (*create)(IPMUnknown* boss);
    void (*destroy)(IPMUnknown* implementation);
    std::size_t size;
};

class PlugIn {
public:
    explicit PlugIn(const std::vector<ImplementationEntry>& table) : m_table(table) { }
    virtual ~PlugIn() = default;
    const std::vector<ImplementationEntry>& Implementations() const { return m_table; }

private:
    const std::vector<ImplementationEntry>& m_table;
};

using GetPlugInFunction = PlugIn* (*)();

// A service the host starts after loading every plug-in and stops before it quits.
class IStartupShutdownService : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x7F040 };
    virtual void Startup() = 0;
    virtual void Shutdown() = 0;
};

// Defined by each plug-in through DEFINE_PLUGIN_IMPLEMENTATION_TABLE; private to the plug-in.
std::vector<ImplementationEntry>& PlugInImplementationTable();

namespace standin::pagelayout {

inline bool RegisterImplementation(ImplementationEntry entry)
{
    PlugInImplementationTable().push_back(entry);
    return true;
}

}

#define TRELVO_PM_JOIN2(a, b) a##b
#define TRELVO_PM_JOIN(a, b) TRELVO_PM_JOIN2(a, b)

// Adds implementation class `Impl` (constructed from its boss) under `implementationID`.
#define CREATE_PMINTERFACE(Impl, implementationID)                                                       \
    namespace {                                                                                          \
    const bool TRELVO_PM_JOIN(kRegistered, __LINE__) = ::standin::pagelayout::RegisterImplementation(    \
        { ImplementationID(implementationID), [](IPMUnknown* boss) -> IPMUnknown* { return new Impl(boss); }, \
            [](IPMUnknown* implementation) { delete static_cast<Impl*>(implementation); }, sizeof(Impl) }); \
    }

#define DEFINE_PLUGIN_IMPLEMENTATION_TABLE()                                                             \
    std::vector<ImplementationEntry>& PlugInImplementationTable()                                       \
    {                                                                                                    \
        static std::vector<ImplementationEntry> table;                                                   \
        return table;                                                                                    \
    }
