/*
 * Finds the plug-in bundles under a folder, opens each bundle's executable and looks up the entry
 * on that module's own handle. Bundles that load are registered with the host's suite layer. Every
 * bundle is kept in the list, and a bundle that fails keeps its error text and a null entry.
 * CallAll calls every plug-in that has an entry with a message built by the host; Call reaches one
 * plug-in by its ref with a message supplied by the caller. Both append an EntryCall and print an
 * "entry" line to standard output, and both rely on LoadFrom having filled the list.
 */
#include "Plugins.h"

#include "standin/suitehost/host.h"

#include <algorithm>
#include <cstdio>
#include <dlfcn.h>
#include <filesystem>

namespace fs = std::filesystem;

namespace suitehost {

namespace {

std::vector<fs::path> PluginBundles(const fs::path& folder, const std::string& extension)
{
    std::vector<fs::path> bundles;
    std::error_code error;
    // A missing folder or a walk error ends the scan quietly, leaving fewer or no bundles.
    fs::recursive_directory_iterator it(folder, error), end;
    for (; !error && it != end; it.increment(error))
        if (it->is_directory(error) && it->path().extension() == extension) {
            bundles.push_back(it->path());
            // A matched bundle is not descended into, so bundles nested inside it are not loaded
            // separately.
            it.disable_recursion_pending();
        }
    // Sorting makes the load and call order independent of directory order.
    std::sort(bundles.begin(), bundles.end());
    return bundles;
}

}

void Plugins::LoadFrom(const std::string& folder, const std::string& entryName, const std::string& extension)
{
    for (const fs::path& bundle : PluginBundles(folder, extension)) {
        LoadedPlugin plugin;
        plugin.bundlePath = bundle.string();
        // The executable is Contents/MacOS/<bundle name without its extension>.
        const fs::path executable = bundle / "Contents" / "MacOS" / bundle.stem();
        // Local scope: a plug-in's symbols never answer another module's look-ups, and its entry
        // ("main" for some hosts) is looked up on its own handle, never globally.
        void* module = dlopen(executable.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            const char* why = dlerror();
            plugin.error = why ? why : "dlopen failed";
        } else if (!(plugin.entry = reinterpret_cast<SPPluginEntry>(dlsym(module, entryName.c_str())))) {
            plugin.error = "no entry " + entryName;
        } else {
            plugin.ref = standin::suitehost::RegisterPlugin(plugin.bundlePath);
        }
        // Failed bundles are kept too, so they appear in the state; CallAll and Call skip them
        // because their entry is null.
        m_plugins.push_back(std::move(plugin));
    }
}

SPErr Plugins::Call(SPPluginRef plugin, const char* caller, const char* selector, void* message)
{
    for (const LoadedPlugin& loaded : m_plugins) {
        // A failed plug-in has a null ref and a null entry, so a null plugin argument never
        // matches.
        if (loaded.ref != plugin || !loaded.entry)
            continue;
        const SPErr result = loaded.entry(caller, selector, message);
        m_calls.push_back({fs::path(loaded.bundlePath).filename().string(), caller, selector, result});
        std::printf("entry %s|%s|%s|%d\n", m_calls.back().plugin.c_str(), caller, selector, int(result));
        std::fflush(stdout);
        return result;
    }
    // An unknown ref is neither called nor recorded.
    return kSPBadParameterError;
}

void Plugins::CallAll(const std::string& caller, const std::string& selector)
{
    for (const LoadedPlugin& plugin : m_plugins) {
        if (!plugin.entry)
            continue;
        // Each plug-in gets a message built for its own ref, held locally for this call.
        SPMessageData message = standin::suitehost::MessageFor(plugin.ref);
        const SPErr result = plugin.entry(caller.c_str(), selector.c_str(), &message);
        m_calls.push_back({fs::path(plugin.bundlePath).filename().string(), caller, selector, result});
        // Also on standard output, so the last calls before exit can be seen.
        std::printf("entry %s|%s|%s|%d\n", m_calls.back().plugin.c_str(), caller.c_str(), selector.c_str(), int(result));
        std::fflush(stdout);
    }
}

}
