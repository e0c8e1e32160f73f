// The state a run keeps in the console between its phases, and the way back
// to how a fresh run finds it. (Tables are handles the phases hold: none
// stays open between runs.)
#pragma once

namespace wosnet {

// No echo or print file, a blank screen and no terminal (every key is the end of the input),
// the default failure handler (which stops), no stop action, decimals 2,
// no run remarks.
void reset_run_state();

}  // namespace wosnet
