// The city network: city labels from cs.dbf, their counts and thresholds,
// the vocabulary, the occurrence matrix and the SPSS label file.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "cities/city_vocabulary.h"
#include "places/gazetteer.h"
#include "table/value.h"

namespace wosnet {

class FileSystem;

// The places of the addresses of cs.dbf, found on a thread of its own while
// the run goes on (from the end of the import to the city labels).
class AddressPlacing {
 public:
  // Reads the addresses of cs.dbf (closed again) and starts placing them as
  // soon as the gazetteer is read.
  AddressPlacing(FileSystem& files, GazetteerLoad& gazetteer);
  ~AddressPlacing();  // waits for the thread
  AddressPlacing(const AddressPlacing&) = delete;
  AddressPlacing& operator=(const AddressPlacing&) = delete;
  // Waits for the places; rethrows what placing them threw.
  void wait();
  // After wait(): the place of the n-th row of cs.dbf (from 0), and how many rows it has.
  const AddressPlace& place_of_row(std::size_t row) const;
  std::size_t row_count() const;

 private:
  std::vector<std::uint32_t> distinct_of_row_;  // per row of cs.dbf, its address among the distinct ones
  std::vector<AddressPlace> places_;            // per distinct address
  std::exception_ptr failure_;
  std::thread thread_;
};

// Copies cs.dbf to cs1.dbf, folds the UK countries and replaces every
// COUNTRY by the row's lower-case city label.
void cut_city_labels(FileSystem& files);
// Capitalises the labels of cs1.dbf.
void capitalise_city_labels(FileSystem& files);
// With --places, after the capitalisation: every address of cs1.dbf that the
// gazetteer places gets the label of its place ("Munich, Germany"), the
// others keep theirs; places.dbf gets one row per address, in the order of
// cs1.dbf, with its place and coordinates.
void place_city_labels(FileSystem& files, AddressPlacing& placing);
// How the minimum occurrence is taken: as given, or raised to the smallest
// one that leaves few enough labels for the matrix (--min-occurrence auto).
enum class MinimumChoice { as_given, fitting };

struct CityVocabulary {
  std::int64_t labels = 0;        // the rows of words.dbf
  std::int64_t minimum_used = 0;  // the minimum occurrence applied
  bool minimum_choice_asked = false;    // MinimumChoice::fitting
  bool minimum_raised = false;          // and it raised the minimum
  std::int64_t labels_before_raise = 0;  // the labels the given minimum kept
  // When the labels do not fit: the smallest minimum that fits and what it keeps.
  FittingMinimum fitting;

  bool fits() const { return labels <= kMaxCityLabels; }
  explicit operator bool() const { return fits(); }
};

// Counts, thresholds and the vocabulary: cs2.dbf, words.txt, words.dbf,
// temp.txt, cities.txt and the count line on the screen. When the
// vocabulary holds more than 1023 labels (fits() false), the size-limit
// message with the smallest minimum occurrence that fits has been shown and
// a key waited for, and the run ends after cities.txt.
CityVocabulary build_city_vocabulary(FileSystem& files, const Number& vthresh, const Number& voccur,
                                     MinimumChoice choice = MinimumChoice::as_given);
// The two lines of the size-limit message that say how many labels passed
// the thresholds and which minimum occurrence fits, with what it keeps.
std::vector<std::string> size_limit_advice(const CityVocabulary& vocabulary);
// varlbl.sps and matrix.dbf. Returns false when no label is left after the
// thresholds: the user has been told and has pressed a key, no matrix and no
// label file exist, and the run goes straight to its clean-up.
bool build_occurrence_matrix(FileSystem& files);

}  // namespace wosnet
