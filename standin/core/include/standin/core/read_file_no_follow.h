#pragma once
// Reading a file that another user may swap between a look and the read (an offered folder).

#include "standin/core/read_file.h"

namespace standin {

// As ReadUserFile, and a link in the file's place is refused as no regular file: the one
// descriptor opened is the one checked and read.
FileRead ReadUserFileNoFollow(const std::string& path, std::size_t most_bytes);

}
