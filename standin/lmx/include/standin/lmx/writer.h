#pragma once
// Writes records as indented XML: one element or simple value per line, no declaration. Text that
// XML cannot carry makes the writer throw std::invalid_argument, so that no such file is written.

#include <ostream>
#include <string>
#include <string_view>

namespace lmx {

class c_xml_writer {
public:
    c_xml_writer(std::ostream& out, std::string nest = "\t", std::string endl = "\n");

    int level() const { return m_level; }

    // "<name" at the current indent; attributes follow.
    void start_element(const char* name);
    void attribute(const char* name, const std::wstring& value);
    // A value already in its text form (numbers, booleans); written as it is.
    void attribute_text(const char* name, std::string_view value);
    // ">" and the line end; the children go one level deeper.
    void end_start_tag();
    // Back one level, then "</name>" at that indent and the line end.
    void end_element(const char* name);

    // For elements with text content on one line: ">", the text, "</name>" and the line end.
    void end_start_tag_inline() { m_out << '>'; }
    void text(const std::wstring& value);
    void end_element_inline(const char* name);

    // One whole line: "<name>", the text, "</name>".
    void simple_element(const char* name, const std::wstring& value);
    void simple_element_text(const char* name, std::string_view value);

private:
    void indent();
    // Throws std::invalid_argument for a character XML 1.0 cannot carry, before writing anything.
    void escaped(const std::wstring& value);

    std::ostream& m_out;
    std::string m_nest;
    std::string m_endl;
    int m_level = 0;
    std::string m_scratch;
    std::string m_escaped;
};

}
