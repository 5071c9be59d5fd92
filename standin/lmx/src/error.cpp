/*
 * Maps each ELMX error code to a fixed English message.
 */
#include "standin/lmx/error.h"

namespace lmx {

// Each message is a string literal with static storage, so callers may keep the pointer. Any code
// not listed, including negative ones, gives "Unknown error" rather than failing.
const char* error_text(int code)
{
    switch (code) {
    case ELMX_OK: return "No Error";
    case ELMX_ALL_CARDINALITY_VIOLATION: return "Violation of xs:all cardinality constraints";
    case ELMX_ATTRIBUTE_ALREADY_READ: return "Attribute has already been read";
    case ELMX_BAD_END_OF_ELEMENT: return "Bad end of element";
    case ELMX_ELEMENT_NOT_FOUND: return "Element not found";
    case ELMX_MANDATORY_ELEMENT_MISSING: return "Mandatory element missing";
    case ELMX_NOT_WELL_FORMED: return "Not well formed";
    case ELMX_OCCURRENCES_EXCEEDED: return "Element instances exceeds maxOccurs";
    case ELMX_UNABLE_TO_READ_ATTRIBUTE_VALUE: return "Unable to read attribute value";
    case ELMX_UNABLE_TO_READ_ELEMENT_VALUE: return "Unable to read element value";
    case ELMX_UNKNOWN_ELEMENT_IN_ALL: return "Unknown element in xs:all";
    case ELMX_UNEXPECTED_EMPTY_ELEMENT: return "Unexpected empty element";
    case ELMX_UNEXPECTED_END_OF_MESSAGE: return "Unexpected end of message";
    case ELMX_VALUE_BAD_FORMAT: return "Invalid value format for this type";
    case ELMX_VALUE_EXCEEDS_MAX: return "Value greater than specified maximum";
    case ELMX_VALUE_EXCEEDS_MIN: return "Value less than specified minimum";
    case ELMX_VALUE_NOT_ENUMERATED: return "Value does not match enumerations";
    case ELMX_UNEXPECTED_ATTRIBUTE: return "Unexpected attribute";
    default: return "Unknown error";
    }
}

}
