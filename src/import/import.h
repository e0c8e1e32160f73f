// The Web of Science import: data.txt into data2.txt, data.dbf, core.dbf and
// its satellite tables, abstract.txt.
#pragma once

#include <cstdint>
#include <functional>

namespace wosnet {

class FileSystem;

enum class ImportResult { done, declined };

// Shows the retry prompt (rows 10 and 11, column 10) until data.txt exists
// or the user answers "n"/"N". Returns false when the user declined.
bool wait_for_input_file(FileSystem& files);

// The downloads that the run joined into data.txt before it started;
// none (files 0) when data.txt was there already.
struct JoinedDownloads {
  std::int64_t files = 0;
  std::int64_t records_kept = 0;
  std::int64_t duplicates = 0;
};

// The whole import, from its introduction screen to the closing steps.
// After a join the introduction says what was joined instead of asking
// for the input to be renamed. Leaves the console switch off and every
// table closed. before_writing, when given, runs once data.txt is there and
// before the first file is written; it may throw to end the run with nothing
// written. Every file is read and written through `files`.
ImportResult run_import(FileSystem& files, const JoinedDownloads& joined = {},
                        const std::function<void()>& before_writing = {});

}  // namespace wosnet
