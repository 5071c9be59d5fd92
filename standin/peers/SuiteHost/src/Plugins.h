#pragma once
// The plug-in modules of the host's plug-in folder: opened once, never closed (their
// function-static objects go at process exit), each entry looked up on its own module only.

#include "standin/suitehost/suites.h"

#include <string>
#include <vector>

namespace suitehost {

struct LoadedPlugin {
    std::string bundlePath;
    std::string error; // empty when loaded
    SPPluginEntry entry = nullptr;
    SPPluginRef ref = nullptr;
};

struct EntryCall {
    std::string plugin;
    std::string caller;
    std::string selector;
    SPErr result;
};

class Plugins {
public:
    // Every bundle named "*<extension>" below `folder`, in path order.
    void LoadFrom(const std::string& folder, const std::string& entryName, const std::string& extension = ".plugin");
    // Calls every loaded plug-in's entry with the message record; records each call.
    void CallAll(const std::string& caller, const std::string& selector);
    // Calls one plug-in's entry with a message of the caller's own (a notifier's); recorded.
    SPErr Call(SPPluginRef plugin, const char* caller, const char* selector, void* message);

    const std::vector<LoadedPlugin>& loaded() const { return m_plugins; }
    const std::vector<EntryCall>& calls() const { return m_calls; }

private:
    std::vector<LoadedPlugin> m_plugins;
    std::vector<EntryCall> m_calls;
};

}
