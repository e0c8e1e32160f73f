// Which listed category a document's category text counts for.
#pragma once

#include <string_view>

namespace wosnet {

// Width of the SC field of wc10.dbf, and so of its index keys.
constexpr int kCategoryKeyLength = 60;

// The row (1 to 224) of the first listed name, in list order, that begins
// with the text after trailing blanks are removed and the ASCII letters are
// capitalised; a name padded with blanks to the key length comes before the
// longer names that begin with it, so an exact name counts for itself.
// Returns 0 when no name begins with the text, and for a blank text.
int category_row_for(std::string_view category_text);

}  // namespace wosnet
