/*
 * Appends big-endian numbers, four-character codes and counted strings to one byte vector, along
 * with the header, set, action and item records built from them. Each call returns the builder, so
 * records chain in file order. Tests assemble whole, damaged or oversized palettes this way and
 * hand `bytes` to the readers.
 */
#pragma once
// Builds actions-palette files byte by byte, big-endian, as the image editor writes them.

#include <cstdint>
#include <string>
#include <vector>

namespace palette_test {

class PaletteBuilder {
public:
    PaletteBuilder& U8(std::uint8_t v)
    {
        bytes.push_back(v);
        return *this;
    }
    // U16 writes the high byte first and U32 the high half first, so U32(0x10) gives 00 00 00 10.
    PaletteBuilder& U16(std::uint16_t v) { return U8(v >> 8).U8(v & 0xFF); }
    PaletteBuilder& U32(std::uint32_t v) { return U16(v >> 16).U16(v & 0xFFFF); }
    // Only the four characters are written, not the array's terminating zero.
    PaletteBuilder& Code(const char (&c)[5])
    {
        for (int i = 0; i < 4; ++i)
            U8(std::uint8_t(c[i]));
        return *this;
    }
    PaletteBuilder& Raw(std::size_t n, std::uint8_t fill = 0)
    {
        bytes.insert(bytes.end(), n, fill);
        return *this;
    }
    // Count includes the terminating zero unit.
    PaletteBuilder& Unicode(const std::u16string& s)
    {
        // For example, u"" writes a count of 1 and then one zero unit, six bytes in all.
        U32(std::uint32_t(s.size() + 1));
        for (char16_t c : s)
            U16(c);
        return U16(0);
    }
    PaletteBuilder& String8(const std::string& s)
    {
        // Unlike Unicode, the count is in bytes and no terminator follows.
        U32(std::uint32_t(s.size()));
        for (char c : s)
            U8(std::uint8_t(c));
        return *this;
    }
    // A class ID is written as a zero length followed by its four-character code.
    PaletteBuilder& ClassID(const char (&c)[5]) { return U32(0).Code(c); }
    PaletteBuilder& ClassIDText(const std::string& s) { return String8(s); }

    PaletteBuilder& Header(std::uint32_t sets) { return U32(0x10).U32(sets); }
    PaletteBuilder& ActionSet(const std::u16string& name, std::uint32_t actions)
    {
        return Unicode(name).U8(0).U32(actions);
    }
    PaletteBuilder& Action(std::uint16_t index, const std::u16string& name, std::uint32_t items)
    {
        return U16(index).Raw(4).Unicode(name).U8(0).U32(items);
    }
    // An item with a 'TEXT' identifier and, when `descriptorItems` >= 0, a descriptor header.
    PaletteBuilder& ItemWithDescriptor(std::uint32_t descriptorItems)
    {
        Raw(4).Code("TEXT").String8("Mk  ").String8("");
        return U32(1).Unicode(u"").ClassID("null").U32(descriptorItems);
    }
    // An item with no descriptor, whose reference ends at the zero count.
    PaletteBuilder& PlainItem() { return Raw(4).Code("long").Code("slct").String8("").U32(0); }

    std::vector<std::uint8_t> bytes;
};

}
