// Remarks a phase makes to the user about the run that do not stop it, such
// as a record cut off at the end of data.txt. The screen is no place for
// them (the next screen clears it): the run control writes them to standard
// error once the terminal is restored, whatever the run's outcome.
#pragma once

#include <string>
#include <vector>

namespace wosnet {

// One line, without its line end.
void add_run_remark(std::string line);
// The remarks so far, in order; none are left.
std::vector<std::string> take_run_remarks();

}  // namespace wosnet
