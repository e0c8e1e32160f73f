// The abstracts: one line per document into temp.txt by line output and,
// from the same bytes, into abstract.txt, the file the user keeps.
#include "import/abstracts_text.h"

#include <algorithm>

#include "console/console.h"
#include "import/import_files.h"
#include "import/import_steps.h"
#include "table/failure.h"
#include "table/layer_failures.h"
#include "table/output_file.h"
#include "table/plain_file.h"
#include "table/value.h"

namespace wosnet {

namespace {

// The block size of the copy whose result abstract.txt is.
constexpr std::int64_t kCopyBlock = 512;
// Line output writes a line break before each line.
constexpr std::string_view kLineBreak = "\r\n";
constexpr auto kDroppedBytes = static_cast<std::int64_t>(kLineBreak.size());

// An earlier file is deleted rather than emptied, so that a read-only one
// from an earlier run is replaced in a folder that may be written.
File replaced_file(FileSystem& files, const std::string& name) {
  file_delete(files, name);
  return create_file_asking_retry(files, name, false);
}

}  // namespace

void put_abstract_line(std::string& line, std::string_view record_number, std::string_view abstract) {
  line.assign(record_number);
  line += "| ";
  line += trim_right_view(abstract);
}

std::string abstract_line(std::string_view record_number, std::string_view abstract) {
  std::string line;
  put_abstract_line(line, record_number, abstract);
  return line;
}

AbstractCopy::AbstractCopy(FileSystem& files, const std::string& name)
    : file_(replaced_file(files, name)), out_(file_, 0) {}

AbstractCopy::~AbstractCopy() {
  if (finished_) return;
  out_.flush();
  file_.close();
}

void AbstractCopy::add(std::string_view temp_bytes) {
  if (temp_size_ < kDroppedBytes) {
    const auto dropped = std::min(static_cast<std::size_t>(kDroppedBytes - temp_size_), temp_bytes.size());
    temp_size_ += static_cast<std::int64_t>(dropped);
    temp_bytes.remove_prefix(dropped);
  }
  if (temp_bytes.empty()) return;
  temp_size_ += static_cast<std::int64_t>(temp_bytes.size());
  const std::string_view up_to_last_non_blank = trim_right_view(temp_bytes);
  if (up_to_last_non_blank.empty()) {
    held_blanks_ += static_cast<std::int64_t>(temp_bytes.size());
    return;
  }
  bool written = true;
  for (; held_blanks_ > 0; --held_blanks_) written = out_.append_byte(' ') && written;
  written = out_.append(up_to_last_non_blank) && written;
  held_blanks_ = static_cast<std::int64_t>(temp_bytes.size() - up_to_last_non_blank.size());
  if (!written) fail_write(file_);
}

void AbstractCopy::finish() {
  // The held blanks that lie before the last, short block stay.
  const std::int64_t last_block_start = temp_size_ - temp_size_ % kCopyBlock;
  const std::int64_t first_blank = temp_size_ - held_blanks_;
  bool written = true;
  for (std::int64_t at = first_blank; at < last_block_start; ++at) written = out_.append_byte(' ') && written;
  held_blanks_ = 0;
  finished_ = true;
  written = out_.flush() && written;
  if (!file_.close() || !written) fail_write(file_);
}

AbstractLines::AbstractLines(FileSystem& files) : files_(files), copy_(files, kAbstractFile) {
  file_delete(files, kAbstractLinesFile);
  open_print_file(files, kAbstractLinesFile);
}

AbstractLines::~AbstractLines() {
  if (finished_) return;
  try {
    open_print_file(files_, "");
  } catch (const RunStopped&) {
    // temp.txt's own failure is not reported over the one that stopped the import.
  }
}

void AbstractLines::write(std::string_view record_number, std::string_view abstract) {
  if (!sorts_after_blank(trim_right_view(abstract))) return;
  // One buffer for every line: an abstract's line is too long for the
  // allocator's per-thread cache, and the import's threads share its arena.
  std::string& line = line_;
  put_abstract_line(line, record_number, abstract);
  // Line output reaches temp.txt only while the print switch is on; off
  // between the lines, no other output of the import can reach it.
  set_print_switch(true);
  line_output(line);
  set_print_switch(false);
  copy_.add(kLineBreak);
  copy_.add(line);
}

void AbstractLines::finish() {
  finished_ = true;
  open_print_file(files_, "");
  copy_.finish();
}

void remove_import_indexes(FileSystem& files) {
  file_delete(files, kRecordNumberIndex);
  file_delete(files, kFullNameIndex);
  file_delete(files, kShortNameIndex);
  release_all();
}

}  // namespace wosnet
