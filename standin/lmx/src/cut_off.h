#pragma once
// Bytes that break off inside the root element, made whole so that libxml2 hands out every node
// read before the cut: the markup complete before the cut, then end tags for the elements still
// open. The reader hands out the document's own nodes and stops before the added end tags.

#include <cstddef>
#include <optional>
#include <vector>

namespace lmx::detail {

struct completed_document {
    std::vector<char> bytes;
    std::size_t own_nodes = 0;  // reader nodes that come from the document itself
};

// Nothing when the bytes are not the well-formed beginning of a document with its root element
// still open, or when the completion does not read to its end.
std::optional<completed_document> complete_cut_off_document(const char* bytes, std::size_t size, int parse_options);

}
