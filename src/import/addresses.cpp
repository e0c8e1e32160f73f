#include "import/import_steps.h"

namespace wosnet {

void address_pass() {}

}  // namespace wosnet
