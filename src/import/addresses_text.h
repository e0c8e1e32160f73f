// The text rules of the address pass: bracket lists, the reprint address,
// countries, and the reprint rows that repeat a C1 address.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wosnet {

struct BracketedAddress {
  std::string bracket_text;  // the text before its first "]", "[" included
  std::string address;       // the text after that "]", trimmed at both ends
};

// Splits the text of a C1 address that holds "[" into its bracket list and
// the address proper.
BracketedAddress split_bracket_list(std::string_view text);

struct SettledAddress {
  std::string cs;       // the stored address without its final period
  std::string country;  // without trailing blanks
};

// The address as cs.dbf keeps it (first 254 characters, final period
// dropped) with its country: the part after the last comma without leading
// blanks (first 80 characters, final period dropped), or "USA" when that part
// contains USA or reads as a two-letter state code, a blank and a postal code.
SettledAddress settle_address(std::string_view address);

// The reprint address of an RP text joined from its lines: cut markers
// removed, the author part up to the first ")" and the two characters after
// it dropped, a repeated last part ("Kuwait, Kuwait") folded unless it names
// Luxembourg, and the text cut before its first period. The caller keeps it
// only when it sorts after a blank.
std::string reduce_reprint_address(std::string_view joined_text);

// The part of an address between its last two commas, its leading blank
// kept; the text before the only comma; empty without a comma.
std::string_view city_segment(std::string_view cs);

// One cs.dbf row of a document, as read from the table.
struct DocumentAddress {
  std::int64_t csnr = 0;
  std::string cs;       // the field as stored, blank-padded
  std::string country;  // the field as stored, blank-padded
};

// For the rows of one record number in index order: true for every reprint
// row (CSNR 999) that holds the city segment of an earlier C1 row of the
// group and has exactly that row's country.
std::vector<bool> repeated_reprint_rows(const std::vector<DocumentAddress>& rows);

}  // namespace wosnet
