/*
 * Writes indented XML to a stream. start_element opens a tag, attributes follow, end_start_tag
 * closes it and raises m_level, and end_element lowers the level before writing, so these calls
 * must pair. Wide text is checked, converted to UTF-8 and escaped, while the *_text variants write
 * their bytes as given.
 */
#include "standin/lmx/writer.h"

#include "standin/lmx/values.h"

#include "standin/core/xml_text.h"

#include <stdexcept>
#include <type_traits>

namespace lmx {

c_xml_writer::c_xml_writer(std::ostream& out, std::string nest, std::string endl)
    : m_out(out)
    , m_nest(std::move(nest))
    , m_endl(std::move(endl))
{
}

void c_xml_writer::indent()
{
    for (int i = 0; i < m_level; ++i)
        m_out << m_nest;
}

void c_xml_writer::escaped(const std::wstring& value)
{
    for (wchar_t c : value) {
        const auto code = static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(c));
        // The throw happens before any of the value is written, so the stream keeps whatever tag
        // or attribute was already opened.
        if (standin::IsXmlUnwritable(code) || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
            throw std::invalid_argument("text holds a character an XML document cannot carry");
    }
    wide_to_utf8(value, m_scratch);
    m_escaped.clear();
    standin::AppendXmlEscaped(m_escaped, m_scratch, standin::XmlEscaping { true, false });
    m_out << m_escaped;
}

void c_xml_writer::start_element(const char* name)
{
    indent();
    m_out << '<' << name;
}

void c_xml_writer::attribute(const char* name, const std::wstring& value)
{
    m_out << ' ' << name << "=\"";
    escaped(value);
    m_out << '"';
}

void c_xml_writer::attribute_text(const char* name, std::string_view value)
{
    m_out << ' ' << name << "=\"" << value << '"';
}

void c_xml_writer::end_start_tag()
{
    m_out << '>' << m_endl;
    ++m_level;
}

void c_xml_writer::end_element(const char* name)
{
    --m_level;
    indent();
    m_out << "</" << name << '>' << m_endl;
}

void c_xml_writer::text(const std::wstring& value) { escaped(value); }

// Neither indents nor changes m_level.
void c_xml_writer::end_element_inline(const char* name) { m_out << "</" << name << '>' << m_endl; }

void c_xml_writer::simple_element(const char* name, const std::wstring& value)
{
    indent();
    m_out << '<' << name << '>';
    escaped(value);
    m_out << "</" << name << '>' << m_endl;
}

void c_xml_writer::simple_element_text(const char* name, std::string_view value)
{
    indent();
    m_out << '<' << name << '>' << value << "</" << name << '>' << m_endl;
}

}
