// The category rows of wc.dbf that the subject-category profile leaves out:
// texts that name none of its 224 categories.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "table/table_handle.h"

namespace wosnet {

struct OutsideCategory {
  std::string name;  // the text in capitals, without trailing blanks
  std::int64_t rows = 0;
};

struct CategoryCoverage {
  std::int64_t rows = 0;  // all category rows of wc.dbf
  std::vector<OutsideCategory> outside;  // most rows first, then by name
  std::int64_t rows_outside = 0;
  std::int64_t documents_with_outside = 0;  // documents with at least one such row
  std::int64_t documents_left_out = 0;      // documents none of whose category rows the profile counts
};

// Counts the rows of wc.dbf one at a time, so that the pass of the category
// vector over wc.dbf counts them as it goes.
class CategoryCoverageCount {
 public:
  // Counts the current row of wc.dbf; `listed`: the profile counts it for
  // one of its categories.
  void count_current_row(const TableHandle& categories, bool listed);

  CategoryCoverage coverage() const;

 private:
  std::optional<FieldRef> category_field_;  // found at the first row
  std::optional<FieldRef> record_field_;
  std::int64_t rows_ = 0;
  std::unordered_map<std::string, std::int64_t> outside_rows_;
  std::unordered_set<std::string> documents_outside_;
  std::unordered_set<std::string> documents_listed_;
};

// One line for the end of a run, empty when the profile counts every row:
// "1,001 category rows name 1 category outside the profile's 224: ARCHAEOLOGY"
// (the three with the most rows by name, then how many more).
std::string categories_left_out_line(const CategoryCoverage& coverage);

}  // namespace wosnet
