// Place names folded for comparison: the gazetteer's names and the parts of
// an address meet in this form.
#pragma once

#include <string>
#include <string_view>

namespace wosnet {

// Lower case ASCII; Latin letters with accents as their base letters (UTF-8
// input; "ß" as "ss"); an apostrophe dropped; every other character that is
// not a letter or digit a word break; words separated by one blank; the words
// "st" and "ste" read as "saint" and "sainte". "St. Louis" and "SAINT-LOUIS"
// fold alike, "Xi'an" and "XIAN" too.
std::string fold_place_name(std::string_view text);
// The same appended to `folded`, which is cleared first.
void fold_place_name_into(std::string_view text, std::string& folded);

}  // namespace wosnet
