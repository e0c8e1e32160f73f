// The subject-category profile: wc10.dbf, wc10.vec and batch.txt from
// core.dbf and wc.dbf, over the fixed list of 224 categories.
#pragma once

#include <functional>

#include "table/table_handle.h"

namespace wosnet {

class FileSystem;

// Called on every row of core.dbf, with `core` on that row, as batch.txt is
// written; it reads the row and moves nothing.
using DocumentVisitor = std::function<void(const TableHandle& core)>;

// Called on every row of wc.dbf, with `categories` on that row, as the
// categories are counted; `listed` tells whether the row counts for one of
// the 224 categories. It reads the row and moves nothing.
using CategoryRowVisitor = std::function<void(const TableHandle& categories, bool listed)>;

// Runs after the import: start_category_vector, then finish_category_vector.
void build_category_vector(FileSystem& files, const DocumentVisitor& visit_document = {},
                           const CategoryRowVisitor& visit_category_row = {});

// The first step makes temp.dbf and wc10.dbf (the profile, open, returned);
// the rest reads core.dbf, au.dbf and wc.dbf and writes wc10.dbf, wc10.vec,
// batch.txt, nr.ntx and sc.ntx, and nothing else: it may run beside the
// city network's phases once the first step is done, since those make
// temp.dbf too.
TableHandle start_category_vector(FileSystem& files);
void finish_category_vector(FileSystem& files, TableHandle profile, const DocumentVisitor& visit_document = {},
                            const CategoryRowVisitor& visit_category_row = {});

}  // namespace wosnet
