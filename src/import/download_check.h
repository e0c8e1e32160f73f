// Whether a file holds a Web of Science "Plain text" download, told by its
// first bytes: the one test that the join makes of every download and a run
// makes of data.txt before it touches any result of an earlier run.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "table/failure.h"
#include "table/file_io.h"

namespace wosnet {

// How many of a file's first bytes the test looks at.
inline constexpr std::size_t kDownloadHeadBytes = 64 * 1024;

// Why a file whose first bytes are `head` is no "Plain text" download (a
// UTF-16 file, a tab-delimited export, no record at all), as one line that
// names the file and says what to do; nullopt when it can be one.
std::optional<std::string> plain_text_refusal(std::string_view name, std::string_view head);

// data.txt refused before anything was written: the folder is as it was.
class InputRefused : public RunStopped {
 public:
  using RunStopped::RunStopped;
};

// Checks that data.txt is a regular file that can be read and whose first
// bytes pass plain_text_refusal; throws InputRefused with the reason
// otherwise. Reads at most kDownloadHeadBytes, never waits on a FIFO, and
// reads through the table layer's file system.
void check_input_file(FileSystem& files);

}  // namespace wosnet
