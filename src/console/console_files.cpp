// The echo file and the print file: two line files (table/line_file.h) that
// receive line output while their switches are on.
#include <string>

#include "console/console_internal.h"
#include "table/failure.h"
#include "table/file_io.h"
#include "table/line_file.h"

namespace wosnet {

namespace {

struct OutputChannel {
  LineFile file;
  bool switch_on = false;
  EndByte end_byte;
  const char* default_extension;
};

OutputChannel& echo_channel() {
  static OutputChannel channel{{}, false, EndByte::at_close, ".txt"};
  return channel;
}

OutputChannel& print_channel() {
  static OutputChannel channel{{}, false, EndByte::none, ".prn"};
  return channel;
}

// Closes the channel's file; the file is gone from the channel also when
// its close reports a failure.
void close_channel(OutputChannel& channel) {
  LineFile file = std::move(channel.file);
  channel.file = LineFile();
  file.close();
}

// Closes the open file, then creates the named one empty. A file that
// cannot be created is reported with its name; the user may retry.
void open_channel(OutputChannel& channel, FileSystem& files, std::string_view name) {
  close_channel(channel);
  if (name.empty()) return;
  channel.file = LineFile(files, name, channel.default_extension, channel.end_byte);
}

void write_channel(OutputChannel& channel, std::string_view bytes) {
  if (channel.switch_on) channel.file.write(bytes);
}

}  // namespace

void open_echo_file(FileSystem& files, std::string_view name) { open_channel(echo_channel(), files, name); }
void open_print_file(FileSystem& files, std::string_view name) { open_channel(print_channel(), files, name); }
void close_echo_file() { close_channel(echo_channel()); }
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
