// The run's error handler: every failure of a table, index, memo or console
// file is shown on the screen with its description and the file or field
// concerned, and the user answers with a key.
#pragma once

#include "table/failure.h"

namespace wosnet {

// Shows the failure on rows 22 and 23 and asks for one of the choices the
// failure allows: R retries, G goes on, S or Esc stops (so does the end of
// the input). After a retry or go on the screen is put back as it was; a
// failure that allows neither is shown and answered with stop at once.
// A failure that may go on but not be retried, met again for the same file
// or field after a G, also offers A: go on, now and every later time that
// failure comes for that file or field, without asking.
FailureChoice ask_about_failure(const Failure& failure);

// Makes ask_about_failure the run's error handler, with no failure answered yet.
void install_error_handler();

}  // namespace wosnet
