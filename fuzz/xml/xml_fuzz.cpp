// Feeds arbitrary bytes to the document readers of all five formats. A document that reads
// without error must read back without error once written.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "generated/CommandSet.h"
#include "generated/HotKeys.h"
#include "generated/MenuSkin.h"
#include "generated/MenuXML.h"
#include "generated/Settings.h"

namespace {

// Writes the record as one element under its type's own element name, tab-indented with newline
// line ends, and returns the text.
template <class T>
std::string Write(const T& record)
{
    std::ostringstream out;
    lmx::c_xml_writer writer(out, "\t", "\n");
    record.marshal(writer, T::k_element_name);
    return out.str();
}

template <class T>
void Exercise(const char* data, std::size_t size)
{
    T record;
    lmx::c_xml_reader reader(data, size);
    const int code = record.unmarshal(reader);
    // Copying and writing run even after a failed read, so partly read records go through both;
    // only a read that returned 0 goes on to the round trip.
    const T copy(record);
    const std::string written = Write(copy);
    if (code != 0)
        return;
    T again;
    lmx::c_xml_reader second(written.data(), written.size());
    // A trap rather than a return makes the fuzzer report a failed re-read of written output as a
    // crash.
    if (again.unmarshal(second) != 0)
        __builtin_trap();
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    Exercise<CommandSet::c_CommandSet>(text, size);
    Exercise<HotKeys::c_HotKeys>(text, size);
    Exercise<MenuXML::c_Menu>(text, size);
    Exercise<MenuSkin::c_MenuSkin>(text, size);
    Exercise<Settings::c_Settings>(text, size);
    return 0;
}
