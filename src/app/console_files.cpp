// The echo file and the print file: two buffered channels that receive line
// output. Whole Pajek and label files go through them line by line.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/console_internal.h"
#include "table/failure.h"

namespace wosnet {

namespace {

constexpr std::size_t kFileBufferSize = std::size_t{1} << 16;
constexpr char kEndOfFileByte = 0x1A;

struct OutputChannel {
  std::FILE* file = nullptr;
  std::string name;
  bool switch_on = false;
  bool end_byte_at_close = false;  // the echo file's 0x1A
  const char* default_extension = "";
};

OutputChannel& echo_channel() {
  static OutputChannel channel{nullptr, {}, false, true, ".txt"};
  return channel;
}

OutputChannel& print_channel() {
  static OutputChannel channel{nullptr, {}, false, false, ".prn"};
  return channel;
}

std::string with_default_extension(std::string_view name, std::string_view extension) {
  const auto folder_end = name.find_last_of("/\\");
  const auto base = folder_end == std::string_view::npos ? name : name.substr(folder_end + 1);
  std::string result(name);
  if (base.find('.') == std::string_view::npos) result += extension;
  return result;
}

// Closes the channel's file. A file that could not be written completely
// (a full disk) is reported rather than left looking complete, and the run
// stops there, as it does for a table that cannot be written.
void close_channel(OutputChannel& channel) {
  if (channel.file == nullptr) return;
  if (channel.end_byte_at_close) std::fputc(kEndOfFileByte, channel.file);
  bool failed = std::fflush(channel.file) != 0 || std::ferror(channel.file) != 0;
  const int reason = errno;
  failed = (std::fclose(channel.file) != 0) || failed;
  const std::string name = std::move(channel.name);
  channel.file = nullptr;
  channel.name.clear();
  if (failed) {
    raise_failure(Failure{FailureKind::write, name, std::strerror(reason), false, false});
  }
}

// Closes the open file, then creates the named one empty. A file that
// cannot be created is reported with its name; the user may retry.
void open_channel(OutputChannel& channel, std::string_view name) {
  close_channel(channel);
  if (name.empty()) return;
  const std::string full_name = with_default_extension(name, channel.default_extension);
  for (;;) {
    std::FILE* file = std::fopen(full_name.c_str(), "wb");
    if (file != nullptr) {
      std::setvbuf(file, nullptr, _IOFBF, kFileBufferSize);
      channel.file = file;
      channel.name = full_name;
      return;
    }
    // Returns only when the user chose to retry; a stop throws.
    raise_failure(Failure{FailureKind::create, full_name, std::strerror(errno), true, false});
  }
}

void write_channel(OutputChannel& channel, std::string_view bytes) {
  if (channel.switch_on && channel.file != nullptr) {
    std::fwrite(bytes.data(), 1, bytes.size(), channel.file);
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
