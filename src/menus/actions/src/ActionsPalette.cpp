/*
 * Turns the image editor's actions palette into command sets. parse first loads the palette file
 * into mBytes and then reads it. The image editor's reader runs PaletteFormatReader over those
 * bytes and builds one nested command set per action set, with one "Action" command per action,
 * all placed under a set named "Actions". The readers for other applications refuse with -1.
 */
#include "menus/ActionsPalette.h"

#include "Platform.h"
#include "QvxUtils.h"
#include "menus/ActionsPaletteFormat.h"
#include "menus/seams/Environment.h"

#include <standin/core/read_file.h>
#include <standin/opentop/tracer.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace Trelvo {

std::uint32_t ActionTextCRC(const std::wstring& text)
{
    // One qvx::CRC object, made on first use and shared by every call.
    static const qvx::CRC crc;
    return crc.getCRC(text.c_str(), text.size());
}

Actions* Actions::createFor(const std::wstring& applicationName)
{
    // Exact, case-sensitive names; any other name, the empty one included, gets a reader that
    // refuses.
    if (applicationName == L"Photoshop")
        return new PSCS2Actions;
    if (applicationName == L"Illustrator")
        return new ILCS2Actions;
    return new UnknownActions;
}

int Actions::parse(CommandSet::c_CommandSet& set)
{
    // A failed load is returned without parsing, so the set is left as it was.
    if (int loaded = loadActionsFile(); loaded != 0)
        return loaded;
    return parseWithoutLoading(set);
}

int Actions::parseAndAddTo(CommandSet::c_CommandSet& set)
{
    // The nested set is appended before parsing, so it stays in the parent, possibly empty, when
    // parsing fails.
    set.append_CommandSet();
    return parse(set.back_CommandSet());
}

int Actions::loadActionsFile(SupportedAppId host)
{
    // Only the image editor has a palette file to load.
    if (host != kPhotoshopCS2)
        return -1;
    const PPx::FSObject file = orbimenu::Env().ActionsPaletteFile();
    if (!file.Exists())
        return -1;
    // Read whole only when it is a regular file of a palette's size: a named pipe or a huge file in
    // its place is skipped.
    const standin::FileRead read = standin::ReadUserFile(file.GetPOSIXPath(), standin::kMostPaletteBytes);
    if (!read.ok()) {
        // A skipped file is traced with its reason and counts as a failed load.
        ot::Tracer::Trace(16, 20, "Actions palette " + file.GetPOSIXPath() + " skipped: " + read.reason);
        return -1;
    }
    mBytes.reset(read.bytes.size(), read.bytes.data());
    return 0;
}

void Actions::logUnkownElement(const std::wstring& message) const
{
    try {
        // The label is whatever the last diagnostic stored in mCurrentAction.
        const std::wstring text = L"Actions Parser " + message + L" (Action: " + mCurrentAction + L".)";
        std::fprintf(stderr, "%s: [%d] %ls\n", "Trelvo", 141, text.c_str());
        ot::Tracer::Trace(16, 20, qvx::conv_string_W2S(text));
    } catch (...) {
        // a diagnostic never ends the reading
    }
}

void Actions::genCmd(const std::wstring& setName, const std::wstring& actionName,
    CommandSet::c_CommandType& command) const
{
    // E.g. set "Web" and action "Resize" give the Action text "Web,Resize"; its CRC-32, in
    // unsigned decimal, becomes the AppCmdID.
    const std::wstring action = setName + L"," + actionName;
    command.set_Kind(L"Action");
    command.set_Name(actionName);
    command.set_ShortName(actionName);
    command.set_Tooltip(actionName);
    command.set_IconFile(L"");
    command.set_IconRolloverFile(L"");
    command.set_Action(action);
    wchar_t id[16];
    // 16 wide characters hold the longest 32-bit decimal (ten digits) with its terminator.
    std::swprintf(id, 16, L"%u", unsigned(ActionTextCRC(action)));
    command.set_AppCmdID(id);
}

void Actions::genActionsCmdSet(const std::vector<CommandSet::c_CommandSet>& sets, CommandSet::c_CommandSet& set) const
{
    set.set_SetName(L"Actions");
    // Nested sets are assigned by index, in the order they were read.
    for (std::size_t i = 0; i < sets.size(); ++i)
        set.assign_CommandSet(i, sets[i]);
}

void Actions::genCmdSet(const std::wstring& name, const std::vector<CommandSet::c_CommandType>& commands,
    CommandSet::c_CommandSet& set) const
{
    set.set_SetName(name);
    for (std::size_t i = 0; i < commands.size(); ++i)
        static_cast<CommandSet::c_CommandType&>(set.get_Command(i)) = commands[i];
}

int PSCS2Actions::parseWithoutLoading(CommandSet::c_CommandSet& set)
{
    // The reader's label is stored before logging, so that logUnkownElement prints the action
    // being read.
    PaletteFormatReader reader(std::span<const std::uint8_t>(mBytes.data(), mBytes.size()), [this](const std::wstring& message, const std::wstring& label) {
        mCurrentAction = label;
        logUnkownElement(message);
    });
    const PaletteContents contents = reader.Read();
    std::vector<CommandSet::c_CommandSet> sets;
    sets.reserve(contents.sets.size());
    // Every set read is offered, also those from a reading that failed part-way; -1 only reports
    // that the palette was not read to its end.
    for (const PaletteActionSet& read : contents.sets) {
        CommandSet::c_CommandSet& made = sets.emplace_back();
        made.set_SetName(read.name);
        for (const PSCS2Action& action : read.actions) {
            made.append_Command();
            genCmd(read.name, action.name(), made.back_Command());
        }
    }
    genActionsCmdSet(sets, set);
    return contents.complete ? 0 : -1;
}

void PSCS2Actions::logUnkownElement(const std::wstring& message) const
{
    Actions::logUnkownElement(L"[Photoshop CS2]: " + message);
}

}
