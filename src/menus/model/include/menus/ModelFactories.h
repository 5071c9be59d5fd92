#pragma once
// The model's five factories (orbimenuMenuCmds::CreateCmd and CreateCmdSet, orbimenuMenu::CreateMenu,
// orbimenuUserMenu::CreateMenu, orbimenuMenuSet::MakeOne) are defined outside the model, at link
// time: by the configuration window's rows in the core library, by menus_plain_factories in
// programs without the window. These are the plain parts both share.

#include "menus/orbimenuMenuSet.h"

namespace orbimenu {

// True for a reference of the form scheme ":" ..., as URLs are.
bool HasURLScheme(const PPx::CFString& reference);
// A plain menu set; null when the name is taken by a living set.
orbimenuMenuSet* MakePlainMenuSet(const PPx::CFString& setName, const PPx::CFString& alias);

}
