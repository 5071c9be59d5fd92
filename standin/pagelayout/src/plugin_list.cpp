// The plug-in list: each loaded plug-in's file.
#include "host_ui_state.h"

#include <filesystem>

namespace standin::pagelayout {

namespace {

class PlugInListImpl final : public CPMUnknown<IPlugInList> {
public:
    using CPMUnknown::CPMUnknown;
    bool16 GetPathName(PluginID plugin, IDFile* file) const override
    {
        const HostUIState& ui = TheHostUI();
        const auto it = ui.plugInFiles.find(plugin.Get());
        // Lookup fails when finding is switched off, the plug-in has no recorded file, or no
        // output is given. In each case `file` is left untouched.
        if (!ui.plugInListFinds || it == ui.plugInFiles.end() || !file)
            return false;
        const std::filesystem::path path(it->second);
        // The path is split into root, relative parent directory and file name. For
        // "/plugins/a/b.pln" this gives "/", "plugins/a" and "b.pln".
        const std::string parent = path.parent_path().relative_path().string();
        *file = IDFile(path.root_path().string(), parent, path.filename().string());
        return true;
    }
};

}

void AddPlugInList(Boss& application) { application.Add<PlugInListImpl>(IPlugInList::kDefaultIID); }

void HostUI::SetPlugInFile(PluginID plugin, const std::string& path) { TheHostUI().plugInFiles[plugin.Get()] = path; }
void HostUI::SetPlugInListFinds(bool found) { TheHostUI().plugInListFinds = found; }

}
