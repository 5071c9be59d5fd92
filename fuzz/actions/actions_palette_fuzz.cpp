// Feeds arbitrary bytes to the actions-palette reader: it must never read past the data or crash.
#include "menus/ActionsPaletteFormat.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Trelvo::PaletteFormatReader reader(std::span<const std::uint8_t>(data, size),
        [](const std::wstring&, const std::wstring&) {});
    Trelvo::PaletteContents contents = reader.Read();
    (void)contents;
    return 0;
}
