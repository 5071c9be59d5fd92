/*
 * Walks the actions-palette bytes, keeping only the names of action sets and actions and skipping
 * everything else by its layout. Every reader takes and returns an optional position. A read that
 * would pass the end, an unknown form or too deep nesting gives an empty position, and each later
 * reader passes the empty value on, so a chain such as JumpOverClassID(ReadUnicode(at)) needs one
 * check at its end. Numbers are big-endian, and text is a 32-bit count of 16-bit units.
 * Descriptors, lists and references are skipped recursively with a depth count, and diagnostics
 * carry the label of the action being read.
 */
#include "menus/ActionsPaletteFormat.h"

#include <cwchar>

namespace Trelvo {

namespace {

// Packs four characters big-endian, as ReadU32 reads them: "long" becomes 0x6C6F6E67.
constexpr std::uint32_t Code(const char (&text)[5])
{
    return (std::uint32_t(std::uint8_t(text[0])) << 24) | (std::uint32_t(std::uint8_t(text[1])) << 16)
        | (std::uint32_t(std::uint8_t(text[2])) << 8) | std::uint32_t(std::uint8_t(text[3]));
}

}

namespace palette_messages {
const wchar_t* const kUnknownDescriptorItem =
    L"Unknown item type key found inside Descriptor structure: copy and send your Actions Palette.psp file "
    L"to Karvesta to correctly recognize this item in future versions of Trelvo.";
const wchar_t* const kUnknownReferenceItem =
    L"Unknown item type key found inside Reference structure: copy and send your Actions Palette.psp file "
    L"to Karvesta to correctly recognize this item in future versions of Trelvo.";
const wchar_t* const kIdntElement =
    L"Uundocumented 'Idnt' element found: bailingout. Copy and send your Actions Palette.psp file to Karvesta "
    L"to correctly recognize this element in future versions of Trelvo.";
const wchar_t* const kIndxElement = L"Undocumented 'indx' element found.";

std::wstring UnexpectedIdentifier(std::uint32_t code)
{
    // 384 units hold the fixed text and the longest hexadecimal code.
    wchar_t text[384];
    std::swprintf(text, 384,
        L"Unexpected unknown identifier found: %#x instead of ['TEXT'|'long']. Copy and send your Actions "
        L"Palette.psp file to Karvesta to help diagnose the problem.",
        code);
    return text;
}
}

PaletteFormatReader::PaletteFormatReader(std::span<const std::uint8_t> bytes, PaletteDiagnostic diagnostic)
    : mBytes(bytes), mDiagnostic(std::move(diagnostic))
{
}

void PaletteFormatReader::Report(const std::wstring& message) const
{
    // Without a receiver, diagnostics are dropped.
    if (mDiagnostic)
        mDiagnostic(message, mCurrentAction);
}

PaletteFormatReader::Position PaletteFormatReader::Skip(Position at, std::uint64_t count) const
{
    // Testing *at against the size first keeps the subtraction from wrapping: with 10 bytes,
    // Skip(8, 2) gives 10 and Skip(8, 3) fails.
    if (!at || *at > mBytes.size() || count > mBytes.size() - *at)
        return std::nullopt;
    return *at + count;
}

PaletteFormatReader::Position PaletteFormatReader::ReadU32(Position at, std::uint32_t& value) const
{
    Position next = Skip(at, 4);
    if (!next)
        return next;
    const std::uint8_t* p = mBytes.data() + *at;
    // Big-endian: the bytes 00 00 01 02 read as 258.
    value = (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
    return next;
}

PaletteFormatReader::Position PaletteFormatReader::ReadU16(Position at, std::uint16_t& value) const
{
    Position next = Skip(at, 2);
    if (!next)
        return next;
    const std::uint8_t* p = mBytes.data() + *at;
    // Also big-endian; the bytes are promoted to int before shifting.
    value = std::uint16_t((p[0] << 8) | p[1]);
    return next;
}

PaletteFormatReader::Position PaletteFormatReader::ReadUnicode(Position at, std::wstring& text) const
{
    std::uint32_t count = 0;
    at = ReadU32(at, count);
    // A count of 0 has no terminating unit: the field is damaged.
    if (!at || count == 0)
        return std::nullopt;
    // The count is doubled in 64 bits, so a count near 2^32 cannot wrap before the bounds check.
    Position end = Skip(at, std::uint64_t(count) * 2);
    if (!end)
        return end;
    std::wstring read;
    read.reserve(count - 1);
    // The last unit is the terminator and is dropped: a count of 3 yields two characters and moves
    // 6 bytes past the count.
    for (std::uint32_t i = 0; i + 1 < count; ++i) {
        const std::uint8_t* p = mBytes.data() + *at + 2 * std::size_t(i);
        read.push_back(wchar_t((p[0] << 8) | p[1]));
    }
    // text changes only on success.
    text = std::move(read);
    return end;
}

PaletteFormatReader::Position PaletteFormatReader::JumpOverString8(Position at) const
{
    std::uint32_t length = 0;
    at = ReadU32(at, length);
    // Skips a 32-bit byte count and then that many bytes; an empty position passes through both
    // steps.
    return Skip(at, length);
}

PaletteFormatReader::Position PaletteFormatReader::JumpOverClassID(Position at) const
{
    std::uint32_t length = 0;
    at = ReadU32(at, length);
    // A length of 0 means a 4-byte code follows, instead of a name of that many bytes.
    return Skip(at, length == 0 ? 4 : length);
}

PaletteFormatReader::Position PaletteFormatReader::JumpOverDescriptor(Position at, int depth) const
{
    // Depth is checked on entry, so nesting past kMaxNesting ends the read.
    if (depth > kMaxNesting)
        return std::nullopt;
    std::wstring ignored;
    at = ReadUnicode(at, ignored);
    at = JumpOverClassID(at);
    std::uint32_t count = 0;
    at = ReadU32(at, count);
    // Each item is a key class ID followed by a typed value; the loop stops at the first empty
    // position.
    for (std::uint32_t i = 0; at && i < count; ++i) {
        at = JumpOverClassID(at);
        at = JumpOverDescriptorTypeInfo(at, depth);
    }
    return at;
}

PaletteFormatReader::Position PaletteFormatReader::JumpOverDescriptorTypeInfo(Position at, int depth) const
{
    if (depth > kMaxNesting)
        return std::nullopt;
    std::uint32_t type = 0;
    // Each value starts with a 4-character type code.
    at = ReadU32(at, type);
    if (!at)
        return at;
    std::wstring ignored;
    switch (type) {
    // A list of references, each read one level deeper.
    case Code("obj "): {
        std::uint32_t count = 0;
        at = ReadU32(at, count);
        for (std::uint32_t i = 0; at && i < count; ++i)
            at = JumpOverReference(at, depth + 1);
        return at;
    }
    case Code("Objc"):
    case Code("GlbO"):
        // A nested descriptor, one level deeper.
        return JumpOverDescriptor(at, depth + 1);
    // A list of typed values, each one level deeper.
    case Code("VlLs"): {
        std::uint32_t count = 0;
        at = ReadU32(at, count);
        for (std::uint32_t i = 0; at && i < count; ++i)
            at = JumpOverDescriptorTypeInfo(at, depth + 1);
        return at;
    }
    // Fixed-size values are skipped by their byte counts.
    case Code("doub"):
        return Skip(at, 8);
    case Code("UntF"):
        return Skip(at, 12);
    case Code("long"):
        return Skip(at, 4);
    case Code("bool"):
        return Skip(at, 1);
    case Code("TEXT"):
        return ReadUnicode(at, ignored);
    case Code("enum"):
        return JumpOverClassID(JumpOverClassID(at));
    case Code("type"):
    case Code("GlbC"):
        return JumpOverClassID(ReadUnicode(at, ignored));
    case Code("alis"):
        return JumpOverString8(at);
    default:
        // Any other type cannot be measured, so reading stops with a report.
        Report(palette_messages::kUnknownDescriptorItem);
        return std::nullopt;
    }
}

PaletteFormatReader::Position PaletteFormatReader::JumpOverReference(Position at, int depth) const
{
    if (depth > kMaxNesting)
        return std::nullopt;
    std::uint32_t form = 0;
    at = ReadU32(at, form);
    if (!at)
        return at;
    std::wstring ignored;
    switch (form) {
    // Each form that is skipped starts with a Unicode name and a class ID; the forms differ in
    // what follows.
    case Code("prop"):
        return JumpOverClassID(JumpOverClassID(ReadUnicode(at, ignored)));
    case Code("Clss"):
        return JumpOverClassID(ReadUnicode(at, ignored));
    case Code("Enmr"):
        return JumpOverClassID(JumpOverClassID(JumpOverClassID(ReadUnicode(at, ignored))));
    case Code("indx"):
        // indx is reported and then skipped like rele: name, class ID and 4 bytes.
        Report(palette_messages::kIndxElement);
        [[fallthrough]];
    case Code("rele"):
        return Skip(JumpOverClassID(ReadUnicode(at, ignored)), 4);
    case Code("name"):
        return ReadUnicode(JumpOverClassID(ReadUnicode(at, ignored)), ignored);
    case Code("Idnt"):
        // Idnt ends the reading after its report.
        Report(palette_messages::kIdntElement);
        return std::nullopt;
    default:
        Report(palette_messages::kUnknownReferenceItem);
        return std::nullopt;
    }
}

PaletteFormatReader::Position PaletteFormatReader::ReadAction(Position at, Action& action)
{
    std::uint16_t index = 0;
    // The 16-bit number becomes the action's index; the 4 bytes after it are skipped unread.
    at = ReadU16(at, index);
    at = Skip(at, 4);
    std::wstring name;
    at = ReadUnicode(at, name);
    // With no readable name, the action is left untouched (empty name, index 0) and reading fails.
    if (!at)
        return at;
    // Appended to "set / " from ReadActionSet, giving labels such as "Web / Resize" for
    // diagnostics about this action's steps.
    mCurrentAction += name;
    action.setIndex(index);
    action.setName(name);

    at = Skip(at, 1);
    std::uint32_t items = 0;
    at = ReadU32(at, items);
    // Each step holds 4 skipped bytes, an identifier form, its TEXT string or 4-byte long, a
    // string8, and a flag that announces a descriptor when non-zero.
    for (std::uint32_t i = 0; at && i < items; ++i) {
        at = Skip(at, 4);
        std::uint32_t identifierForm = 0;
        at = ReadU32(at, identifierForm);
        if (!at)
            break;
        if (identifierForm == Code("TEXT")) {
            at = JumpOverString8(at);
        } else if (identifierForm == Code("long")) {
            at = Skip(at, 4);
        } else {
            // Any other identifier form ends the reading with a report of its code.
            Report(palette_messages::UnexpectedIdentifier(identifierForm));
            return std::nullopt;
        }
        at = JumpOverString8(at);
        std::uint32_t hasDescriptor = 0;
        at = ReadU32(at, hasDescriptor);
        if (at && hasDescriptor != 0)
            at = JumpOverDescriptor(at);
    }
    return at;
}

PaletteFormatReader::Position PaletteFormatReader::ReadActionSet(Position at, PaletteActionSet& set)
{
    // An unreadable name leaves set.name unchanged and empties the position, so no actions are
    // read.
    at = ReadUnicode(at, set.name);
    at = Skip(at, 1);
    std::uint32_t actions = 0;
    at = ReadU32(at, actions);
    for (std::uint32_t i = 0; at && i < actions; ++i) {
        // Reset for every action, so a label never carries the previous action's name.
        mCurrentAction = set.name + L" / ";
        PSCS2Action action;
        at = ReadAction(at, action);
        // The action is offered also when its steps could not be read.
        set.actions.push_back(std::move(action));
    }
    return at;
}

PaletteContents PaletteFormatReader::Read()
{
    PaletteContents contents;
    std::uint32_t setCount = 0;
    // The file starts with 4 skipped bytes and then the number of action sets.
    Position at = ReadU32(Skip(Position(0), 4), setCount);
    std::uint32_t read = 0;
    for (; at && read < setCount; ++read) {
        PaletteActionSet set;
        at = ReadActionSet(at, set);
        // A set is kept even when its reading failed part-way.
        contents.sets.push_back(std::move(set));
    }
    // Both a live position and every announced set are needed: with 3 sets announced and a failure
    // in the second, two sets are returned and complete is false.
    contents.complete = at.has_value() && read == setCount;
    return contents;
}

}
