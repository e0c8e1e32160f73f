// The state a run keeps in the console and the table layer between its
// phases, and the way back to how a fresh run finds it.
#pragma once

namespace wosnet {

// No table open (work area 1 current, exclusive use on), no echo or print
// file, a blank screen and no terminal (every key is the end of the input),
// the default failure handler (which stops), no stop action, decimals 2,
// no run remarks.
void reset_run_state();

}  // namespace wosnet
