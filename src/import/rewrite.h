// The byte-level rewrite of data.txt into data2.txt: 100-byte blocks, every
// line end CR LF, and a line that fills a whole block cut with "|||".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace wosnet {

constexpr std::size_t kRewriteBlockSize = 100;
constexpr std::string_view kCutMarker = "|||";

// Appends the rewrite of one block to `out`. `block` holds the bytes one read
// returned (at most 100; fewer only for the last read of the input, which then
// ends the rewrite and loses its trailing blanks).
void append_rewritten_block(std::string_view block, std::string& out);

// The rewrite of a whole input held in memory, block by block exactly as
// rewrite_input streams it.
std::string rewrite_text(std::string_view input);

}  // namespace wosnet
