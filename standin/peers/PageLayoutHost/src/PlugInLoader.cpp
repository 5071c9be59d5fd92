/*
 * Finds plug-in bundles and loads each library with dlopen. It checks every implementation ID the
 * bundle's declarations name against the plug-in's implementation table, and only then builds its
 * bosses, application add-ins, target add-ins and host UI. What is built goes into one static
 * Loaded record, which StartServices and StopServices later walk. StopServices runs each service's
 * Shutdown before the bosses are released, then removes the application add-ins. LoadPlugIn must
 * run before StartServices for a bundle's services to start.
 */
#include "PlugInLoader.h"

#include "TargetAddIns.h"
#include "HostUIDeclarations.h"

#include "standin/pagelayout.h"
#include "standin/pagelayout/model.h"

#include <algorithm>
#include <cstdio>
#include <dlfcn.h>
#include <map>
#include <system_error>

namespace page_layout_host {

namespace {

using standin::pagelayout::Boss;
using standin::pagelayout::Model;

// Deleter for bosses held by unique_ptr: a boss is given back through Release rather than deleted.
struct BossRelease {
    void operator()(Boss* boss) const { boss->Release(); }
};

struct Loaded {
    std::vector<std::unique_ptr<Boss, BossRelease>> bosses;
    std::vector<PMIID> applicationAddIns;
    std::vector<DeclaredItem> items;
    // Pointers into the bosses held above; StopServices clears them before it clears the bosses.
    std::vector<IStartupShutdownService*> services;
};

Loaded& TheLoaded()
{
    // A function-local static, built at first use.
    static Loaded loaded;
    return loaded;
}

bool Refuse(const std::filesystem::path& bundle, const std::string& why)
{
    std::fprintf(stderr, "PageLayoutHost: plug-in %s refused: %s\n", bundle.c_str(), why.c_str());
    std::fflush(stderr);
    // Always false, so callers can write `return Refuse(...)`.
    return false;
}

// A bundle keeps its resources in "Contents/Resources" or, framework style, in "Resources".
std::filesystem::path DeclarationsFile(const std::filesystem::path& bundle)
{
    const auto contents = bundle / "Contents" / "Resources" / "Declarations.xml";
    std::error_code error;
    // When neither file exists, the "Resources" path is still answered, and reading it reports the
    // error.
    return std::filesystem::exists(contents, error) ? contents : bundle / "Resources" / "Declarations.xml";
}

std::string Hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

}

std::vector<std::filesystem::path> FindBundles(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> bundles;
    std::error_code error;
    // The error_code overloads stop the walk at the first filesystem error instead of throwing,
    // and the bundles found so far are kept.
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_directory() && it->path().extension() == ".framework") {
            bundles.push_back(it->path());
            // A bundle's inside is not searched, so a framework nested in a bundle is not taken as
            // a bundle of its own.
            it.disable_recursion_pending();
        }
    }
    // Sorting gives a fixed load order whatever order the directory lists.
    std::sort(bundles.begin(), bundles.end());
    return bundles;
}

