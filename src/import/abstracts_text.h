// The abstract lines of the import: temp.txt by line output and, from the
// same bytes as they are written, abstract.txt.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "table/file_io.h"

namespace wosnet {

// The line of one document with an abstract: the stored record number (8
// characters, blank-padded), "| " and the abstract without trailing blanks.
std::string abstract_line(std::string_view record_number, std::string_view abstract);
// The same line into `line`, whose buffer is kept.
void put_abstract_line(std::string& line, std::string_view record_number, std::string_view abstract);

// abstract.txt is temp.txt as a copy in 512-byte blocks leaves it: without
// its first two bytes (the line break line output writes before the first
// line) and without the trailing blanks of its last, short block. This
// writes it from temp.txt's bytes as they come, so temp.txt is never read.
class AbstractCopy {
 public:
  // Creates the file anew (an earlier one is deleted first); asks to retry
  // while it cannot be created.
  AbstractCopy(FileSystem& files, const std::string& name);
  // Closes the file with what it holds when finish() was not reached.
  ~AbstractCopy();
  AbstractCopy(const AbstractCopy&) = delete;
  AbstractCopy& operator=(const AbstractCopy&) = delete;

  // The next bytes of temp.txt.
  void add(std::string_view temp_bytes);
  // Writes the blanks held back that stay and closes the file; "Write
  // error" naming it when its bytes did not all go in.
  void finish();

 private:
  File file_;
  BufferedWriter out_;
  std::int64_t temp_size_ = 0;
  // Blanks at the end of temp.txt so far: they stay only if a later byte
  // follows them or they lie before the last block.
  std::int64_t held_blanks_ = 0;
  bool finished_ = false;
};

// temp.txt and abstract.txt, written line by line while the documents are read.
class AbstractLines {
 public:
  // Makes both files anew; temp.txt is the print file.
  explicit AbstractLines(FileSystem& files);
  // Closes both with the lines so far when finish() was not reached (the
  // import stopped); a failure then is not reported over the one that stopped it.
  ~AbstractLines();
  AbstractLines(const AbstractLines&) = delete;
  AbstractLines& operator=(const AbstractLines&) = delete;

  // The line of a document whose abstract (as the memo gives it back) sorts
  // after a blank.
  void write(std::string_view record_number, std::string_view abstract);
  // Closes temp.txt, then abstract.txt.
  void finish();

 private:
  FileSystem& files_;
  AbstractCopy copy_;
  std::string line_;
  bool finished_ = false;
};

}  // namespace wosnet
