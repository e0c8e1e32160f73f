// varlbl.sps: SPSS syntax that opens matrix.dbf and labels each variable
// with its city label.
#pragma once

#include <string_view>
#include <vector>

#include "table/value.h"

namespace wosnet {

class FileSystem;

struct VocabularyEntry {
  Text varname;  // VARNAME without trailing blanks
  Text word;     // WORD without trailing blanks
};

// One label line: v1 'Aachen, Germany' /. An apostrophe inside the label is
// written twice, so SPSS reads it as part of the string; a control byte is
// written as a blank.
Text spss_label_line(std::string_view varname, std::string_view word);

// Writes varlbl.sps by line output through the echo file (the lines also
// reach the screen when the console switch is on); the file ends with 0x1A.
void write_spss_labels(FileSystem& files, const std::vector<VocabularyEntry>& vocabulary);

}  // namespace wosnet
