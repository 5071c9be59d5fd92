/*
 * Wraps a libxml2 text reader over an owned copy of a document's bytes and turns its nodes into
 * start, end and text events whose names are looked up in token maps. Every node passes through
 * read_node, which counts handed-out nodes in m_delivered. When libxml2 fails, retry_before_error
 * reopens the reader on a shorter prefix or on a completed copy of the bytes, then skips the nodes
 * already counted, so callers still see every node that came before the damage. Failures are
 * recorded through error() with code, element name and parser line. The file reader loads its
 * bytes and then takes the same open_buffer path.
 */
#include "standin/lmx/reader.h"

#include "standin/core/read_file.h"

#include <fcntl.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlreader.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <string_view>

#include "cut_off.h"

namespace lmx {
namespace {

// Compared in attribute_is_schema_instance to recognise attributes in the schema-instance
// namespace.
constexpr const char* kSchemaInstanceNamespace = "http://www.w3.org/2001/XMLSchema-instance";

// No network, no DTD loading, no entity substitution: a document reads only its own bytes.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

void initialise_libxml_once()
{
    // A function-local static is initialised once even when several threads call at the same time,
    // so xmlInitParser runs once per process.
    static const bool done = [] {
        xmlInitParser();
        return true;
    }();
    (void)done;
}

bool is_blank(const char* text)
{
    // A null pointer counts as blank. Only space, tab, LF and CR are blank, which are the XML
    // whitespace characters.
    for (; text && *text; ++text) {
        if (*text != ' ' && *text != '\t' && *text != '\n' && *text != '\r')
            return false;
    }
    return true;
}

void ignore_message(void*, const char*, ...) {}

// Some encoding errors bypass the reader's own handler and go to libxml2's generic one, which
// prints them. It is silenced around parsing, on this thread only, and restored afterwards.
// Only documents that need an encoding conversion take the cost.
class QuietGenericErrors {
public:
    explicit QuietGenericErrors(bool wanted)
        : m_wanted(wanted)
    {
        // When silencing is not wanted, nothing is saved, and the destructor restores nothing.
        if (!m_wanted)
            return;
        // The current handler and context are saved so that the destructor can put them back.
        m_handler = xmlGenericError;
        m_context = xmlGenericErrorContext;
        xmlSetGenericErrorFunc(nullptr, &ignore_message);
    }
    ~QuietGenericErrors()
    {
        if (m_wanted)
            xmlSetGenericErrorFunc(m_context, m_handler);
    }
    QuietGenericErrors(const QuietGenericErrors&) = delete;
    QuietGenericErrors& operator=(const QuietGenericErrors&) = delete;

private:
    bool m_wanted;
    xmlGenericErrorFunc m_handler = nullptr;
    void* m_context = nullptr;
};

// Lowers ASCII letters only; every other byte, including non-ASCII, is returned unchanged.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// A document in UTF-8 (or ASCII) without a declaration of another encoding.
bool is_plain_utf8(const std::vector<char>& bytes)
{
    std::string_view text(bytes.data(), bytes.size());
    // A UTF-8 byte-order mark is skipped first. If nothing follows it, the document counts as
    // plain.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    if (text.empty())
        return true;
    // UTF-16 and UCS-4 without a byte-order mark show a zero byte early.
    if (text.substr(0, 4).find('\0') != std::string_view::npos)
        return false;
    // UTF-8 markup must start with '<' or whitespace. Any other first byte, such as a UTF-16
    // byte-order mark, means a conversion is needed.
    const char first = text.front();
    if (first != '<' && first != ' ' && first != '\t' && first != '\n' && first != '\r')
        return false;
    // Without an XML declaration the parser assumes UTF-8.
    if (text.substr(0, 5) != "<?xml")
        return true;
    // The search for "encoding" is limited to the declaration up to "?>". If there is no "?>", the
    // whole text is searched.
    const std::string_view declaration = text.substr(0, text.find("?>"));
    const std::size_t at = declaration.find("encoding");
    if (at == std::string_view::npos)
        return true;
    const std::size_t open = declaration.find_first_of("'\"", at);
    if (open == std::string_view::npos)
        return true;
    // For encoding="UTF-8", open is the first quote and close is the matching one, so the name
    // read is "utf-8" and the result is true. An unclosed quote takes the rest of the declaration
    // as the name.
    const std::size_t close = declaration.find(declaration[open], open + 1);
    std::string name;
    for (char c : declaration.substr(open + 1, close == std::string_view::npos ? close : close - open - 1))
        name.push_back(lower(c));
    // Any other declared name, such as iso-8859-1, returns false, which turns on
    // QuietGenericErrors for this document.
    return name == "utf-8" || name == "utf8" || name == "us-ascii" || name == "ascii";
}

const char* as_chars(const xmlChar* text) { return reinterpret_cast<const char*>(text); }

int lookup_name(const c_event_map* map, const std::string& name)
{
    // The table ends at an entry with a null name. The first match wins, so a duplicate name
    // resolves to its earliest entry. A null map, or a name not found, gives k_unknown_token.
    for (; map && map->name; ++map) {
        if (name == map->name)
            return map->token;
    }
    return k_unknown_token;
}

}

c_xml_reader::c_xml_reader() = default;

c_xml_reader::c_xml_reader(const char* data, std::size_t size)
    : m_bytes(data, data + size)
{
    open_buffer();
}

c_xml_reader::~c_xml_reader()
{
    if (m_reader)
        xmlFreeTextReader(m_reader);
}

void c_xml_reader::open_buffer()
{
    initialise_libxml_once();
    m_needs_conversion = !is_plain_utf8(m_bytes);
    // The first opening reads the whole buffer. Later retries only shrink m_limit.
    m_limit = m_bytes.size();
    open_prefix(m_limit);
}

bool c_xml_reader::open_prefix(std::size_t length)
{
    return open_memory(m_bytes, length);
}

bool c_xml_reader::open_memory(const std::vector<char>& bytes, std::size_t length)
{
    // The previous reader is freed first. Every failure below therefore leaves m_reader null, and
    // read_node then reports an unexpected end.
    if (m_reader) {
        xmlFreeTextReader(m_reader);
        m_reader = nullptr;
    }
    // xmlReaderForMemory takes an int length.
    if (length > static_cast<std::size_t>(INT_MAX))
        return false;
    const QuietGenericErrors quiet(m_needs_conversion);
    static const char kNothing = 0;
    // An empty vector's data() may be null. A static zero byte gives libxml2 a valid pointer with
    // length 0.
    const char* data = bytes.empty() ? &kNothing : bytes.data();
    m_reader = xmlReaderForMemory(data, static_cast<int>(length), nullptr, nullptr, kParseOptions);
    if (!m_reader)
        return false;
    // Cleared on each opening, so on_libxml_error records the first error of this parse only.
    m_error = {};
    xmlTextReaderSetStructuredErrorHandler(m_reader, &c_xml_reader::on_libxml_error, this);
    return true;
}

void c_xml_reader::on_libxml_error(void* self, ::_xmlError* error)
{
    auto* reader = static_cast<c_xml_reader*>(self);
    // Keeps only the first error of level error or fatal. Warnings, and any later errors, are
    // ignored.
    if (!error || error->level < XML_ERR_ERROR || reader->m_error.code != 0)
        return;
    reader->m_error.code = error->code;
    reader->m_error.offset = reader->offset_of(error->line, error->int2);
}

std::size_t c_xml_reader::offset_of(int line, int column) const
{
    std::size_t offset = 0;
    for (int current = 1; current < line && offset < m_bytes.size(); ++offset) {
        if (m_bytes[offset] == '\n')
            ++current;
    }
    for (int passed = 1; passed < column && offset < m_bytes.size(); ++passed) {
        ++offset;
        while (offset < m_bytes.size() && (static_cast<unsigned char>(m_bytes[offset]) & 0xC0) == 0x80)
            ++offset;
    }
    return offset;
}

// An error of the kind a cut-off document gives, with no markup after it: the document ends early.
bool c_xml_reader::is_premature_end(const parse_error& error, std::size_t length) const
{
    // Any '<' between the error and the end of the parsed length means more markup followed, so
    // this is not simply an early end.
    for (std::size_t at = error.offset; at < length && at < m_bytes.size(); ++at) {
        if (m_bytes[at] == '<')
            return false;
    }
    switch (error.code) {
    case XML_ERR_DOCUMENT_EMPTY:
    case XML_ERR_DOCUMENT_END:
    case XML_ERR_GT_REQUIRED:
    case XML_ERR_LTSLASH_REQUIRED:
    case XML_ERR_TAG_NOT_FINISHED:
        return true;
    default:
        return false;
    }
}

// libxml2 drops every node of the chunk in which it finds an error. To hand out the nodes
// before the damage, the document is parsed again cut short before the error, and the nodes
// already handed out are passed over. A document whose root element ends before the damage
// so reads completely, as a reader that stops at the root's end tag would read it.
bool c_xml_reader::retry_before_error()
{
    // Once a completed copy is being read, its node limit is set, and a further error is not
    // retried.
    if (m_node_limit != SIZE_MAX)
        return false;  // a completed document reads without error
    // On the first failure, the error is kept for parse_failure's choice of code, and the whole
    // document is tried completed. Success marks m_ends_early, so the final result is "unexpected
    // end of message".
    if (m_first_error.code == 0) {
        m_first_error = m_error;
        if (complete_before(m_bytes.size())) {
            m_ends_early = true;
            return true;
        }
    }
    // The shorter prefix failed only because it was cut, so the bytes before the cut are made
    // whole.
    if (m_limit < m_bytes.size() && is_premature_end(m_error, m_limit))
        return complete_before(m_limit);  // the cut made here was reached
    std::size_t limit = m_error.offset;
    // With no recorded error, or one at or past the cut, the cut moves back to the '<' that starts
    // the last markup. For example, with m_limit 40 and the last '<' at index 30, the loop stops
    // at 31 and the decrement gives 30. A prefix with no '<' gives up.
    if (m_error.code == 0 || limit >= m_limit) {
        // The error lies at the cut; cut again before the markup that holds it.
        limit = m_limit;
        while (limit > 0 && m_bytes[limit - 1] != '<')
            --limit;
        if (limit == 0)
            return false;
        --limit;
    }
    // m_limit strictly decreases on every retry, so read_node's retry loop ends.
    m_limit = limit;
    return open_prefix(m_limit) && pass_delivered_nodes();
}

// libxml2 also drops the nodes it holds back when its input ends early, the last complete
// element among them. So the bytes before a cut, or before the damage, are read again made
// whole, and reading stops before the end tags that were added.
bool c_xml_reader::complete_before(std::size_t length)
{
    std::optional<detail::completed_document> completed =
        detail::complete_cut_off_document(m_bytes.data(), length, kParseOptions);
    // If the completion holds fewer own nodes than were already handed out, reading could not
    // resume where the caller is.
    if (!completed || completed->own_nodes < m_delivered)
        return false;
    // The completed bytes are kept in m_completed because the new reader reads from that buffer.
    m_completed = std::move(completed->bytes);
    if (!open_memory(m_completed, m_completed.size()) || !pass_delivered_nodes())
        return false;
    // From here on, read_node stops after own_nodes nodes, before the end tags that the completion
    // added.
    m_node_limit = completed->own_nodes;
    return true;
}

bool c_xml_reader::pass_delivered_nodes()
{
    // Re-reads and discards m_delivered nodes. The new parse is expected to produce the same
    // leading nodes; if it yields fewer, the call fails.
    for (std::size_t node = 0; node < m_delivered; ++node) {
        if (xmlTextReaderRead(m_reader) != 1)
            return false;
    }
    return true;
}

elmx_error c_xml_reader::parse_failure()
{
    m_kind = e_kind::eof;
    // The code is chosen from the first error, not from the errors the retries met.
    if (m_ends_early || is_premature_end(m_first_error, m_bytes.size()))
        return error(ELMX_UNEXPECTED_END_OF_MESSAGE, m_name);
    return error(ELMX_NOT_WELL_FORMED, m_name);
}

elmx_error c_xml_reader::read_node(int& type)
{
    const QuietGenericErrors quiet(m_needs_conversion);
    // Each pass either returns or reopens on strictly shorter input, so the loop ends.
    // xmlTextReaderRead gives 1 for a node, 0 at the end and -1 on an error.
    for (;;) {
        if (!m_reader)
            return error(ELMX_UNEXPECTED_END_OF_MESSAGE, std::string());
        if (m_delivered >= m_node_limit)
            return parse_failure();
        const int result = xmlTextReaderRead(m_reader);
        if (result == 1) {
            ++m_delivered;
            type = xmlTextReaderNodeType(m_reader);
            return ELMX_OK;
        }
        if (result == 0) {
            m_kind = e_kind::eof;
            // A clean end reached after an earlier failure is still a malformed document.
            if (m_first_error.code != 0)
                return parse_failure();
            return error(ELMX_UNEXPECTED_END_OF_MESSAGE, m_name);
        }
        if (!retry_before_error())
            return parse_failure();
    }
}

elmx_error c_xml_reader::first_element()
{
    // Skips every node before the first element, such as comments, processing instructions and
    // text, without changing m_kind.
    for (;;) {
        int type = 0;
        if (elmx_error e = read_node(type))
            return e;
        if (type == XML_READER_TYPE_ELEMENT) {
            m_kind = e_kind::start;
            m_name = as_chars(xmlTextReaderConstName(m_reader));
            m_empty = xmlTextReaderIsEmptyElement(m_reader) == 1;
            return ELMX_OK;
        }
    }
}

elmx_error c_xml_reader::advance()
{
    for (;;) {
        int type = 0;
        if (elmx_error e = read_node(type))
            return e;
        switch (type) {
        case XML_READER_TYPE_ELEMENT:
            m_kind = e_kind::start;
            m_name = as_chars(xmlTextReaderConstName(m_reader));
            m_empty = xmlTextReaderIsEmptyElement(m_reader) == 1;
            return ELMX_OK;
        case XML_READER_TYPE_END_ELEMENT:
            m_kind = e_kind::end;
            m_name = as_chars(xmlTextReaderConstName(m_reader));
            m_empty = false;
            return ELMX_OK;
        case XML_READER_TYPE_TEXT:
        case XML_READER_TYPE_CDATA:
            // Whitespace-only text is skipped. Entity references are still reported as text, so
            // read_text can report them as unreadable.
            if (is_blank(as_chars(xmlTextReaderConstValue(m_reader))))
                break;
            m_kind = e_kind::text;
            return ELMX_OK;
        case XML_READER_TYPE_ENTITY_REFERENCE:
            m_kind = e_kind::text;
            return ELMX_OK;
        default:
            break;
        }
    }
}

int c_xml_reader::lookup(const c_event_map* map) const
{
    // Only start events are looked up; every other kind gives k_unknown_token.
    return m_kind == e_kind::start ? lookup_name(map, m_name) : k_unknown_token;
}

bool c_xml_reader::next_attribute()
{
    // Moves the libxml2 cursor onto the next attribute. end_attributes moves it back to the
    // element node.
    if (!m_reader || xmlTextReaderMoveToNextAttribute(m_reader) != 1)
        return false;
    m_attribute_name = as_chars(xmlTextReaderConstName(m_reader));
    return true;
}

void c_xml_reader::end_attributes()
{
    if (m_reader)
        xmlTextReaderMoveToElement(m_reader);
}

int c_xml_reader::lookup_attribute(const c_event_map* map) const
{
    return lookup_name(map, m_attribute_name);
}

bool c_xml_reader::attribute_is_namespace_declaration() const
{
    return xmlTextReaderIsNamespaceDecl(m_reader) == 1;
}

bool c_xml_reader::attribute_is_schema_instance() const
{
    const xmlChar* uri = xmlTextReaderConstNamespaceUri(m_reader);
    return uri && std::strcmp(as_chars(uri), kSchemaInstanceNamespace) == 0;
}

elmx_error c_xml_reader::attribute_value(std::string& utf8) const
{
    const xmlChar* value = xmlTextReaderConstValue(m_reader);
    if (!value)
        return ELMX_UNABLE_TO_READ_ATTRIBUTE_VALUE;
    // The value is copied out because libxml2's pointer is only valid until the reader moves.
    utf8.assign(as_chars(value));
    return ELMX_OK;
}

elmx_error c_xml_reader::read_text(std::string& utf8)
{
    utf8.clear();
    // An empty element returns an empty string without reading any node.
    if (is_empty_element())
        return ELMX_OK;
    // Copied because the branches below overwrite m_name.
    const std::string element = m_name;
    for (;;) {
        int type = 0;
        if (elmx_error e = read_node(type))
            return e;
        switch (type) {
        case XML_READER_TYPE_TEXT:
        case XML_READER_TYPE_CDATA:
        case XML_READER_TYPE_WHITESPACE:
        case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
            if (const xmlChar* value = xmlTextReaderConstValue(m_reader))
                utf8.append(as_chars(value));
            break;
        case XML_READER_TYPE_END_ELEMENT:
            m_kind = e_kind::end;
            m_name = element;
            return ELMX_OK;
        case XML_READER_TYPE_ELEMENT:
            // A child element fails the read, but leaves the event state on that child.
            m_kind = e_kind::start;
            m_name = as_chars(xmlTextReaderConstName(m_reader));
            m_empty = xmlTextReaderIsEmptyElement(m_reader) == 1;
            return error(ELMX_BAD_END_OF_ELEMENT, element);
        case XML_READER_TYPE_ENTITY_REFERENCE:
            // Entities are never substituted, so their text cannot be had.
            m_kind = e_kind::text;
            return error(ELMX_UNABLE_TO_READ_ELEMENT_VALUE, element);
        default:
            break;
        }
    }
}

elmx_error c_xml_reader::error(elmx_error code, const std::string& element)
{
    // Only failures are recorded. The code is returned unchanged, so callers can write return
    // error(...).
    if (code != ELMX_OK) {
        m_last_error = code;
        m_last_error_element = element;
        m_last_error_line = m_reader ? xmlTextReaderGetParserLineNumber(m_reader) : 0;
    }
    return code;
}

c_xml_reader_file::c_xml_reader_file(const std::string& path, std::size_t most_bytes)
{
    standin::FileRead read = standin::ReadUserFile(path, most_bytes);
    if (!read.ok()) {
        // A missing file leaves m_refusal empty, while other failures keep the reason. On any
        // failure m_open stays false and no reader is made, so read_node reports an unexpected
        // end.
        if (read.status != standin::FileRead::Status::kMissing)
            m_refusal = std::move(read.reason);
        m_too_large = read.status == standin::FileRead::Status::kTooLarge;
        return;
    }
    m_bytes.assign(read.bytes.begin(), read.bytes.end());
    m_open = true;
    open_buffer();
}

}
