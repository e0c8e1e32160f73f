// Files opened and created asking the user to retry, and the result files
// that the phases write with the plain file operations (cities.txt,
// report.html). The plain operations only return results; these report a file
// that cannot be opened or created ("Open error", "Create error", with retry
// and the system's reason) or written completely ("Write error", the run
// stops), so that a full disk or a file that may not be replaced never leaves
// a short result that looks complete.
#pragma once

#include <string>
#include <string_view>

#include "table/file_io.h"
#include "table/plain_file.h"

namespace wosnet {

// Creates the file empty; asks to retry until it can be created.
FileHandle create_output_file(FileSystem& files, std::string_view name);
// The same for a file written through a File of its own (a table, an index,
// or a file that a thread of the program's own writes).
File create_file_asking_retry(FileSystem& files, const std::string& name, bool exclusive);
// Opens an existing file; asks to retry until it can be opened.
File open_file_asking_retry(FileSystem& files, const std::string& name, bool writable, bool exclusive);
// Writes all the bytes; "Write error" naming the file when they do not all go in.
void write_output(FileHandle handle, std::string_view bytes, std::string_view name);
// Closes the file; "Write error" when its last bytes could not be written.
void close_output_file(FileHandle handle, std::string_view name);

}  // namespace wosnet
