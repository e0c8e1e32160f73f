// The text rules of the address pass: bracket lists, the reprint address,
// countries, and the reprint rows that repeat a C1 address.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wosnet {

// The address number of the reprint address; no C1 address takes it.
constexpr std::int64_t kReprintAddressNumber = 999;

// The number of the C1 address after the one numbered `number` (0 before
// the first): 1, 2, ..., 998, then 1000, 1001, ...
constexpr std::int64_t next_address_number(std::int64_t number) {
  return number + 1 == kReprintAddressNumber ? number + 2 : number + 1;
}

// Whether a continuation line of a C1 field without bracket lists is a
// wrapped piece of the address before it rather than an address of its own.
// The address before has not ended: it does not end in its full stop (as
// every address of such a field ends where each address has a line of its
// own) and either ends in a comma or an ampersand, or the line does not
// begin like an address: with a capital, a digit or a letter beyond ASCII,
// and a comma with more text after it.
bool continues_address(std::string_view address, std::string_view line);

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
// row (kReprintAddressNumber) that holds the city segment of an earlier C1
// row of the group and has exactly that row's country.
std::vector<bool> repeated_reprint_rows(const std::vector<DocumentAddress>& rows);

}  // namespace wosnet
