/*
 * Validates, then registers, the host-interface items of a plug-in's declarations: actions, script
 * events and properties, and dialogs. CheckHostUIDeclarations must pass before
 * ApplyHostUIDeclarations is called, because Apply dereferences the parsed ids, codes and table
 * lookups without checking them. Both ignore items of any other kind.
 */
#include "HostUIDeclarations.h"

#include "standin/pagelayout/host_ui.h"

#include <cstdlib>

namespace page_layout_host {

namespace {

using standin::pagelayout::HostUI;

// Same rules as the reader: base 0, no leading minus, no trailing characters, at most 0xFFFFFFFF;
// a missing or empty attribute gives nullopt.
std::optional<uint32_t> Number(const DeclaredItem& item, const char* name)
{
    const auto it = item.attributes.find(name);
    if (it == item.attributes.end() || it->second.empty() || it->second[0] == '-')
        return std::nullopt;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(it->second.c_str(), &end, 0);
    if (*end != '\0' || value > 0xFFFFFFFFull)
        return std::nullopt;
    return uint32_t(value);
}

std::optional<uint32_t> Code(const DeclaredItem& item, const char* name)
{
    const auto it = item.attributes.find(name);
    if (it == item.attributes.end() || it->second.size() != 4)
        return std::nullopt;
    uint32_t code = 0;
    for (char c : it->second)
        code = (code << 8) | uint8_t(c);
    return code;
}

std::string Text(const DeclaredItem& item, const char* name)
{
    const auto it = item.attributes.find(name);
    return it == item.attributes.end() ? std::string() : it->second;
}

// An unparsable class arrives as nullopt and matches no boss, so a boss attribute that is present
// but not a number fails the check.
bool DeclaresBoss(const Declarations& declarations, std::optional<uint32_t> cls)
{
    for (const auto& boss : declarations.bosses) {
        if (cls && boss.classID == *cls)
            return true;
    }
    return false;
}

// No boss, or one the file declares.
bool BossIsValid(const Declarations& declarations, const DeclaredItem& item)
{
    return !item.attributes.count("boss") || DeclaresBoss(declarations, Number(item, "boss"));
}

// Returns nullptr when the item has no numeric boss. Otherwise the class must be a key of
// `bosses`, since map::at throws std::out_of_range for one that is not.
standin::pagelayout::Boss* BossOf(const DeclaredItem& item, const std::map<uint32_t, standin::pagelayout::Boss*>& bosses)
{
    const auto cls = Number(item, "boss");
    return cls ? bosses.at(*cls) : nullptr;
}

bool IsScript(const DeclaredItem& item) { return item.kind == "scriptevent" || item.kind == "property"; }

}

std::optional<std::string> CheckHostUIDeclarations(const Declarations& declarations, const ImplementationTable& table)
{
    for (const auto& item : declarations.items) {
        if (item.kind == "action" && (!Number(item, "id") || !BossIsValid(declarations, item)))
            return "action " + Text(item, "id") + " without an id or with a boss not declared";
        if (IsScript(item) && (!Code(item, "code") || !BossIsValid(declarations, item)))
            return item.kind + " " + Text(item, "code") + " without a code or with a boss not declared";
        if (item.kind == "dialog") {
            if (!Number(item, "plugin") || !Code(item, "kind") || !Number(item, "number"))
                return "dialog without its plug-in, kind and number";
            // Both roles must name an implementation id present in `table`, because Apply looks
            // them up with table.at.
            for (const char* role : { "controller", "observer" }) {
                const auto id = Number(item, role);
                if (!id || !table.count(*id))
                    return std::string("dialog ") + role + " " + Text(item, role) + " not in the plug-in's table";
            }
        }
    }
    return std::nullopt;
}

void ApplyHostUIDeclarations(const Declarations& declarations, const ImplementationTable& table,
    const std::map<uint32_t, standin::pagelayout::Boss*>& bosses, const std::filesystem::path& bundle)
{
    // The plug-in file is registered only when the root carried an id; the strings bundle is added
    // either way.
    if (declarations.plugInID)
        HostUI::SetPlugInFile(PluginID(*declarations.plugInID), bundle.string());
    HostUI::AddStringsBundle(bundle.string());
    for (const auto& item : declarations.items) {
        if (item.kind == "action") {
            HostUI::DeclareAction(ActionID(*Number(item, "id")), Text(item, "menu"), BossOf(item, bosses));
        } else if (IsScript(item) && BossOf(item, bosses)) {
            const ScriptID code = *Code(item, "code");
            // A scriptevent passes its code in the first list with an empty second list; a
            // property does the reverse.
            const bool event = item.kind == "scriptevent";
            HostUI::DeclareScriptProvider(BossOf(item, bosses), event ? std::vector { code } : std::vector<ScriptID> {},
                event ? std::vector<ScriptID> {} : std::vector { code });
        } else if (item.kind == "dialog") {
            HostUI::DeclareDialog(PluginID(*Number(item, "plugin")), *Code(item, "kind"), RsrcID(*Number(item, "number")),
                { { IDialogController::kDefaultIID, table.at(*Number(item, "controller")) },
                    { IObserver::kDefaultIID, table.at(*Number(item, "observer")) } });
        }
    }
}

}
