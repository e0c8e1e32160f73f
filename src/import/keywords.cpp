#include "import/import_steps.h"

namespace wosnet {

void keyword_and_category_tables() {}

}  // namespace wosnet
