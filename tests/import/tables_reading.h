// Running the first import passes in tests and reading their tables back
// through the table layer (the field descriptors from the bytes: support/dbf_reader.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "import/import_steps.h"
#include "support/dbf_reader.h"
#include "support/scratch.h"
#include "table/file_io.h"
#include "table/table_handle.h"

namespace wosnet::testing {

// Every row of a table, each as the texts of the named fields (character
// fields at full width, numbers as stored, memos as their text).
inline std::vector<std::vector<std::string>> table_rows(const std::string& table,
                                                        const std::vector<std::string>& fields) {
  std::vector<std::vector<std::string>> rows;
  TableHandle source = TableHandle::open(operating_system_files(), table);
  for (source.go_top(); !source.at_end(); source.skip_rows()) {
    std::vector<std::string> row;
    for (const std::string& field : fields) row.push_back(source.read_text(field));
    rows.push_back(row);
  }
  source.close();
  return rows;
}

// The texts of the named fields without their trailing blanks.
inline std::vector<std::vector<std::string>> trimmed_rows(const std::string& table,
                                                          const std::vector<std::string>& fields) {
  std::vector<std::vector<std::string>> rows = table_rows(table, fields);
  for (auto& row : rows) {
    for (auto& text : row) text.erase(text.find_last_not_of(' ') + 1);
  }
  return rows;
}

// Numbers as they read: the stored text without its blanks.
inline std::string number_text(std::string stored) {
  stored.erase(0, stored.find_first_not_of(' ') == std::string::npos ? stored.size()
                                                                       : stored.find_first_not_of(' '));
  return stored;
}

// Writes data.txt and runs the import up to and including the tables of the
// documents, whose step runs in its three parts: the rewrite into data2.txt,
// the load of data2.txt, then the documents from the rows data.dbf holds.
inline void import_through_text_fields(const std::string& input) {
  write_bytes("data.txt", input);
  for (const ImportStep& step : kImportSteps) {
    if (step.run == load_and_import_documents) break;
    step.run(operating_system_files());
  }
  rewrite_input(operating_system_files());
  load_tagged_lines(operating_system_files());
  import_loaded_documents(operating_system_files());
}

}  // namespace wosnet::testing
