#pragma once
// A pull reader over one XML document. The record classes walk it element by element:
// the cursor stands on a start tag, an end tag, stray text, or the end of the document.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "standin/lmx/error.h"

struct _xmlTextReader;
struct _xmlError;

namespace lmx {

// Name-to-token table of a record class, ended by an entry with a null name.
struct c_event_map {
    const char* name;
    int token;
};

inline constexpr int k_unknown_token = -1;

class c_xml_reader {
public:
    // Reads from a copy of the given bytes.
    c_xml_reader(const char* data, std::size_t size);
    virtual ~c_xml_reader();
    c_xml_reader(const c_xml_reader&) = delete;
    c_xml_reader& operator=(const c_xml_reader&) = delete;

    // Moves to the start tag of the document's first element.
    elmx_error first_element();
    // Moves to the next start tag, end tag or non-blank text; comments, processing
    // instructions and blank text are passed over.
    elmx_error advance();

    bool is_start() const { return m_kind == e_kind::start; }
    bool is_end() const { return m_kind == e_kind::end; }
    // The current start tag is an empty-element tag ("<a/>").
    bool is_empty_element() const { return m_kind == e_kind::start && m_empty; }
    // Name of the current start or end tag, as written (with its prefix).
    const std::string& name() const { return m_name; }
    int lookup(const c_event_map* map) const;

    // Attributes of the current start tag, in document order.
    bool next_attribute();
    // Back from the attributes to the start tag.
    void end_attributes();
    const std::string& attribute_name() const { return m_attribute_name; }
    int lookup_attribute(const c_event_map* map) const;
    bool attribute_is_namespace_declaration() const;
    bool attribute_is_schema_instance() const;
    elmx_error attribute_value(std::string& utf8) const;

    // Reads the text of the current element up to its end tag, where the cursor stays.
    // CDATA is text; comments and processing instructions are dropped.
    elmx_error read_text(std::string& utf8);

    // Records an error against an element and returns the code, which ends the reading.
    elmx_error error(elmx_error code, const std::string& element);
    elmx_error last_error() const { return m_last_error; }
    const std::string& last_error_element() const { return m_last_error_element; }
    int last_error_line() const { return m_last_error_line; }

protected:
    c_xml_reader();
    void open_buffer();

    std::vector<char> m_bytes;

private:
    enum class e_kind { none, start, end, text, eof };
    struct parse_error {
        int code = 0;
        std::size_t offset = 0;
    };
    bool open_prefix(std::size_t length);
    bool open_memory(const std::vector<char>& bytes, std::size_t length);
    bool complete_before(std::size_t length);
    bool pass_delivered_nodes();
    elmx_error read_node(int& type);
    bool retry_before_error();
    elmx_error parse_failure();
    std::size_t offset_of(int line, int column) const;
    bool is_premature_end(const parse_error& error, std::size_t length) const;
    static void on_libxml_error(void* self, ::_xmlError* error);

    struct _xmlTextReader* m_reader = nullptr;
    e_kind m_kind = e_kind::none;
    bool m_empty = false;
    std::string m_name;
    std::string m_attribute_name;
    parse_error m_error;        // first error of the current parse
    parse_error m_first_error;  // first error of the whole document
    std::size_t m_limit = 0;    // bytes given to the current parse
    std::size_t m_delivered = 0;
    bool m_ends_early = false;            // the document ends inside its root element
    std::vector<char> m_completed;        // the bytes before a cut or the damage, made whole
    std::size_t m_node_limit = SIZE_MAX;  // nodes of the completed bytes that are the document's own
    bool m_needs_conversion = false;
    elmx_error m_last_error = ELMX_OK;
    std::string m_last_error_element;
    int m_last_error_line = 0;
};

// Reads a whole file as bytes; is_open() tells whether it could be read. Only a regular file of at
// most `most_bytes` is read; refusal() says why another was not (empty when it was read or is missing).
class c_xml_reader_file : public c_xml_reader {
public:
    explicit c_xml_reader_file(const std::string& path, std::size_t most_bytes = k_default_most_bytes);
    bool is_open() const { return m_open; }
    const std::string& refusal() const { return m_refusal; }
    // The file was refused for its size alone: it holds something, just too much to read.
    bool is_too_large() const { return m_too_large; }

    static constexpr std::size_t k_default_most_bytes = std::size_t(8) << 20;

private:
    bool m_open = false;
    bool m_too_large = false;
    std::string m_refusal;
};

}
