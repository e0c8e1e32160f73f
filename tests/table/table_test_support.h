// Helpers for the table layer tests: building tables field by field,
// recording failures, and a file system whose writes can be made to fail.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "support/scratch.h"
#include "table/failure.h"
#include "table/file_io.h"
#include "table/plain_file.h"
#include "table/table.h"

namespace wosnet::testing {

struct FieldSpec {
  std::string name;
  std::string type;
  int length;
  int decimals;
};

// Writes a structure table "st.dbf" and creates the named table from it (left open).
inline void make_table(const std::string& name, const std::vector<FieldSpec>& fields) {
  create_structure_table("st");
  for (const FieldSpec& field : fields) {
    append_row();
    write_field("FIELD_NAME", field.name);
    write_field("FIELD_TYPE", field.type);
    write_field("FIELD_LEN", integer_number(field.length));
    write_field("FIELD_DEC", integer_number(field.decimals));
  }
  create_table_from(name, "st");
}

// Appends one row per text into the table's first field.
inline void append_texts(const std::vector<std::string>& texts) {
  for (const std::string& text : texts) {
    append_row();
    write_field(FieldRef{1}, text);
  }
}

// Appends `count` rows numbered from 0 in the field "data", then closes the table.
inline void append_numbered_rows_and_close(int count) {
  for (int i = 0; i < count; ++i) {
    append_row();
    write_field("data", std::to_string(i));
  }
  close_table();
}

inline std::uint32_t u16_at(const std::string& bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8);
}

inline std::uint32_t u32_at(const std::string& bytes, std::size_t at) {
  return u16_at(bytes, at) | (u16_at(bytes, at + 2) << 16);
}

// Installs a failure handler that records every failure and answers with the
// given choice (a stop still throws RunStopped).
class FailureRecorder {
 public:
  explicit FailureRecorder(FailureChoice answer = FailureChoice::go_on) : answer_(answer) {
    set_failure_handler([this](const Failure& failure) {
      failures.push_back(failure);
      return answer_;
    });
  }
  ~FailureRecorder() { set_failure_handler({}); }
  std::vector<Failure> failures;

 private:
  FailureChoice answer_;
};

// The operating system's files, except that writes to files whose name ends
// with `failing_suffix` fail once `budget` bytes have been written to them.
class FullDisk : public FileSystem {
 public:
  FullDisk(std::string failing_suffix, std::int64_t budget) : suffix_(std::move(failing_suffix)), budget_(budget) {
    previous_ = install_file_system(this);
  }
  ~FullDisk() override { install_file_system(previous_); }

  FileDescriptor open_existing(const std::string& name, bool writable) override {
    return track(FileSystem::open_existing(name, writable), name);
  }
  FileDescriptor open_or_create(const std::string& name) override {
    return track(FileSystem::open_or_create(name), name);
  }
  std::int64_t write_at(FileDescriptor fd, const char* data, std::size_t size, std::int64_t offset) override {
    if (is_failing(fd)) {
      if (budget_ <= 0) return 0;
      std::size_t allowed = std::min<std::size_t>(size, static_cast<std::size_t>(budget_));
      budget_ -= static_cast<std::int64_t>(allowed);
      return FileSystem::write_at(fd, data, allowed, offset);
    }
    return FileSystem::write_at(fd, data, size, offset);
  }
  bool close(FileDescriptor fd) override {
    for (auto& entry : failing_) {
      if (entry == fd) entry = -1;
    }
    return FileSystem::close(fd);
  }
  void set_budget(std::int64_t budget) { budget_ = budget; }

 private:
  FileDescriptor track(FileDescriptor fd, const std::string& name) {
    if (fd >= 0 && name.size() >= suffix_.size() && name.compare(name.size() - suffix_.size(), suffix_.size(), suffix_) == 0) {
      failing_.push_back(fd);
    }
    return fd;
  }
  bool is_failing(FileDescriptor fd) const {
    for (FileDescriptor entry : failing_) {
      if (entry == fd) return true;
    }
    return false;
  }
  std::string suffix_;
  std::int64_t budget_;
  std::vector<FileDescriptor> failing_;
  FileSystem* previous_ = nullptr;
};

}  // namespace wosnet::testing
