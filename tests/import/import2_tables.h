// Support for the tests of the address, reference, keyword and abstract
// passes: the import's passes run on a given data.txt, and dBASE files read
// straight from their bytes, so expectations are the stored bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "import/import_steps.h"
#include "support/dbf_reader.h"
#include "support/scratch.h"
#include "table/file_io.h"
#include "table/table_handle.h"

namespace wosnet::testing {

// The import's steps from the rewrite of data.txt to the closing steps, in
// the order and with the releases of the import (no screens, no questions).
inline void run_import_passes(std::string_view data_txt) {
  write_bytes("data.txt", data_txt);
  set_console_switch(false);
  for (const ImportStep& step : kImportSteps) {
    step.run(operating_system_files());
  }
  release_all();
}

// The steps after the load, over data.dbf rows given directly:
// each line's first three characters are its tag, the rest its data. This
// states cut lines ("|||") and their pieces exactly as the rewrite leaves them.
inline void run_passes_on_rows(const std::vector<std::string>& lines) {
  set_console_switch(false);
  create_import_tables(operating_system_files());
  TableHandle loaded = TableHandle::open(operating_system_files(), "data.dbf");
  const FieldRef tag = loaded.field_ref("FIELDN");
  const FieldRef data = loaded.field_ref("DATA");
  for (const std::string& line : lines) {
    loaded.append_row();
    loaded.write_field(tag, std::string_view(line).substr(0, 3));
    loaded.write_field(data, std::string_view(line).substr(std::min<std::size_t>(3, line.size())));
  }
  loaded.close();
  import_loaded_documents(operating_system_files());
  remove_import_indexes(operating_system_files());
  release_all();
}

// A character field's stored bytes.
inline std::string c_field(std::string_view text, std::size_t width) {
  std::string field(text.substr(0, std::min(width, text.size())));
  field.resize(width, ' ');
  return field;
}

// A numeric field's stored bytes (no decimals); empty text gives blanks.
inline std::string n_field(std::string_view digits, std::size_t width) {
  return std::string(width - std::min(width, digits.size()), ' ') + std::string(digits);
}

}  // namespace wosnet::testing
