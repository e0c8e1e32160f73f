#include "report/category_coverage.h"

#include <algorithm>
#include <string_view>

#include "report/report_html.h"

namespace wosnet {

namespace {

constexpr std::size_t kNamesInTheLine = 3;

}  // namespace

void CategoryCoverageCount::count_current_row(const TableHandle& categories, bool listed) {
  if (!category_field_) {
    category_field_ = categories.find_field("WC");
    record_field_ = categories.find_field("NR");
  }
  const std::string_view text =
      category_field_->position ? trim_right_view(categories.read_stored(*category_field_)) : "";
  // A blank row names no category, in or outside the profile.
  if (text.empty()) return;
  ++rows_;
  const std::string record(record_field_->position ? trim_right_view(categories.read_stored(*record_field_)) : "");
  if (listed) {
    documents_listed_.insert(record);
    return;
  }
  std::string name(text);
  for (char& byte : name) byte = upper_ascii(byte);
  ++outside_rows_[name];
  documents_outside_.insert(record);
}

CategoryCoverage CategoryCoverageCount::coverage() const {
  CategoryCoverage coverage;
  coverage.rows = rows_;
  for (const auto& [name, rows] : outside_rows_) {
    coverage.outside.push_back({name, rows});
    coverage.rows_outside += rows;
  }
  std::sort(coverage.outside.begin(), coverage.outside.end(), [](const OutsideCategory& a, const OutsideCategory& b) {
    return a.rows != b.rows ? a.rows > b.rows : a.name < b.name;
  });
  coverage.documents_with_outside = static_cast<std::int64_t>(documents_outside_.size());
  coverage.documents_left_out = static_cast<std::int64_t>(
      std::count_if(documents_outside_.begin(), documents_outside_.end(),
                    [&](const std::string& record) { return !documents_listed_.contains(record); }));
  return coverage;
}

std::string categories_left_out_line(const CategoryCoverage& coverage) {
  if (coverage.outside.empty()) return {};
  const std::size_t names = coverage.outside.size();
  std::string line = number_text(coverage.rows_outside) +
                     (coverage.rows_outside == 1 ? " category row names " : " category rows name ") +
                     number_text(static_cast<std::int64_t>(names)) + (names == 1 ? " category" : " categories") +
                     " outside the profile's 224: ";
  for (std::size_t i = 0; i < names && i < kNamesInTheLine; ++i) {
    if (i > 0) line += ", ";
    line += coverage.outside[i].name;
    if (names > 1) line += " (" + number_text(coverage.outside[i].rows) + ")";
  }
  if (names > kNamesInTheLine) {
    line += " and " + number_text(static_cast<std::int64_t>(names - kNamesInTheLine)) + " more";
  }
  return line;
}

}  // namespace wosnet
