#pragma once
// Reading the image editor's actions-palette file ("Actions Palette.psp"). The file comes from
// outside: every read is checked against the end of the bytes, and nesting is bounded, so a
// damaged or hostile file ends the reading as a failure and is never read past its end.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Trelvo {

// One action as read: its name and the 16-bit number stored in front of it.
class Action {
public:
    virtual ~Action() = default;
    virtual const std::wstring& name() const { return mName; }
    virtual void setName(const std::wstring& name) { mName = name; }
    virtual unsigned long index() const { return mIndex; }
    virtual void setIndex(unsigned long index) { mIndex = index; }

private:
    std::wstring mName;
    unsigned long mIndex = 0;
};

class PSCS2Action : public Action {
};

struct PaletteActionSet {
    std::wstring name;
    // Every action begun, also the one whose reading failed (with the name read so far).
    std::vector<PSCS2Action> actions;
};

struct PaletteContents {
    std::vector<PaletteActionSet> sets;
    // True when every announced action set was read to its end.
    bool complete = false;
};

// Receives each diagnostic message together with the label of the action being read.
using PaletteDiagnostic = std::function<void(const std::wstring& message, const std::wstring& currentAction)>;

class PaletteFormatReader {
public:
    // A position in the bytes; empty once reading has failed.
    using Position = std::optional<std::size_t>;

    // Deeper nesting of descriptors, lists and references than this is refused as damaged.
    static constexpr int kMaxNesting = 64;

    PaletteFormatReader(std::span<const std::uint8_t> bytes, PaletteDiagnostic diagnostic);

    PaletteContents Read();

    // The single forms of the file; each returns the position after what it read.
    Position ReadU32(Position at, std::uint32_t& value) const;
    Position ReadU16(Position at, std::uint16_t& value) const;
    Position Skip(Position at, std::uint64_t count) const;
    Position ReadUnicode(Position at, std::wstring& text) const;
    Position JumpOverString8(Position at) const;
    Position JumpOverClassID(Position at) const;
    Position JumpOverDescriptor(Position at, int depth = 0) const;
    Position JumpOverDescriptorTypeInfo(Position at, int depth = 0) const;
    Position JumpOverReference(Position at, int depth) const;

private:
    Position ReadActionSet(Position at, PaletteActionSet& set);
    Position ReadAction(Position at, Action& action);
    void Report(const std::wstring& message) const;

    std::span<const std::uint8_t> mBytes;
    PaletteDiagnostic mDiagnostic;
    std::wstring mCurrentAction;
};

// The messages, as the file's users have always seen them.
namespace palette_messages {
extern const wchar_t* const kUnknownDescriptorItem;
extern const wchar_t* const kUnknownReferenceItem;
extern const wchar_t* const kIdntElement;
extern const wchar_t* const kIndxElement;
std::wstring UnexpectedIdentifier(std::uint32_t code);
}

}
