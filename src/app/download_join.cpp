#include "app/download_join.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include <unistd.h>

#include "import/download_check.h"
#include "table/failure.h"
#include "table/file_io.h"
#include "table/utf8.h"

namespace wosnet {

namespace {

// The name of a join's new data.txt until it replaces the old one.
constexpr std::string_view kJoiningPrefix = "data.txt.joining-";
constexpr std::string_view kJoinInterrupted = "wosnet: interrupted; the join was stopped and data.txt is as it was";

// The signal that asked the join into data.txt to stop; 0: none. The join
// looks at it at every line and between its reads and writes, which the
// signal cuts short (the handler is installed without restarting calls).
constinit volatile std::sig_atomic_t join_stop_signal = 0;

extern "C" void on_join_stop_signal(int signal_number) { join_stop_signal = signal_number; }

void stop_if_signalled() {
  if (join_stop_signal != 0) throw JoinInterrupted(std::string(kJoinInterrupted), join_stop_signal);
}

std::string read_file(FileSystem& files, const std::string& name, std::size_t limit = std::string::npos) {
  const FileDescriptor fd = files.open_to_read(name);
  if (fd < 0) {
    if (errno == EISDIR) throw JoinFailed("wosnet: cannot read " + name + " (it is a folder)");
    throw JoinFailed("wosnet: cannot read " + name + " (" + system_reason(errno) + ")");
  }
  std::string bytes;
  char block[1 << 16];
  while (bytes.size() < limit) {
    if (join_stop_signal != 0) {
      files.close(fd);
      stop_if_signalled();
    }
    const std::int64_t count = files.read_next(fd, block, sizeof block);
    if (count < 0) {
      if (errno == EINTR) continue;
      const std::string reason = system_reason(errno);
      files.close(fd);
      throw JoinFailed("wosnet: cannot read " + name + " (" + reason + ")");
    }
    if (count == 0) break;
    bytes.append(block, static_cast<std::size_t>(count));
  }
  files.close(fd);
  if (bytes.size() > limit) bytes.resize(limit);
  return bytes;
}

void check_export(const std::string& name, std::string_view head) {
  if (auto refusal = plain_text_refusal(name, head)) throw JoinFailed(*refusal);
}

// A download named for the join. One that can be read only once (a pipe, as
// with `wosnet join <(zcat savedrecs.txt.gz)`) is read whole when it is
// checked and joined from what was kept; a regular file is read again.
struct Download {
  std::string name;
  std::optional<std::string> kept;
};

bool is_regular_file(FileSystem& files, const std::string& name) {
  return files.status(name).kind == EntryStatus::Kind::regular;
}

// Every download checked before any is joined.
std::vector<Download> checked_downloads(FileSystem& files, const std::vector<std::string>& names) {
  std::vector<Download> downloads;
  for (const std::string& name : names) {
    Download download{name, std::nullopt};
    if (is_regular_file(files, name)) {
      check_export(name, read_file(files, name, kDownloadHeadBytes));
    } else {
      download.kept = read_file(files, name);
      check_export(name, *download.kept);
    }
    downloads.push_back(std::move(download));
  }
  return downloads;
}

// A download that is the output file itself (`wosnet join *.txt > data.txt`
// run again, after the shell has emptied data.txt) would be read as it is
// being written; it is refused before anything is read.
void refuse_output_among_downloads(FileSystem& files, const std::vector<std::string>& names, int output_fd,
                                   const std::string& output_name) {
  const EntryStatus output = files.descriptor_status(output_fd);
  if (output.kind != EntryStatus::Kind::regular) return;
  for (const std::string& name : names) {
    const EntryStatus input = files.status(name);
    if (!input.found()) continue;  // the read names what is wrong with it
    if (input.device == output.device && input.inode == output.inode) {
      throw JoinFailed("wosnet: " + name + " is the join's own output (" + output_name +
                       "), so it cannot also be joined; leave it out of the files to join");
    }
  }
}

// Buffered writes to a file descriptor; a failed write names the output.
class Output {
 public:
  Output(FileSystem& files, int fd, std::string name) : files_(files), fd_(fd), name_(std::move(name)) {}

  void write(std::string_view bytes) {
    buffer_.append(bytes);
    if (buffer_.size() >= (1 << 20)) flush();
  }

  void flush() {
    std::string_view rest = buffer_;
    while (!rest.empty()) {
      stop_if_signalled();
      errno = 0;
      const std::int64_t written = files_.write_next(fd_, rest.data(), rest.size());
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) {
        throw JoinFailed("wosnet: cannot write " + name_ + " (" + system_reason(errno != 0 ? errno : EIO) + ")");
      }
      rest.remove_prefix(static_cast<std::size_t>(written));
    }
    buffer_.clear();
  }

