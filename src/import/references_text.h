// The text rules of the cited-reference pass and of the own reference key.
#pragma once

#include <string>
#include <string_view>

namespace wosnet {

// One cr.dbf row as the pass stores it. The parts point into the text they
// were cut from (a reference has tens of them per document: no copies).
struct CitedReference {
  std::string_view reference;  // CR: the text before ", DOI", first 90 characters
  std::string_view author;     // RAU: the stored reference before its first comma
  std::string_view year;       // the four characters that should hold the year
  bool has_year = false;       // RPY is written only when `year` reads above 0
  std::string_view source;     // JOURNALCR: first 40 characters, cut at three blanks
  std::string_view doi;        // DOI: from "DOI" on, first 90 characters
};

// Splits a reference text, with its cut piece and DOI line already joined,
// into the parts of its cr.dbf row; they are valid as long as the text is.
CitedReference parse_reference(std::string_view text);

// The cited source of a reference text without its DOI part: the third part,
// or the second for a reference that begins with its year ("19", "20");
// "PATENT" for a number, and a trailing year dropped. Points into the text.
std::string_view cited_source(std::string_view text);

// A JOURNALCR value cut at its first run of three blanks, keeping the first
// blank of the run; the value is taken as the field holds it (40 characters).
// Points into the source.
std::string_view cut_at_three_blanks(std::string_view source);

// The document written as a cited reference: first author without commas,
// year, upper-case source abbreviation, "V" volume, "P" first page; first 80
// characters. The arguments are the fields as stored.
std::string own_reference_key(std::string_view first_author, std::string_view year, std::string_view source,
                              std::string_view volume, std::string_view first_page);

}  // namespace wosnet
