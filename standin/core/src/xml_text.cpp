/*
 * Escapes UTF-8 text for XML byte by byte; multi-byte sequences pass through unchanged, since none
 * of their bytes equal the escaped ASCII characters.
 */
#include "standin/core/xml_text.h"

namespace standin {

bool IsXmlUnwritable(char32_t c)
{
    return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFFFE || c == 0xFFFF;
}

void AppendXmlEscaped(std::string& out, std::string_view utf8, XmlEscaping escaping)
{
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '\r': out += "&#13;"; break;
        case '>':
            // When every_greater is off, '>' is escaped only after "]]", so the output never
            // contains "]]>".
            out += escaping.every_greater || (i >= 2 && utf8[i - 1] == ']' && utf8[i - 2] == ']') ? "&gt;" : ">";
            break;
        case '"': out += escaping.quotes ? "&quot;" : "\""; break;
        case '\'': out += escaping.quotes ? "&apos;" : "'"; break;
        default: out += c;
        }
    }
}

}
