#include "import/import_steps.h"

namespace wosnet {

void index_removal_and_abstracts() {}

}  // namespace wosnet
