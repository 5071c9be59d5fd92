/*
 * Reconciles a hot-key table with the window's menu names. RecordsByMenu indexes records by menu,
 * and KeepRecordsOf prunes and renames records in place. Both walk the table from its last record,
 * so among duplicates the latest one counts.
 */
#include "menus/HotKeyRecords.h"

#include "generated/HotKeys.h"

#include <set>

namespace orbimenu {

std::map<std::wstring, const HotKeys::c_HotKeyType*> RecordsByMenu(const HotKeys::c_HotKeys& table)
{
    std::map<std::wstring, const HotKeys::c_HotKeyType*> byMenu;
    // Walking backwards with emplace, which never overwrites, keeps the last record of each menu:
    // records for "A" at 0 and 2 map "A" to record 2.
    for (std::size_t i = table.size_HotKey(); i > 0; --i)
        byMenu.emplace(table.get_HotKey(i - 1).get_Menu(), &table.get_HotKey(i - 1));
    return byMenu;
}

bool KeepRecordsOf(HotKeys::c_HotKeys& table, const MenuNameMap& menus)
{
    bool changed = false;
    std::set<std::wstring> kept;
    // From the last record: the first met of a menu is the one the window gives it.
    for (std::size_t i = table.size_HotKey(); i > 0; --i) {
        HotKeys::c_HotKeyType& record = table.get_HotKey(i - 1);
        const auto menu = menus.find(record.get_Menu());
        // Drops records of menus the map does not know, and every earlier duplicate of a menu
        // already kept.
        if (menu == menus.end() || !kept.insert(menu->first).second) {
            table.delete_HotKey(i - 1);
            changed = true;
        } else if (menu->second != menu->first) {
            record.set_Menu(menu->second);
            changed = true;
        }
    }
    return changed;
}

}
