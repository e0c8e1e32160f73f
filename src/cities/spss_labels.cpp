#include "cities/spss_labels.h"

#include "console/console.h"

namespace wosnet {

// A control byte (a CR, a tab) would end or split the quoted string, so it
// is a blank; an apostrophe is doubled, as SPSS syntax escapes it.
Text spss_label_line(std::string_view varname, std::string_view word) {
  return trim_right(varname) + " '" + replace_all(trim_right(control_bytes_as_blanks(word)), "'", "''") + "' /";
}

void write_spss_labels(FileSystem& files, const std::vector<VocabularyEntry>& vocabulary) {
  set_echo_switch(true);
  open_echo_file(files, "varlbl.sps");
  line_output("Get translate file='matrix.dbf'/type=db3 /map.");
  line_output("Variable labels ");
  for (const VocabularyEntry& entry : vocabulary) line_output(spss_label_line(entry.varname, entry.word));
  line_output(".");
  line_output();
  open_echo_file(files, "");
  set_echo_switch(false);
}

}  // namespace wosnet
