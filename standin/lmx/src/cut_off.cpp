/*
 * Makes an XML document whose bytes stop inside its root element readable again. libxml2's push
 * parser is fed the bytes without being told they ended, and SAX callbacks keep only a stack of
 * open element names. If parsing stopped cleanly in content, between tags or inside CDATA, the
 * bytes it consumed are kept. The missing CDATA end and end tags are appended, encoded in the
 * document's own encoding. A text reader then reads the result whole, and the added end tags are
 * subtracted from its node count.
 */
#include "cut_off.h"

#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlreader.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>

namespace lmx::detail {
namespace {

// The first bytes are given when the context is created, so libxml2 can detect the encoding before
// the rest arrives.
constexpr std::size_t kEncodingProbe = 4;

struct element_stack {
    std::vector<std::string> names;
};

// _private is set in find_cut to an element_stack that lives on find_cut's stack for the whole
// parse.
element_stack& stack_of(void* context)
{
    return *static_cast<element_stack*>(static_cast<xmlParserCtxtPtr>(context)->_private);
}

// The name is rebuilt as written, e.g. "p:item", so the end tags closing_text writes match the
// start tags.
void on_start(void* context, const xmlChar* local, const xmlChar* prefix, const xmlChar*, int, const xmlChar**, int,
              int, const xmlChar**)
{
    std::string name;
    if (prefix) {
        name = reinterpret_cast<const char*>(prefix);
        name += ':';
    }
    name += reinterpret_cast<const char*>(local);
    stack_of(context).names.push_back(std::move(name));
}

void on_end(void* context, const xmlChar*, const xmlChar*, const xmlChar*)
{
    auto& names = stack_of(context).names;
    // The check guards against an end event without a matching start.
    if (!names.empty())
        names.pop_back();
}

// Errors are swallowed here; find_cut judges the parse by wellFormed and errNo instead.
void ignore_error(void*, xmlErrorPtr) {}

struct context_deleter {
    void operator()(xmlParserCtxtPtr context) const
    {
        // The context may have built a document through the default SAX handlers, and it must be
        // freed with the context.
        if (context->myDoc)
            xmlFreeDoc(context->myDoc);
        xmlFreeParserCtxt(context);
    }
};
using context_ptr = std::unique_ptr<xmlParserCtxt, context_deleter>;

struct buffer_deleter {
    void operator()(xmlBufferPtr buffer) const { xmlBufferFree(buffer); }
};
using buffer_ptr = std::unique_ptr<xmlBuffer, buffer_deleter>;

// Where parsing stands when the bytes run out: libxml2's push parser, never told that the
// input has ended, stops before a construct it has not seen whole and reports no error for it.
struct cut_point {
    std::size_t offset = 0;
    std::size_t open_elements = 0;
    std::string tail;  // what closes the document, in its own encoding
};

// The end of an unfinished CDATA section and end tags for the open elements, innermost first.
std::string closing_text(const std::vector<std::string>& open, bool in_cdata)
{
    // For open elements "a" then "p:b" inside a CDATA section, this gives "]]></p:b></a>".
    std::string text = in_cdata ? "]]>" : "";
    for (auto name = open.rbegin(); name != open.rend(); ++name)
        text += "</" + *name + ">";
    return text;
}

std::optional<std::string> encode(xmlCharEncodingHandlerPtr encoder, const std::string& utf8)
{
    // With no encoder the document is read as UTF-8, so the closing text is used unchanged.
    if (!encoder)
        return utf8;
    buffer_ptr in(xmlBufferCreate());
    buffer_ptr out(xmlBufferCreate());
    if (!in || !out
        || xmlBufferAdd(in.get(), reinterpret_cast<const xmlChar*>(utf8.data()), static_cast<int>(utf8.size())) != 0)
        return std::nullopt;
    // Input left unconverted, or a conversion error, means the tail cannot be written in this
    // encoding, and no completion is made.
    if (xmlCharEncOutFunc(encoder, out.get(), in.get()) < 0 || xmlBufferLength(in.get()) != 0)
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(xmlBufferContent(out.get())),
                       static_cast<std::size_t>(xmlBufferLength(out.get())));
}

std::optional<cut_point> find_cut(const char* bytes, std::size_t size, int parse_options)
{
    xmlSAXHandler sax;
    std::memset(&sax, 0, sizeof sax);
    xmlSAXVersion(&sax, 2);
    sax.startElementNs = &on_start;
    sax.endElementNs = &on_end;
    // Text, comments and similar callbacks are cleared so that only element nesting is tracked.
    sax.characters = nullptr;
    sax.cdataBlock = nullptr;
    sax.ignorableWhitespace = nullptr;
    sax.reference = nullptr;
    sax.comment = nullptr;
    sax.processingInstruction = nullptr;
    sax.error = nullptr;
    sax.warning = nullptr;
    sax.serror = &ignore_error;

    const std::size_t probe = size < kEncodingProbe ? size : kEncodingProbe;
    context_ptr context(xmlCreatePushParserCtxt(&sax, nullptr, bytes, static_cast<int>(probe), nullptr));
    if (!context)
        return std::nullopt;
    element_stack stack;
    context->_private = &stack;
    xmlCtxtUseOptions(context.get(), parse_options);
    // Terminate is 0, so the parser never learns the input ended. The caller limits size, so these
    // int casts cannot overflow.
    if (xmlParseChunk(context.get(), bytes + probe, static_cast<int>(size - probe), 0) != 0)
        return std::nullopt;
    // An error, or a state with no open element (a complete document or no root yet), gives no
    // cut.
    if (!context->wellFormed || context->errNo != 0 || stack.names.empty())
        return std::nullopt;
    bool in_cdata = false;
    // Only content, tag boundaries and CDATA can be closed by appending text; inside a comment or
    // processing instruction, for example, nothing is attempted.
    switch (context->instate) {
    case XML_PARSER_CONTENT:
    case XML_PARSER_START_TAG:
    case XML_PARSER_END_TAG:
        break;
    case XML_PARSER_CDATA_SECTION:
        in_cdata = true;
        break;
    default:
        return std::nullopt;
    }
    // The consumed count is where the kept bytes end. Bytes the parser held back, such as a
    // half-read tag, are dropped.
    const long consumed = xmlByteConsumed(context.get());
    if (consumed < 0 || static_cast<std::size_t>(consumed) > size)
        return std::nullopt;
    // This is the encoder libxml2 chose for the document's input, so the tail matches the kept
    // bytes.
    xmlCharEncodingHandlerPtr encoder = (context->input && context->input->buf) ? context->input->buf->encoder : nullptr;
    std::optional<std::string> tail = encode(encoder, closing_text(stack.names, in_cdata));
    if (!tail)
        return std::nullopt;
    return cut_point{static_cast<std::size_t>(consumed), stack.names.size(), std::move(*tail)};
}

struct reader_deleter {
    void operator()(xmlTextReaderPtr reader) const { xmlFreeTextReader(reader); }
};

// The number of nodes the reader hands out for a whole document, or nothing when it fails.
std::optional<std::size_t> count_nodes(const std::vector<char>& bytes, int parse_options)
{
    std::unique_ptr<xmlTextReader, reader_deleter> reader(
        xmlReaderForMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, parse_options));
    if (!reader)
        return std::nullopt;
    xmlTextReaderSetStructuredErrorHandler(reader.get(), &ignore_error, nullptr);
    std::size_t nodes = 0;
    for (;;) {
        const int result = xmlTextReaderRead(reader.get());
        // xmlTextReaderRead returns 1 for each node, 0 at the end and -1 on an error, so any error
        // rejects the whole completion.
        if (result == 0)
            return nodes;
        if (result != 1)
            return std::nullopt;
        ++nodes;
    }
}

}

std::optional<completed_document> complete_cut_off_document(const char* bytes, std::size_t size, int parse_options)
{
    // Empty input has nothing to complete, and the bound keeps byte counts within the int lengths
    // libxml2 takes.
    if (size == 0 || size > static_cast<std::size_t>(INT_MAX) / 2)
        return std::nullopt;
    const std::optional<cut_point> cut = find_cut(bytes, size, parse_options);
    if (!cut)
        return std::nullopt;
    completed_document completed;
    completed.bytes.assign(bytes, bytes + cut->offset);
    completed.bytes.insert(completed.bytes.end(), cut->tail.begin(), cut->tail.end());
    const std::optional<std::size_t> nodes = count_nodes(completed.bytes, parse_options);
    // Each added end tag is one node at the end; fewer nodes mean the completion went wrong.
    if (!nodes || *nodes < cut->open_elements)
        return std::nullopt;
    // For a cut after "<a><b>", the tail is "</b></a>" and the reader gives four nodes. Two of
    // them are added end tags, so own_nodes is 2.
    completed.own_nodes = *nodes - cut->open_elements;
    return completed;
}

}
