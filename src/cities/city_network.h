// The city network: city labels from cs.dbf, their counts and thresholds,
// the vocabulary, the occurrence matrix and the SPSS label file.
#pragma once

#include "table/value.h"

namespace wosnet {

class Gazetteer;

// Copies cs.dbf to cs1.dbf, folds the UK countries and replaces every
// COUNTRY by the row's lower-case city label; cs1.dbf stays open in area 1.
void cut_city_labels();
// Capitalises the labels of cs1.dbf (open in area 1, left open there).
void capitalise_city_labels();
// With --places, after the capitalisation: every address of cs1.dbf (open
// in area 1, left open there) that the gazetteer places gets the label of its
// place ("Munich, Germany"), the others keep theirs; places.dbf gets one row
// per address, in the order of cs1.dbf, with its place and coordinates.
void place_city_labels(const Gazetteer& gazetteer);
// Counts, thresholds and the vocabulary: cs2.dbf, words.txt, words.dbf,
// temp.txt, cities.txt and the count line on the screen. Returns false when
// the vocabulary holds more than 1023 labels: the size-limit message has
// then been shown and a key waited for, and the run ends after cities.txt.
// Ends with all tables closed.
bool build_city_vocabulary(const Number& vthresh, const Number& voccur);
// varlbl.sps and matrix.dbf; ends with all tables closed. Returns false when
// no label is left after the thresholds: the user has been told and has
// pressed a key, no matrix and no label file exist, and the run goes
// straight to its clean-up.
bool build_occurrence_matrix();

}  // namespace wosnet
