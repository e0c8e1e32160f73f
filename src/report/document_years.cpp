#include "report/document_years.h"

#include <string_view>

namespace wosnet {

namespace {

// A four-digit year at the start of PY, after blanks, or 0.
int year_of(std::string_view text) {
  text = trim_left_view(text);
  if (text.size() < 4) return 0;
  int year = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    year = year * 10 + (text[i] - '0');
  }
  if (text.size() > 4 && text[4] >= '0' && text[4] <= '9') return 0;
  return year;
}

}  // namespace

void DocumentYearCount::count_current_row(const TableHandle& core) {
  if (!year_field_) year_field_ = core.find_field("PY");
  if (core.is_deleted()) return;
  ++years_.documents;
  const int year = year_field_->position ? year_of(core.read_stored(*year_field_)) : 0;
  if (year > 0) {
    ++years_.per_year[year];
  } else {
    ++years_.without_year;
  }
}

}  // namespace wosnet
