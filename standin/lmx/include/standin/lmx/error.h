#pragma once

namespace lmx {

// Codes returned by the readers; 0 is success.
enum elmx_error {
    ELMX_OK = 0,
    ELMX_ALL_CARDINALITY_VIOLATION = 2,
    ELMX_ATTRIBUTE_ALREADY_READ = 3,
    ELMX_BAD_END_OF_ELEMENT = 10,
    ELMX_ELEMENT_NOT_FOUND = 16,
    ELMX_MANDATORY_ELEMENT_MISSING = 21,
    ELMX_NOT_WELL_FORMED = 23,
    ELMX_OCCURRENCES_EXCEEDED = 26,
    ELMX_UNABLE_TO_READ_ATTRIBUTE_VALUE = 28,
    ELMX_UNABLE_TO_READ_ELEMENT_VALUE = 29,
    ELMX_UNKNOWN_ELEMENT_IN_ALL = 30,
    ELMX_UNEXPECTED_EMPTY_ELEMENT = 32,
    ELMX_UNEXPECTED_END_OF_MESSAGE = 34,
    ELMX_VALUE_BAD_FORMAT = 35,
    ELMX_VALUE_EXCEEDS_MAX = 36,
    ELMX_VALUE_EXCEEDS_MIN = 37,
    ELMX_VALUE_NOT_ENUMERATED = 38,
    ELMX_UNEXPECTED_ATTRIBUTE = 39,
};

// The name of a code, e.g. "Bad end of element"; "Unknown error" for codes not listed.
const char* error_text(int code);

}
