// The subject-category profile: wc10.dbf, wc10.vec and batch.txt from
// core.dbf and wc.dbf, over the fixed list of 224 categories.
#pragma once

#include <functional>

namespace wosnet {

class FileSystem;
class TableHandle;

// Called on every row of core.dbf, with `core` on that row, as batch.txt is
// written; it reads the row and moves nothing.
using DocumentVisitor = std::function<void(const TableHandle& core)>;

// Called on every row of wc.dbf, with `categories` on that row, as the
// categories are counted; `listed` tells whether the row counts for one of
// the 224 categories. It reads the row and moves nothing.
using CategoryRowVisitor = std::function<void(const TableHandle& categories, bool listed)>;

// Runs right after the import.
void build_category_vector(FileSystem& files, const DocumentVisitor& visit_document = {},
                           const CategoryRowVisitor& visit_category_row = {});

}  // namespace wosnet
