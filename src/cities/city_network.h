// The city network: city labels from cs.dbf, their counts and thresholds,
// the vocabulary, the occurrence matrix and the SPSS label file.
#pragma once

#include "table/value.h"

namespace wosnet {

// Copies cs.dbf to cs1.dbf (left open in area 1) and cuts the city labels.
void cut_city_labels();
// Capitalises the labels of cs1.dbf.
void capitalise_city_labels();
// Counts, thresholds and the vocabulary. Returns false when the vocabulary
// holds more than 1023 labels (the run then ends after cities.txt).
bool build_city_vocabulary(const Number& vthresh, const Number& voccur);
// matrix.dbf and varlbl.sps; ends with all tables closed. Returns false when
// no label is left after the thresholds (nothing more is written).
bool build_occurrence_matrix();

}  // namespace wosnet
