#pragma once
// Reading a whole XML file into a new root record, and writing a root record to a file.

#include <memory>
#include <new>
#include <sstream>
#include <string>

#include "standin/core/read_file.h"
#include "standin/lmx.h"
#include "standin/opentop/tracer.h"

namespace qvx {
namespace detail {

// Replaces the file at `path` by `content`: written to a temporary file in the same folder,
// flushed and renamed over the target, so the old file stays whole when anything fails. A file
// that already holds exactly `content` is left as it is.
bool ReplaceFileContent(const std::string& path, const std::string& content);

}

// A new record owned by the caller: empty when the file cannot be opened (also when it is no
// regular file), as far as it was read when the document is damaged; null when an exception
// (exhausted memory) escapes or when the file is larger than `most_bytes`, so that nothing takes
// that file for empty and saves over it. A file not read, or read only in part, is traced.
// `whole` tells whether the record holds all the file had: true for a file read without error
// and for a missing one, false for any other, which its record must never be saved over.
template <class T>
T* LoadXML(std::string path, std::size_t most_bytes, bool& whole)
{
    whole = false;
    try {
        auto record = std::make_unique<T>();
        lmx::c_xml_reader_file reader(path, most_bytes);
        if (!reader.refusal().empty())
            ot::Tracer::Trace(16, 20, "LoadXML: file [" + path + "] skipped: " + reader.refusal());
        if (reader.is_too_large())
            return nullptr;
        if (!reader.is_open()) {
            whole = reader.refusal().empty();
            return record.release();
        }
        const int read = record->unmarshal(reader);
        whole = read == lmx::ELMX_OK;
        if (!whole)
            ot::Tracer::Trace(16, 20, "LoadXML: file [" + path + "] read only in part: " + lmx::error_text(read));
        return record.release();
    } catch (...) {
        return nullptr;
    }
}

template <class T>
T* LoadXML(std::string path, std::size_t most_bytes = lmx::c_xml_reader_file::k_default_most_bytes)
{
    bool whole = false;
    return LoadXML<T>(std::move(path), most_bytes, whole);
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
