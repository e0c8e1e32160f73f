// The folder of the running program: its own files lie beside it (the
// gazetteer and the outlines in ../share/wosnet, the layout module in
// ../lib/wosnet). Found through the file system given, so that a test can
// say where the program is, or that the system does not tell.
#pragma once

#include <string>

#include "table/file_io.h"

namespace wosnet {

// The folder that /proc/self/exe names, with its closing '/'
// ("/usr/bin/"); empty when the system does not tell.
std::string program_folder(FileSystem& files);

}  // namespace wosnet
