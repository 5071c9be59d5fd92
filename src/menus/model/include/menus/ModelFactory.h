#pragma once
// The makers of model objects. The configuration window installs one that makes its list rows;
// without it the model makes plain objects.

#include "generated/HotKeys.h"
#include "menus/orbimenuItem.h"
#include "menus/seams/FileObjects.h"

#include <memory>

class orbimenuCmd;
class orbimenuMenu;
class orbimenuMenuCmds;
class orbimenuMenuSet;
class orbimenuUserMenu;

namespace orbimenu {

class ModelFactory {
public:
    virtual ~ModelFactory() = default;
    virtual orbimenuMenuCmds* CreateCmdSet(const PPx::CFString& setName) const;
    // A command for a reference that is no known command id: a URL command, or null.
    virtual orbimenuCmd* CreateCmd(const PPx::CFString& reference) const;
    virtual orbimenuMenu* CreateMenu(const PPx::FSObject& file, HotKeys::c_HotKeyType* hotKey) const;
    virtual orbimenuUserMenu* CreateUserMenu(const PPx::FSObject& file, HotKeys::c_HotKeyType* hotKey) const;
    // Null when the set name is taken by a living set.
    virtual orbimenuMenuSet* MakeMenuSet(const PPx::CFString& setName, const PPx::CFString& alias) const;
};

const ModelFactory& Factory();
void SetFactory(std::unique_ptr<ModelFactory> factory);

// True for a reference of the form scheme ":" ..., as URLs are.
bool HasURLScheme(const PPx::CFString& reference);

}