 private:
  FileSystem& files_;
  int fd_;
  std::string name_;
  std::string buffer_;
};

struct Line {
  std::string_view text;  // without the line end and without a leading byte-order mark
  std::string_view end;   // "\r\n", "\n", "\r" or empty at the end of the file
  bool had_mark = false;
};

// The first line of `text` with its line end: LF, CR LF or a CR that no LF
// follows, as the import reads them; all of `text` when it holds none.
std::string_view line_with_end(std::string_view text) {
  const std::size_t end = text.find_first_of("\r\n");
  if (end == std::string_view::npos) return text;
  const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
  return text.substr(0, end + (crlf ? 2 : 1));
}

// How much of a whole line is its text, before its line end.
std::size_t length_before_line_end(std::string_view whole) {
  if (whole.ends_with("\r\n")) return whole.size() - 2;
  if (whole.ends_with('\n') || whole.ends_with('\r')) return whole.size() - 1;
  return whole.size();
}

std::string_view trimmed_right(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

bool is_tag(std::string_view text, std::string_view tag) {
  return text.starts_with(tag) && (text.size() == tag.size() || text[tag.size()] == ' ');
}

class Joiner {
 public:
  explicit Joiner(Output& output) : output_(output) {}

  void add_file(const std::string& bytes, bool first_file) {
    std::string_view rest = bytes;
    // A last line without a line end gets the file's first one.
    const std::string_view first = line_with_end(rest);
    const std::string_view first_end = first.substr(length_before_line_end(first));
    file_line_end_ = first_end == "\r\n" ? "\r\n" : first_end == "\r" ? "\r" : "\n";
    bool at_top = first_file;  // the first download's header lines are kept
    while (!rest.empty()) {
      Line line;
      std::string_view whole = line_with_end(rest);
      rest.remove_prefix(whole.size());
      if (whole.starts_with(kByteOrderMark)) {
        whole.remove_prefix(kByteOrderMark.size());
        line.had_mark = true;
      }
      const std::size_t content = length_before_line_end(whole);
      line.text = whole.substr(0, content);
      line.end = whole.substr(content);
      take(line, at_top);
      if (!is_tag(line.text, "FN") && !is_tag(line.text, "VR")) at_top = false;
    }
    end_record();
    ++summary_.files;
  }

  JoinSummary finish() {
    if (!final_line_.empty()) emit_raw(final_line_);
    return summary_;
  }

 private:
  void take(const Line& line, bool at_top) {
    stop_if_signalled();
    if (line.text.starts_with("PT ")) {
      end_record();
      in_record_ = true;
      record_.clear();
      record_lines_.clear();
      ut_.clear();
    }
    if (in_record_) {
      append_line(record_, line);
      record_lines_.append(line.text);
      record_lines_.push_back('\n');
      if (line.text.starts_with("UT ")) ut_ = trimmed_right(line.text.substr(3));
      if (trimmed_right(line.text) == "ER") end_record();
      return;
    }
    if (is_tag(trimmed_right(line.text), "FN") || is_tag(trimmed_right(line.text), "VR")) {
      if (at_top) {
        if (line.had_mark && !wrote_anything_) emit_raw(kByteOrderMark);
        emit(line);
      }
      return;
    }
    if (trimmed_right(line.text) == "EF") {
      final_line_.assign(line.text);
      final_line_.append(line.end);
      return;
    }
    // Blank lines and anything else between records follow the record
    // before them, and go when it goes.
    if (!skipping_) emit(line);
  }

  void end_record() {
    if (!in_record_) return;
    in_record_ = false;
    const bool seen = ut_.empty() ? !records_without_ut_.insert(record_lines_).second : !uts_.insert(ut_).second;
    skipping_ = seen;
    if (seen) {
      ++summary_.duplicates;
      return;
    }
    ++summary_.records_kept;
    emit_raw(record_);
  }

  void append_line(std::string& to, const Line& line) {
    to.append(line.text);
    to.append(line.end.empty() ? file_line_end_ : line.end);
  }

  void emit(const Line& line) {
    std::string bytes;
    append_line(bytes, line);
    emit_raw(bytes);
  }

  void emit_raw(std::string_view bytes) {
    output_.write(bytes);
    wrote_anything_ = true;
  }

  Output& output_;
  JoinSummary summary_;
  std::string_view file_line_end_ = "\n";
  bool in_record_ = false;
  bool skipping_ = false;
  bool wrote_anything_ = false;
  std::string record_;        // the record's bytes as they will be written
  std::string record_lines_;  // its lines without line ends, for records without a UT
  std::string ut_;
  std::string final_line_;
  std::unordered_set<std::string> uts_;
  std::unordered_set<std::string> records_without_ut_;
};

JoinSummary join_checked(FileSystem& files, std::vector<Download>& downloads, int output_fd,
                         const std::string& output_name) {
  Output output(files, output_fd, output_name);
  Joiner joiner(output);
  for (std::size_t i = 0; i < downloads.size(); ++i) {
    Download& download = downloads[i];
    joiner.add_file(download.kept ? std::move(*download.kept) : read_file(files, download.name), i == 0);
  }
  const JoinSummary summary = joiner.finish();
  output.flush();
  return summary;
}

}  // namespace

JoinSummary join_downloads(FileSystem& files, const std::vector<std::string>& names, int output_fd,
                           const std::string& output_name) {
  refuse_output_among_downloads(files, names, output_fd, output_name);
  std::vector<Download> downloads = checked_downloads(files, names);
  return join_checked(files, downloads, output_fd, output_name);
}

void remove_unfinished_joins(FileSystem& files) {
  for (const std::string& name : files.folder_names(".")) {
    if (name.starts_with(kJoiningPrefix) && files.status(name).kind == EntryStatus::Kind::regular) files.remove(name);
  }
}

namespace {

// The new data.txt is written under a name of its own until the join is
// complete. One run at a time works in a folder (its run lock), so the
// process's number tells its file from any that a killed join left.
JoinSummary join_checked_into_data_txt(FileSystem& files, const std::vector<std::string>& names) {
  std::vector<Download> downloads = checked_downloads(files, names);
  remove_unfinished_joins(files);
  const std::string temporary = std::string(kJoiningPrefix) + std::to_string(::getpid());
  const FileDescriptor fd = files.create_new(temporary);
  if (fd < 0) throw JoinFailed("wosnet: cannot create a new data.txt in this folder (" + system_reason(errno) + ")");
  JoinSummary summary;
  try {
    // A read-only data.txt stays read-only; a new one has the bits of any new file.
    const EntryStatus earlier = files.status("data.txt");
    if (earlier.kind == EntryStatus::Kind::regular) files.set_permissions(fd, earlier.permissions);
    summary = join_checked(files, downloads, fd, "data.txt");
    if (!files.sync(fd)) throw JoinFailed("wosnet: cannot write data.txt (" + system_reason(errno) + ")");
    stop_if_signalled();  // the last moment at which data.txt is still the old one
  } catch (...) {
    files.close(fd);
    files.remove(temporary);
    throw;
  }
  if (!files.close(fd)) {
    const std::string reason = system_reason(errno);
    files.remove(temporary);
    throw JoinFailed("wosnet: cannot write data.txt (" + reason + ")");
  }
  if (!files.rename(temporary, "data.txt")) {
    const std::string reason = system_reason(errno);
    files.remove(temporary);
    throw JoinFailed("wosnet: cannot replace data.txt (" + reason + ")");
  }
  return summary;
}

}  // namespace

// Catches SIGINT, SIGTERM and SIGHUP for its lifetime, so that a signal
// during the join stops it at its next step, which then removes the new
// file. A signal that comes after the new data.txt is in place takes its
// usual effect when the old handling is back.
class JoinStopSignals {
 public:
  JoinStopSignals() {
    join_stop_signal = 0;
    struct sigaction action {};
    action.sa_handler = on_join_stop_signal;
    sigfillset(&action.sa_mask);
    action.sa_flags = 0;  // a waiting read or write returns at once
    for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &action, &previous_[i]);
  }
  ~JoinStopSignals() {
    for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &previous_[i], nullptr);
    const int late = join_stop_signal;
    join_stop_signal = 0;
    if (late != 0 && !stopped_) raise(late);
  }
  // The join stopped for the signal: it has been dealt with.
  void stopped() { stopped_ = true; }
  JoinStopSignals(const JoinStopSignals&) = delete;
  JoinStopSignals& operator=(const JoinStopSignals&) = delete;

 private:
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
  struct sigaction previous_[std::size(kSignals)] {};
  bool stopped_ = false;
};

JoinSummary join_into_data_txt(FileSystem& files, const std::vector<std::string>& names) {
  JoinStopSignals stop_signals;
  try {
    return join_checked_into_data_txt(files, names);
  } catch (const JoinInterrupted&) {
    stop_signals.stopped();
    throw;
  }
}

std::string join_report(const JoinSummary& summary) {
  const auto count = [](std::int64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  return count(summary.files, "file", "files") + " read, " + count(summary.records_kept, "record", "records") +
         " kept, " + count(summary.duplicates, "duplicate", "duplicates") + " left out";
}

}  // namespace wosnet
