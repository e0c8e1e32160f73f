// Label counts, the two thresholds and the size limit of the vocabulary.
#pragma once

#include <cstdint>
#include <vector>

#include "table/value.h"

namespace wosnet {

class TableHandle;

// The largest vocabulary the occurrence matrix takes.
constexpr std::int64_t kMaxCityLabels = 1023;

// The percentage threshold as a row count: (rows / 100) * vthresh in double
// precision, the division first.
double threshold_count(std::int64_t address_rows, const Number& vthresh);

// A label group stays when its count reaches both the threshold count and
// the minimum occurrence.
bool label_group_kept(std::int64_t count, double vperc, const Number& voccur);

// The smallest minimum occurrence that leaves at most `limit` of the labels
// whose counts are given (those that passed the thresholds), and how many
// labels it leaves; minimum 0 when they fit already.
struct FittingMinimum {
  std::int64_t minimum = 0;
  std::int64_t labels_kept = 0;
};
FittingMinimum fitting_minimum(std::vector<std::int64_t> counts, std::int64_t limit = kMaxCityLabels);

// The variable name of the n-th vocabulary row: "v" followed by n.
Text variable_name(std::int64_t n);

// Walks words.dbf in its current order and gives the n-th row the variable
// name v<n>.
void name_vocabulary_variables(TableHandle& words);

}  // namespace wosnet
