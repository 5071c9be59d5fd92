/*
 * Read parses a record from a string through an lmx reader and returns unmarshal's result, which
 * is 0 on success. Write marshals a record to a string with tab indentation and "\n" line ends,
 * and Fixture loads a named fixture file as raw bytes.
 */
#pragma once
// Reading records from text and writing them to text, as the file functions do.

#include <fstream>
#include <sstream>
#include <string>

#include "standin/lmx.h"

namespace xmltest {

template <class T>
int Read(const std::string& xml, T& record)
{
    lmx::c_xml_reader reader(xml.data(), xml.size());
    return record.unmarshal(reader);
}

template <class T>
std::string Write(const T& record, const std::string& name = T::k_element_name)
{
    std::ostringstream out;
    lmx::c_xml_writer writer(out, "\t", "\n");
    record.marshal(writer, name);
    return out.str();
}

inline std::string Fixture(const std::string& name)
{
    std::ifstream in(std::string(TRELVO_XML_FIXTURES) + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}
