// Joining several Web of Science downloads into one input: each record once,
// the header of the first download, the end line of the last, every line
// with its own line end.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace wosnet {

class FileSystem;

struct JoinSummary {
  std::int64_t files = 0;
  std::int64_t records_kept = 0;
  std::int64_t duplicates = 0;
};

// A download that cannot be read or is not a "Plain text" export, or an
// output that cannot be written. what() is one line that names the file.
class JoinFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// SIGINT, SIGTERM or SIGHUP came while the join worked: it stopped at once
// and removed what it had written into the folder. The program ends with
// 128 + the signal's number.
class JoinInterrupted : public JoinFailed {
 public:
  JoinInterrupted(const std::string& message, int signal_number) : JoinFailed(message), signal_number_(signal_number) {}
  int signal_number() const { return signal_number_; }

 private:
  int signal_number_;
};

// Writes the joined records of the files to the open file descriptor. A
// record is left out when its UT was seen before (in an earlier file or
// earlier in the same one), or, without a UT, when its lines equal those of
// an earlier record. FN and VR lines are kept only from the top of the first
// download, EF only once at the end, byte-order marks only before the kept
// FN line. Every file is checked before anything is written: a UTF-16 file,
// a tab-delimited export and a file without a record are refused. A file
// that is the output itself (same device and inode as the output file) is
// refused before any is read. Every file is read and written through `files`.
JoinSummary join_downloads(FileSystem& files, const std::vector<std::string>& names, int output_fd,
                           const std::string& output_name);

// The join into data.txt of the current folder: written to a new file in
// the folder first, which replaces data.txt only when the join succeeded and
// takes over the permission bits of the data.txt it replaces. A signal
// meanwhile ends the join at once, with the new file removed and data.txt as
// it was (JoinInterrupted).
JoinSummary join_into_data_txt(FileSystem& files, const std::vector<std::string>& names);

// Removes the temporary files (data.txt.joining-*) that a join ended
// outright (kill -9, a power cut) left in the current folder.
void remove_unfinished_joins(FileSystem& files);

// "3 files read, 2913 records kept, 87 duplicates left out"
std::string join_report(const JoinSummary& summary);

}  // namespace wosnet
