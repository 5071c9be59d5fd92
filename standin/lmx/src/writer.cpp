#include "standin/lmx/writer.h"

#include "standin/lmx/values.h"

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
    wide_to_utf8(value, m_scratch);
    std::size_t plain_from = 0;
    for (std::size_t i = 0; i < m_scratch.size(); ++i) {
        const char* entity = nullptr;
        switch (m_scratch[i]) {
        case '&': entity = "&amp;"; break;
        case '<': entity = "&lt;"; break;
        case '"': entity = "&quot;"; break;
        case '\'': entity = "&apos;"; break;
        case '>':
            // "]]>" may not stand in text; a plain ">" would leave a file that cannot be read.
            if (i >= 2 && m_scratch[i - 1] == ']' && m_scratch[i - 2] == ']') {
                entity = "&gt;";
                break;
            }
            continue;
        default: continue;
        }
        m_out.write(m_scratch.data() + plain_from, static_cast<std::streamsize>(i - plain_from));
        m_out << entity;
        plain_from = i + 1;
    }
    m_out.write(m_scratch.data() + plain_from, static_cast<std::streamsize>(m_scratch.size() - plain_from));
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
