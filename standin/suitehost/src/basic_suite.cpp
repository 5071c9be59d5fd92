/*
 * Implements the basic suite through which plug-ins reach every other suite, together with the
 * small plug-ins and ADM suites. A suite is found by the key "<name> v<version>": first among the
 * two suites both host models share, then among the drawing model's suites or the image editor's
 * action suites, by the current host model. Acquisitions and releases are counted per key in the
 * shared model, and a release beyond the acquisitions is refused, so SuiteCounts shows the
 * balance. Plug-in registration and alerts write to the same model.
 */
#include "model.h"

#include "standin/files.h"
#include "standin/suitehost/host_drawing.h"

#include <cstring>

namespace standin::suitehost::detail {

namespace {

std::string SuiteKey(const char* name, std::int32_t version) { return std::string(name) + " v" + std::to_string(version); }

void MessageAlert(const char* message) { TheModel().alerts.emplace_back(message ? message : ""); }

// Turns the plug-in's bundle path into an FSRef and then into an FSSpec; a null argument or a
// failure at either step answers kSPBadParameterError.
SPErr GetPluginFileSpecification(SPPluginRef plugin, FSSpec* file)
{
    if (!plugin || !file)
        return kSPBadParameterError;
    FSRef ref;
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(plugin->bundlePath.c_str()), &ref, nullptr) != noErr)
        return kSPBadParameterError;
    return FSGetCatalogInfo(&ref, 0, nullptr, nullptr, file, nullptr) == noErr ? kSPNoError : kSPBadParameterError;
}

// The order matters: in the drawing model every key the two shared suites did not match goes to
// DrawingSuite, so the action suites are never offered there.
const void* OfferedSuite(const std::string& key)
{
    static const SPPluginsSuite4 plugins {GetPluginFileSpecification};
    static const ADMBasicSuite8 adm {MessageAlert};
    if (key == SuiteKey(kSPPluginsSuite, kSPPluginsSuiteVersion))
        return &plugins;
    if (key == SuiteKey(kADMBasicSuite, kADMBasicSuiteVersion))
        return &adm;
    if (TheModel().hostModel == HostModel::drawing)
        return DrawingSuite(key);
    if (key == SuiteKey(kPSActionControlSuite, kPSActionControlSuiteVersion))
        return &ControlSuite();
    if (key == SuiteKey(kPSActionDescriptorSuite, kPSActionDescriptorSuiteVersion))
        return &DescriptorSuite();
    if (key == SuiteKey(kPSActionReferenceSuite, kPSActionReferenceSuiteVersion))
        return &ReferenceSuite();
    return nullptr;
}

// The output is cleared first, so a refused call leaves it null. The missing set is checked by
// name alone, which refuses every version of that name, and the count rises only on success. For
// example, ("ADM Basic Suite", 8) makes the key "ADM Basic Suite v8" and adds one to its acquired
// count.
SPErr AcquireSuite(const char* name, std::int32_t version, const void** suite)
{
    if (!name || !suite)
        return kSPBadParameterError;
    *suite = nullptr;
    const std::string key = SuiteKey(name, version);
    const void* offered = OfferedSuite(key);
    if (!offered || TheModel().missingSuites.count(name))
        return kSPSuiteNotFoundError;
    ++TheModel().suiteCounts[key].acquired;
    *suite = offered;
    return kSPNoError;
}

// Releasing what was never acquired is the plug-in's fault; refused so that the balance shows it.
SPErr ReleaseSuite(const char* name, std::int32_t version)
{
    if (!name)
        return kSPBadParameterError;
    auto found = TheModel().suiteCounts.find(SuiteKey(name, version));
    if (found == TheModel().suiteCounts.end() || found->second.released >= found->second.acquired)
        return kSPBadParameterError;
    ++found->second.released;
    return kSPNoError;
}

SPBoolean IsEqual(const char* token1, const char* token2)
{
    return token1 && token2 && std::strcmp(token1, token2) == 0;
}

}

}

namespace standin::suitehost {

SPBasicSuite* BasicSuite()
{
    static SPBasicSuite suite {detail::AcquireSuite, detail::ReleaseSuite, detail::IsEqual};
    return &suite;
}

const std::map<std::string, SuiteCount>& SuiteCounts() { return detail::TheModel().suiteCounts; }

void SetSuiteMissing(const std::string& name, bool missing)
{
    if (missing)
        detail::TheModel().missingSuites.insert(name);
    else
        detail::TheModel().missingSuites.erase(name);
}

// The model owns each plug-in through unique_ptr, so the returned pointer stays valid while the
// vector grows.
SPPluginRef RegisterPlugin(const std::string& bundlePath)
{
    auto& plugins = detail::TheModel().plugins;
    plugins.push_back(std::make_unique<SPPlugin>(SPPlugin {bundlePath}));
    return plugins.back().get();
}

void UseHostModel(HostModel model) { detail::TheModel().hostModel = model; }
HostModel CurrentHostModel() { return detail::TheModel().hostModel; }

// The data is left null; the caller fills it in for a selector that needs it.
SPMessageData MessageFor(SPPluginRef plugin) { return SPMessageData {BasicSuite(), plugin, nullptr}; }

const std::vector<std::string>& Alerts() { return detail::TheModel().alerts; }

}
