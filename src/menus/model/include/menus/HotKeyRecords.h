#pragma once
// A set's hot-key table is keyed by its records' Menu, the file name of the menu each opens. The
// paths that bring menus into a set, or read its table again, key the records here, so that the
// table names only the menus the set holds, each once, with the key and key code it had.

#include <map>
#include <string>

namespace HotKeys {
class c_HotKeys;
class c_HotKeyType;
}

namespace orbimenu {

// Menu file names, each to the name its menu takes (itself when it keeps its name).
using MenuNameMap = std::map<std::wstring, std::wstring>;

// The record the window gives each menu the table names: of two naming one, the later one.
std::map<std::wstring, const HotKeys::c_HotKeyType*> RecordsByMenu(const HotKeys::c_HotKeys& table);

// Keeps, of each menu in `menus`, the record the window gives it, naming the name the menu takes;
// every other record goes. True when the table changed.
bool KeepRecordsOf(HotKeys::c_HotKeys& table, const MenuNameMap& menus);

}
