#pragma once
// Reading a whole XML file into a new root record, and writing a root record to a file.

#include <memory>
#include <new>
#include <sstream>
#include <string>

#include "standin/lmx.h"

namespace qvx {
namespace detail {

// Replaces the file at `path` by `content`: written to a temporary file in the same folder,
// flushed and renamed over the target, so the old file stays whole when anything fails. A file
// that already holds exactly `content` is left as it is.
bool ReplaceFileContent(const std::string& path, const std::string& content);

}

// A new record owned by the caller: empty when the file cannot be opened, as far as it was
// read when the document is damaged; null only when an exception (exhausted memory) escapes.
template <class T>
T* LoadXML(std::string path)
{
    try {
        auto record = std::make_unique<T>();
        lmx::c_xml_reader_file reader(path);
        if (reader.is_open())
            record->unmarshal(reader);
        return record.release();
    } catch (...) {
        return nullptr;
    }
}

// Writes the record as a document with one tab per level and "\n" line ends; false for a
// null record, one that fails its occurrence check, or a file that cannot be written.
template <class T>
bool SaveXML(const T* record, std::string path)
{
    if (!record || !record->is_occurs_ok())
        return false;
    try {
        std::ostringstream text;
        lmx::c_xml_writer writer(text, "\t", "\n");
        record->marshal(writer, T::k_element_name);
        return detail::ReplaceFileContent(path, text.str());
    } catch (...) {
        return false;
    }
}

}
