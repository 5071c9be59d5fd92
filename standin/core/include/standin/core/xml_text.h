#pragma once
// Text as both XML writers put it in a document: the same escapes, and the same refusal of what
// XML 1.0 cannot carry.

#include <string>
#include <string_view>

namespace standin {

// XML 1.0 cannot carry these characters, raw or as references: a file holding one can never be
// read back, so a writer refuses the value rather than write it.
bool IsXmlUnwritable(char32_t c);

// Appends UTF-8 text with "&", "<", ">" and a carriage return (which a reader would take for a
// line feed) as references; with `quotes`, the two quotation marks too, for attribute values.
void AppendXmlEscaped(std::string& out, std::string_view utf8, bool quotes);

}
