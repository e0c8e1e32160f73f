// The subject-category profile: wc10.dbf, wc10.vec and batch.txt from
// core.dbf and wc.dbf, over the fixed list of 224 categories.
#pragma once

namespace wosnet {

// Runs right after the import; ends with all tables closed.
void build_category_vector();

}  // namespace wosnet