bool LoadPlugIn(const std::filesystem::path& bundle)
{
    // For example, "Plug-Ins/Tools.framework" loads "Plug-Ins/Tools.framework/Tools".
    const auto library = bundle / bundle.stem();
    // Static initialisers of the plug-in run here. A refused plug-in stays mapped, unused.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return Refuse(bundle, dlerror());
    auto getPlugIn = reinterpret_cast<GetPlugInFunction>(dlsym(handle, "GetPlugIn"));
    if (!getPlugIn)
        return Refuse(bundle, "no GetPlugIn");
    // The load log: everything the plug-in wrote before this line came from its static initialisers.
    std::fprintf(stderr, "PageLayoutHost: plug-in %s loaded, calling GetPlugIn\n", bundle.c_str());
    std::fflush(stderr);
    PlugIn* plugIn = getPlugIn();
    if (!plugIn)
        return Refuse(bundle, "GetPlugIn answered no plug-in");
    std::string error;
    auto declarations = ReadDeclarations(DeclarationsFile(bundle), error);
    if (!declarations)
        return Refuse(bundle, error);
    // Keyed by implementation ID; when an ID repeats, the last entry wins.
    std::map<uint32_t, ImplementationEntry> table;
    for (const auto& entry : plugIn->Implementations())
        table[entry.id.Get()] = entry;
    const auto check = [&](const std::vector<DeclaredImplementation>& implementations) -> std::optional<std::string> {
        for (const auto& implementation : implementations) {
            if (!table.count(implementation.implementationID))
                return "unknown implementation ID " + Hex(implementation.implementationID);
        }
        return std::nullopt;
    };
    for (const auto& boss : declarations->bosses) {
        if (auto why = check(boss.implementations))
            return Refuse(bundle, *why);
    }
    if (auto why = check(declarations->applicationAddIns))
        return Refuse(bundle, *why);
    for (const auto& addIn : declarations->targetAddIns) {
        if (auto why = check({ addIn.implementation }))
            return Refuse(bundle, *why);
    }
    for (const auto& service : declarations->services) {
        // Each service's provider and responder IDs go through the same check; only the
        // implementation ID matters to it.
        if (auto why = check({ { 0, service.providerID }, { 0, service.responderID } }))
            return Refuse(bundle, *why);
    }
    if (auto why = CheckHostUIDeclarations(*declarations, table))
        return Refuse(bundle, *why);

    // Every check has passed before this point, so a refused bundle leaves nothing in the host,
    // and the table lookups below find existing entries.
    Loaded& loaded = TheLoaded();
    std::map<uint32_t, Boss*> bossesByClass;
    for (const auto& declared : declarations->bosses) {
        std::unique_ptr<Boss, BossRelease> boss(Boss::Create(ClassID(declared.classID)));
        for (const auto& implementation : declared.implementations) {
            const ImplementationEntry& entry = table[implementation.implementationID];
            boss->Add(PMIID(implementation.interfaceID), entry.create(boss.get()), entry.destroy);
        }
        // A boss that implements IStartupShutdownService is remembered for StartServices; the
        // pointer stays valid while the boss lives in loaded.bosses.
        InterfacePtr<IStartupShutdownService> service(boss.get(), IStartupShutdownService::kDefaultIID);
        if (service)
            loaded.services.push_back(service.get());
        // If a class ID repeats, this map keeps the last boss, while loaded.bosses keeps both.
        bossesByClass[declared.classID] = boss.get();
        loaded.bosses.push_back(std::move(boss));
    }
    Boss* application = Model::ApplicationBoss();
    for (const auto& implementation : declarations->applicationAddIns) {
        const ImplementationEntry& entry = table[implementation.implementationID];
        application->Add(PMIID(implementation.interfaceID), entry.create(application), entry.destroy);
        loaded.applicationAddIns.push_back(PMIID(implementation.interfaceID));
    }
    InstallTargetAddIns(*declarations, table);
    ApplyHostUIDeclarations(*declarations, table, bossesByClass, bundle);
    loaded.items.insert(loaded.items.end(), declarations->items.begin(), declarations->items.end());
    return true;
}

void StartServices()
{
    for (IStartupShutdownService* service : TheLoaded().services)
        service->Startup();
}

void StopServices()
{
    Loaded& loaded = TheLoaded();
    for (IStartupShutdownService* service : loaded.services)
        service->Shutdown();
    loaded.services.clear();
    loaded.bosses.clear();
    // Add-ins are removed in the reverse of the order they were added.
    for (auto it = loaded.applicationAddIns.rbegin(); it != loaded.applicationAddIns.rend(); ++it)
        Model::ApplicationBoss()->Remove(*it);
    loaded.applicationAddIns.clear();
}

std::vector<uint32_t> ApplicationAddIns()
{
    std::vector<uint32_t> ids;
    for (const auto& iid : TheLoaded().applicationAddIns)
        ids.push_back(iid.Get());
    return ids;
}

std::vector<DeclaredItem> DeclaredItems() { return TheLoaded().items; }

}
