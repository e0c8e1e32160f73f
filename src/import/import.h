// The Web of Science import: data.txt into data2.txt, data.dbf, core.dbf and
// its satellite tables, abstract.txt.
#pragma once

namespace wosnet {

enum class ImportResult { done, declined };

// Shows the retry prompt (rows 10 and 11, column 10) until data.txt exists
// or the user answers "n"/"N". Returns false when the user declined.
bool wait_for_input_file();

// The whole import, from its introduction screen to the closing steps.
// Leaves the console switch off and every table closed.
ImportResult run_import();

}  // namespace wosnet
