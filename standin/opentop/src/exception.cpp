/*
 * Builds the text forms of errors: toString joins type and message, and ErrnoMessage puts a label
 * before the system's text for an errno value.
 */
#include "standin/opentop/exception.h"

#include <cstring>

namespace ot {

std::string Exception::toString() const
{
    return m_message.empty() ? getExceptionType() : getExceptionType() + ": " + m_message;
}

std::string ErrnoMessage(const char* what, int error)
{
    char buffer[256];
    return std::string(what) + ": " + strerror_r(error, buffer, sizeof buffer);
}

}
