#pragma once
// Text as both XML writers put it in a document: the same escapes, and the same refusal of what
// XML 1.0 cannot carry.

#include <cstddef>
#include <string>
#include <string_view>

namespace standin {

// XML 1.0 cannot carry these characters, raw or as references: a file holding one can never be
// read back, so a writer refuses the value rather than write it.
bool IsXmlUnwritable(char32_t c);

// How a writer's documents look: which characters beyond "&", "<" and the carriage return (which
// a reader would take for a line feed) it writes as references.
struct XmlEscaping {
    bool quotes = false;          // the two quotation marks
    bool every_greater = true;    // every ">", not only the one ending "]]>" (which text cannot hold)
};

// Appends UTF-8 text with the references the writer's escaping asks for.
void AppendXmlEscaped(std::string& out, std::string_view utf8, XmlEscaping escaping);

}
