// How the table layer reports its failures: each helper raises the failure
// with the choices that kind allows and returns only when the user may go on
// or try again.
#pragma once

#include <string>
#include <string_view>

#include "table/failure.h"
#include "table/file_io.h"

namespace wosnet {

// Write, read and corruption failures end the run: these never return. A
// write failure carries the system's error number for it (0: none given).
[[noreturn]] void fail_write(std::string_view file, int error);
// The write failure of a file, with the reason the file kept for it.
[[noreturn]] void fail_write(const File& file);
[[noreturn]] void fail_read(std::string_view file, std::string_view reason = {});
[[noreturn]] void fail_corruption(std::string_view file, std::string_view reason);
// A failure without choices ("Workarea not in use", "Workarea not indexed",
// "Exclusive required", "Argument error").
[[noreturn]] void fail_and_stop(FailureKind kind, std::string_view subject, std::string_view detail = {});
// Open and create failures: returns only when the user asks to try again.
void ask_retry(FailureKind kind, std::string_view subject, std::string_view detail = {});
// Data width and data type failures: returns when the user goes on.
void report_and_go_on(FailureKind kind, std::string_view subject);

}  // namespace wosnet
