#include "import/import_steps.h"

namespace wosnet {

void cited_reference_pass() {}
void own_reference_keys() {}

}  // namespace wosnet
