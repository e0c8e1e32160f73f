// The abstract lines of the import and the copy of temp.txt into abstract.txt.
#pragma once

#include <string>
#include <string_view>

namespace wosnet {

// The line of one document with an abstract: the stored record number (8
// characters, blank-padded), "| " and the abstract without trailing blanks.
std::string abstract_line(std::string_view record_number, std::string_view abstract);

// temp.txt, made anew and open for the lines of the documents' abstracts.
void start_abstract_lines();
// The line of a document whose abstract (as the memo gives it back) sorts
// after a blank, by line output into temp.txt.
void write_abstract_line(std::string_view record_number, std::string_view abstract);
// Closes temp.txt.
void finish_abstract_lines();

// Copies a file in blocks of 512 bytes read into a buffer of 512 blanks,
// dropping the first two bytes of the first block (the line break that line
// output writes before the first line) and the trailing blanks of the last,
// short block.
void copy_without_first_line_break(std::string_view from, std::string_view to);

}  // namespace wosnet
