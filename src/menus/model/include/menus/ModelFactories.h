#pragma once
// The model's five factories (orbimenuMenuCmds::CreateCmd and CreateCmdSet, orbimenuMenu::CreateMenu,
// orbimenuUserMenu::CreateMenu, orbimenuMenuSet::MakeOne) are defined outside the model, at link
// time: by the configuration window's rows in the core library, by menus_plain_factories in
// programs without the window. These are the plain parts both share.

#include "menus/orbimenuMenuSet.h"

#include <cstdint>

struct OpaqueDragRef;

namespace orbimenu {

// True for a reference of the form scheme ":" ..., as URLs are.
bool HasURLScheme(const PPx::CFString& reference);
// A plain menu set; null when the name is taken by a living set.
orbimenuMenuSet* MakePlainMenuSet(const PPx::CFString& setName, const PPx::CFString& alias);

// Also defined at link time, for the wheel, which knows no list rows: the command of the list row
// whose address a drag of this process carries ('CoRv'), null for a row that is no command (and
// always without the window); and the command's row adding its drag flavours under *ioItem, false
// for a command that is no row (always without the window).
orbimenuCmd* DraggedRowCommand(const void* row);
bool AddCommandRowFlavors(const orbimenuCmd& command, OpaqueDragRef* drag, std::uintptr_t* ioItem);

}
