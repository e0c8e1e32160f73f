// Files read through stdio by readers built on it, through the file system
// in use (file_io.h), so that a replacement file system serves them too.
#pragma once

#include <cstdio>
#include <string>

namespace wosnet {

// Opens an existing file for reading as a C stream (close with fclose);
// nullptr with errno set when it cannot be opened.
std::FILE* open_reading_stream(const std::string& name);

}  // namespace wosnet
