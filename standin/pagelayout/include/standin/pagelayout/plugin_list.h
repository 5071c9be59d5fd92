#pragma once
// The host's list of loaded plug-ins and their files.

#include "standin/pagelayout/object_model.h"

// A file as the host names it: its volume ("/"), its parent folder below the volume and its name.
class IDFile {
public:
    IDFile() = default;
    IDFile(PMString volume, PMString parent, PMString name)
        : m_volume(std::move(volume)), m_parent(std::move(parent)), m_name(std::move(name)) { }
    const PMString& GetVolume() const { return m_volume; }
    const PMString& GetParentFolder() const { return m_parent; }
    const PMString& GetFileName() const { return m_name; }

private:
    PMString m_volume;
    PMString m_parent;
    PMString m_name;
};

class IPlugInList : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x7F0E9 };
    // False when the plug-in is not loaded (or the host is told to answer so).
    virtual bool16 GetPathName(PluginID plugin, IDFile* file) const = 0;
};
