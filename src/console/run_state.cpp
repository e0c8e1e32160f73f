#include "console/run_state.h"

#include "console/console.h"
#include "console/run_remarks.h"
#include "table/failure.h"
#include "table/value.h"

namespace wosnet {

void reset_run_state() {
  reset_console();
  set_failure_handler({});
  set_stop_action(nullptr);
  set_decimals_setting(2);
  take_run_remarks();
}

}  // namespace wosnet
