// The echo file and the print file: two buffered channels that receive line
// output. Whole Pajek and label files go through them line by line. They are
// files of the table layer, so they are created as its tables are (a link
// at the name is replaced, never followed) and a full disk shows the same way.
#include <cstdint>
#include <string>

#include "console/console_internal.h"
#include "table/failure.h"
#include "table/file_io.h"
#include "table/file_names.h"
#include "table/output_file.h"

namespace wosnet {

namespace {

constexpr std::size_t kFileBufferSize = std::size_t{1} << 16;
constexpr char kEndOfFileByte = 0x1A;

struct OutputChannel {
  File file;
  std::string name;
  bool switch_on = false;
  bool end_byte_at_close = false;  // the echo file's 0x1A
  const char* default_extension = "";
  std::string pending;  // bytes not yet written, from `written` on
  std::int64_t written = 0;
  bool lost = false;  // a write did not go in; the file keeps the reason

  // A queued write takes the buffer and leaves another of any size in its place.
  void flush() {
    if (pending.empty()) return;
    const std::size_t size = pending.size();
    if (!lost && !file.write_taking(pending, 0, size, written)) lost = true;
    written += static_cast<std::int64_t>(size);
    pending.clear();
  }
};

OutputChannel& echo_channel() {
  static OutputChannel channel{{}, {}, false, true, ".txt", {}, 0, false};
  return channel;
}

OutputChannel& print_channel() {
  static OutputChannel channel{{}, {}, false, false, ".prn", {}, 0, false};
  return channel;
}

// Closes the channel's file. A file that could not be written completely
// (a full disk) is reported rather than left looking complete, and the run
// stops there, as it does for a table that cannot be written.
void close_channel(OutputChannel& channel) {
  if (!channel.file.is_open()) return;
  if (channel.end_byte_at_close) channel.pending.push_back(kEndOfFileByte);
  channel.flush();
  const bool complete = channel.file.close() && !channel.lost;
  const int reason = channel.file.error_number();
  const std::string name = std::move(channel.name);
  channel.name.clear();
  channel.pending.clear();
  channel.written = 0;
  channel.lost = false;
  if (!complete) raise_failure(Failure{FailureKind::write, name, system_reason(reason), false, false});
}

// Closes the open file, then creates the named one empty. A file that
// cannot be created is reported with its name; the user may retry.
void open_channel(OutputChannel& channel, std::string_view name) {
  close_channel(channel);
  if (name.empty()) return;
  const std::string full_name = with_default_extension(name, channel.default_extension);
  channel.file = create_file_asking_retry(full_name, false);
  channel.name = full_name;
  channel.pending.reserve(kFileBufferSize);
}

void write_channel(OutputChannel& channel, std::string_view bytes) {
  if (channel.switch_on && channel.file.is_open()) {
    channel.pending.append(bytes);
    if (channel.pending.size() >= kFileBufferSize) channel.flush();
  }
}

}  // namespace

void open_echo_file(std::string_view name) { open_channel(echo_channel(), name); }
void open_print_file(std::string_view name) { open_channel(print_channel(), name); }
void set_echo_switch(bool on) { echo_channel().switch_on = on; }
void set_print_switch(bool on) { print_channel().switch_on = on; }

void close_console_files() {
  close_channel(echo_channel());
  close_channel(print_channel());
}

namespace console_internal {

void write_to_files(std::string_view bytes) {
  write_channel(echo_channel(), bytes);
  write_channel(print_channel(), bytes);
}

void reset_files() {
  for (OutputChannel* channel : {&echo_channel(), &print_channel()}) {
    channel->switch_on = false;
    try {
      close_channel(*channel);
    } catch (const RunStopped&) {
      // A reset leaves no file open, whatever became of the last one.
    }
  }
}

}  // namespace console_internal
}  // namespace wosnet
