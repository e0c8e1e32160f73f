// data2.txt into data.dbf: one row per line, the first three characters of
// the line as the tag FIELDN and the rest as DATA; a byte-order mark at the
// start of a line is passed over.
//
// The rows are those of an SDF append of data2.txt into DATA (210) and FIELDN
// (3) followed by the split of every row into tag and data; the lines are
// read once through a large buffer and each row is written once.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "console/console.h"
#include "console/progress.h"
#include "import/document_import.h"
#include "import/document_parts.h"
#include "import/import_steps.h"
#include "table/failure.h"
#include "table/reading_stream.h"
#include "table/table.h"

namespace wosnet {

namespace {

constexpr std::string_view kLoadedText = "data2.txt";
constexpr std::size_t kTagLength = 3;
// An SDF line fills DATA (210) first; the tag and the data come from those
// 210 characters.
constexpr std::size_t kLineWidth = 210;
constexpr std::size_t kReadChunk = std::size_t{1} << 20;
constexpr char kEndOfText = '\x1A';

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The tag a loaded line keeps: its first three characters, but "EFP" (a line
// that reads EFPT ...) opens a document like "PT ".
std::string_view loaded_tag(std::string_view tag) { return tag == "EFP" ? std::string_view("PT ") : tag; }

// A line's text without the UTF-8 byte-order mark of a download: a download
// whose header lines were removed has the mark right before its first tag,
// and the mark is no part of that tag. Joined after a download that ends in
// "EF" without a line end, the mark follows the "EF", and the line then reads
// EFPT like any such joint.
void drop_byte_order_mark(std::string& line) {
  if (line.starts_with(kByteOrderMark)) {
    line.erase(0, kByteOrderMark.size());
  } else if (line.starts_with("EF") && std::string_view(line).substr(2).starts_with(kByteOrderMark)) {
    line.erase(2, kByteOrderMark.size());
  }
}

// Lines of an SDF text: ended by CR LF only (a lone CR or LF is an ordinary
// byte); a 0x1A that is the file's very last byte belongs to no line; a last
// line without CR LF still counts. Only the first kLineWidth bytes of a line
// are kept.
class SdfLines {
 public:
  SdfLines(std::FILE* file, std::int64_t text_length)
      : file_(file), left_(text_length), chunk_(kReadChunk) {}

  // Bytes of the text taken by the lines so far.
  std::int64_t consumed() const { return read_ - static_cast<std::int64_t>(length_ - position_); }

  // The next line, or false at the end of the text.
  bool next(std::string& line) {
    line.clear();
    std::int64_t line_length = 0;  // every byte of the line so far
    char last_byte = 0;
    for (;;) {
      if (position_ == length_ && !refill()) return line_length > 0;
      const char* start = chunk_.data() + position_;
      const std::size_t available = length_ - position_;
      const char* line_feed = static_cast<const char*>(std::memchr(start, '\n', available));
      const std::size_t taken = line_feed == nullptr ? available : static_cast<std::size_t>(line_feed - start);
      if (taken > 0) {
        if (line.size() < kLineWidth) line.append(start, std::min(taken, kLineWidth - line.size()));
        line_length += static_cast<std::int64_t>(taken);
        last_byte = start[taken - 1];
      }
      position_ += taken;
      if (line_feed == nullptr) continue;
      ++position_;
      if (line_length > 0 && last_byte == '\r') {
        // The CR belongs to the line end; drop it when it was kept.
        if (line_length <= static_cast<std::int64_t>(kLineWidth)) line.pop_back();
        return true;
      }
      if (line.size() < kLineWidth) line.push_back('\n');
      line_length += 1;
      last_byte = '\n';
    }
  }

 private:
  bool refill() {
    if (left_ <= 0) return false;
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::int64_t>(left_, static_cast<std::int64_t>(chunk_.size())));
    errno = 0;
    length_ = std::fread(chunk_.data(), 1, wanted, file_);
    if (length_ < wanted && std::ferror(file_)) {
      raise_failure(Failure{FailureKind::read, std::string(kLoadedText), std::generic_category().message(errno)});
    }
    left_ = length_ < wanted ? 0 : left_ - static_cast<std::int64_t>(length_);
    read_ += static_cast<std::int64_t>(length_);
    position_ = 0;
    return length_ > 0;
  }

  std::FILE* file_;
  std::int64_t left_;
  std::vector<char> chunk_;
  std::size_t length_ = 0;
  std::size_t position_ = 0;
  std::int64_t read_ = 0;
};

// The length of the text in the file: all of it but a final 0x1A.
std::int64_t text_length(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return 0;
  std::int64_t length = std::ftell(file);
  if (length > 0 && std::fseek(file, -1, SEEK_END) == 0 && std::fgetc(file) == kEndOfText) --length;
  std::rewind(file);
  return std::max<std::int64_t>(length, 0);
}

File open_loaded_text() {
  for (;;) {
    File file(open_reading_stream(std::string(kLoadedText)));
    if (file) return file;
    raise_failure(Failure{FailureKind::open, std::string(kLoadedText), std::generic_category().message(errno),
                          /*can_retry=*/true});
  }
}

// Appends one data.dbf row per line of data2.txt and hands each row, as
// stored, to `take_row` (which may select other areas; data.dbf's area is
// selected again after it).
template <class TakeRow>
void load_rows(TakeRow&& take_row) {
  select_area(kDataArea);
  open_table("data.dbf");
  empty_table();
  const FieldRef data = field_ref("data");
  const FieldRef tag = field_ref("fieldn");

  File file = open_loaded_text();
  const std::int64_t length = text_length(file.get());
  progress_total(length);
  SdfLines lines(file.get(), length);
  std::string line;
  while (lines.next(line)) {
    progress_step(lines.consumed());
    drop_byte_order_mark(line);
    const std::string_view text(line);
    const std::string_view line_tag = loaded_tag(text.substr(0, std::min(kTagLength, text.size())));
    const std::string_view line_data = text.substr(std::min(kTagLength, text.size()));
    append_row();
    write_field(tag, line_tag);
    write_field(data, line_data);
    take_row(line_tag, line_data);
  }
}

}  // namespace

void load_tagged_lines() {
  load_rows([](std::string_view, std::string_view) {});
  release_all();
}

void load_and_import_documents() {
  set_exclusive(true);
  DocumentImport import;
  DocumentGatherer documents;
  load_rows([&](std::string_view tag, std::string_view data) {
    if (documents.add_row(tag, data)) {
      import.import_document(documents.lines());
      select_area(kDataArea);
    }
  });
  if (documents.finish()) import.import_document(documents.lines());
  import.finish_documents();
  in_phase("links", [&] { import.write_links(); });
  in_phase("categories", [&] { import.write_category_table(); });
  release_all();
}

}  // namespace wosnet
