/*
 * Interprets the layout commands of a control line, already split into words, and forwards them to
 * Layout. Run matches each verb on its word count and on numeric arguments parsed by Uint and
 * Reals. A line that fits no form gives nullopt, while a form the model cannot apply gives a
 * refused reply. Counts and offsets passed on as int32 are first capped at 1,000,000.
 */
#include "LayoutCommands.h"

#include "NumberWords.h"

#include "standin/pagelayout/layout.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>

namespace page_layout_host {

namespace {

using namespace standin::pagelayout;

// Decimal, or hex after a lowercase "0x", via from_chars, which must consume the whole word:
// "0x1F" gives 31 and "012" gives 12, while "1F", "-1", "0x" and values beyond 32 bits give
// nullopt.
std::optional<uint32> Uint(const std::string& text)
{
    uint32 value = 0;
    const bool hex = text.rfind("0x", 0) == 0;
    const char* begin = text.data() + (hex ? 2 : 0);
    const auto [end, error] = std::from_chars(begin, text.data() + text.size(), value, hex ? 16 : 10);
    if (error != std::errc() || end != text.data() + text.size() || begin == end)
        return std::nullopt;
    return value;
}

// The numbers of words[first, first + count), all required.
std::optional<std::vector<double>> Reals(const std::vector<std::string>& words, std::size_t first, std::size_t count)
{
    // Too few words, or any word that Real rejects, gives nullopt; words after the range are not
    // looked at.
    if (words.size() < first + count)
        return std::nullopt;
    std::vector<double> values;
    for (std::size_t i = first; i < first + count; ++i) {
        const auto value = Real(words[i]);
        if (!value)
            return std::nullopt;
        values.push_back(*value);
    }
    return values;
}

CommandReply Done(std::string text = "done") { return { true, text + "\n" }; }
CommandReply Refused(const std::string& why) { return { false, why + "\n" }; }
// kInvalidUID from the model becomes a refusal; any other UID is reported, as in "item 42".
CommandReply Made(const char* what, UID uid)
{
    return uid == kInvalidUID ? Refused(std::string("no such document or parent")) : Done(std::string(what) + " " + std::to_string(uid));
}

const std::map<std::string, ItemKind> kKinds { { "graphic", ItemKind::GraphicFrame }, { "text", ItemKind::TextFrame },
    { "spline", ItemKind::Spline }, { "placed", ItemKind::PlacedContent }, { "textpath", ItemKind::TextOnPath } };

const std::map<std::string, CommandKind> kCommandKinds { { "move", CommandKind::Move }, { "scale", CommandKind::Scale },
    { "rotate", CommandKind::Rotate }, { "shear", CommandKind::Shear }, { "stroke", CommandKind::StrokeWeight },
    { "textattr", CommandKind::TextAttribute } };

// item <doc> <parent> <kind> <left> <top> <right> <bottom> [name=value...] [anchored]
std::optional<CommandReply> Item(const std::vector<std::string>& words)
{
    // words[4..7] are left, top, right and bottom. Run has already checked words[1] and words[2],
    // which is why they are dereferenced unchecked at the end.
    const auto numbers = Reals(words, 4, 4);
    const auto kind = words.size() > 3 ? kKinds.find(words[3]) : kKinds.end();
    if (!numbers || kind == kKinds.end())
        return std::nullopt;
    ItemSpec spec;
    spec.kind = kind->second;
    spec.path = { (*numbers)[0], (*numbers)[1], (*numbers)[2], (*numbers)[3] };
    // Each name points into the local spec, so name=value writes straight into it, and a later
    // repeat of a name overwrites the earlier one.
    const std::map<std::string, PMReal*> fields { { "x", &spec.translation.x }, { "y", &spec.translation.y },
        { "rotation", &spec.rotation }, { "shear", &spec.shear }, { "xscale", &spec.xScale },
        { "yscale", &spec.yScale }, { "stroke", &spec.stroke } };
    for (std::size_t i = 8; i < words.size(); ++i) {
        if (words[i] == "anchored") {
            spec.anchored = true;
            continue;
        }
        const auto equals = words[i].find('=');
        const auto field = fields.find(words[i].substr(0, equals));
        // A word without '=', with an unknown name or with an unparsable value rejects the whole
        // line: "x=10" is taken, but "x" and "depth=2" are not.
        const auto value = equals == std::string::npos ? std::nullopt : Real(words[i].substr(equals + 1));
        if (field == fields.end() || !value)
            return std::nullopt;
        *field->second = *value;
    }
    return Made("item", Layout::AddItem(int32(*Uint(words[1])), *Uint(words[2]), spec));
}

std::optional<CommandReply> Run(const std::vector<std::string>& words)
{
    const std::string& verb = words[0];
    const auto uintAt = [&](std::size_t i) { return i < words.size() ? Uint(words[i]) : std::nullopt; };
    const auto doc = uintAt(1);
    if (verb == "spread" && words.size() == 8 && doc) {
        const auto n = Reals(words, 2, 6);
        if (!n)
            return std::nullopt;
        const auto& v = *n;
        // The first four numbers are the bounds, and the last two fill the final entries of {1, 0,
        // 0, 1, v4, v5}: "spread 1 0 0 612 792 100 0" gives bounds (0, 0, 612, 792) and {1, 0, 0,
        // 1, 100, 0}.
        return Made("spread", Layout::AddSpread(int32(*doc), { v[0], v[1], v[2], v[3] }, { 1, 0, 0, 1, v[4], v[5] }));
    }
    if (verb == "page" && words.size() == 7 && doc && uintAt(2)) {
        const auto n = Reals(words, 3, 4);
        if (!n)
            return std::nullopt;
        const auto& v = *n;
        const bool ok = Layout::AddPage(int32(*doc), *uintAt(2), { v[0], v[1], v[2], v[3] }) != kInvalidUID;
        return ok ? Done() : Refused("no such document or spread");
    }
    if (verb == "item" && doc && uintAt(2))
        return Item(words);
    if (verb == "group" && words.size() == 3 && doc && uintAt(2))
        return Made("item", Layout::AddGroup(int32(*doc), *uintAt(2)));
    if (verb == "story" && (words.size() == 3 || words.size() == 4) && doc && uintAt(2)) {
        // The line length defaults to 40 when omitted; both it and words[2] are capped so the
        // int32 casts keep their values.
        const auto lineLength = words.size() == 4 ? uintAt(3) : std::optional<uint32>(40);
        if (!lineLength || *uintAt(2) > 1'000'000 || *lineLength > 1'000'000)
            return std::nullopt;
        return Made("story", Layout::AddStory(int32(*doc), int32(*uintAt(2)), int32(*lineLength)));
    }
    if (verb == "thread" && words.size() == 5 && doc && uintAt(2) && uintAt(3) && uintAt(4) && *uintAt(4) <= 1'000'000) {
        const bool ok = Layout::Thread(int32(*doc), *uintAt(2), *uintAt(3), int32(*uintAt(4)));
        return ok ? Done() : Refused("no such story or text frame, or a threaded frame");
    }
    if (verb == "textattr" && words.size() == 7 && doc && uintAt(2) && uintAt(3) && uintAt(4) && uintAt(5)) {
        const auto value = Real(words[6]);
        if (!value || *uintAt(3) > 1'000'000 || *uintAt(4) > 1'000'000)
            return std::nullopt;
        const bool ok = Layout::SetTextAttribute(int32(*doc), *uintAt(2), int32(*uintAt(3)), int32(*uintAt(4)), *uintAt(5), *value);
        return ok ? Done() : Refused("no such story, range or attribute");
    }
    if (verb == "select" && words.size() >= 3 && doc && uintAt(2)) {
        std::vector<UID> items;
        // Zero or more item UIDs follow the window; with exactly three words the list is empty,
        // and any non-number word rejects the line.
        for (std::size_t i = 3; i < words.size(); ++i) {
            if (!uintAt(i))
                return std::nullopt;
            items.push_back(*uintAt(i));
        }
        return Layout::SelectItems(int32(*doc), int32(*uintAt(2)), items) ? Done() : Refused("no such window or item");
    }
    if (verb == "selecttext" && words.size() == 6 && doc && uintAt(2) && uintAt(3) && uintAt(4) && uintAt(5)) {
        if (*uintAt(4) > 1'000'000 || *uintAt(5) > 1'000'000)
            return std::nullopt;
        const bool ok = Layout::SelectText(int32(*doc), int32(*uintAt(2)), *uintAt(3), int32(*uintAt(4)), int32(*uintAt(5)));
        return ok ? Done() : Refused("no such window, story or range");
    }
    if (verb == "undo" && words.size() == 1)
        return Layout::Undo() ? Done() : Refused("nothing to undo");
    if (verb == "redo" && words.size() == 1)
        return Layout::Redo() ? Done() : Refused("nothing to redo");
    if (verb == "refuse" && words.size() == 3) {
        const auto kind = kCommandKinds.find(words[1]);
        const auto code = Real(words[2]);
        // The error code must be a whole number within ±2147483647: "refuse move 12" is accepted,
        // while "refuse move 1.5" is not.
        if (kind == kCommandKinds.end() || !code || *code != std::floor(*code) || std::abs(*code) > 2147483647.0)
            return std::nullopt;
        Layout::RefuseCommands(kind->second, ErrorCode(*code));
        return Done();
    }
    return std::nullopt;
}

}

std::optional<CommandReply> RunLayoutCommand(const std::vector<std::string>& words)
{
    // Guards words[0], which Run reads without checking.
    if (words.empty())
        return std::nullopt;
    return Run(words);
}

}
