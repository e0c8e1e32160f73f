// The on-disk layouts of table files (.dbf) and memo files (.dbt): constants,
// encoding and decoding. Nothing here touches a file.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wosnet::dbf {

inline constexpr std::uint8_t version_plain = 0x03;  // no memo field
inline constexpr std::uint8_t version_memo = 0x83;   // at least one memo field
inline constexpr std::int64_t file_header_size = 32;
inline constexpr std::int64_t descriptor_size = 32;
inline constexpr std::size_t max_name_length = 10;
inline constexpr char header_terminator = 0x0D;  // followed by one 0x00
inline constexpr char end_byte = 0x1A;
inline constexpr char live_mark = ' ';
inline constexpr char deleted_mark = '*';
inline constexpr std::int64_t max_header_length = 65535;
inline constexpr std::int64_t max_row_length = 65535;
inline constexpr std::int64_t max_row_count = 0xFFFFFFFFLL;
inline constexpr int memo_field_width = 10;

// One field as the table file describes it; offset counts from the row's
// deletion flag (the first field is at 1).
struct FieldLayout {
  std::string name;  // capital letters, at most 10 characters
  char type = 'C';   // 'C', 'N' or 'M'
  int width = 0;
  int decimals = 0;
  int offset = 0;
};

struct Date {
  int year = 1900;
  int month = 1;
  int day = 1;
};
Date today();  // the local calendar date

// Bytes 12 to 31 of the file header, kept as read when an opened table's header is rewritten.
using ReservedBytes = std::array<char, 20>;

// Header length for a number of fields: 32 × (fields + 1) + 2.
inline std::int64_t header_length_for(std::size_t field_count) {
  return file_header_size * static_cast<std::int64_t>(field_count + 1) + 2;
}

// Fills in the offsets; returns the row length (1 + the sum of the widths).
std::int64_t assign_offsets(std::vector<FieldLayout>& fields);

// The 32-byte file header.
std::string encode_file_header(std::uint8_t version, Date date, std::uint32_t row_count,
                               std::uint16_t header_length, std::uint16_t row_length,
                               const ReservedBytes& reserved);
// The whole header of a new table: file header, descriptors, 0x0D 0x00.
std::string encode_new_header(const std::vector<FieldLayout>& fields, Date date, std::int64_t row_length);

struct Header {
  std::uint8_t version = version_plain;
  std::uint32_t stored_row_count = 0;
  std::int64_t header_length = 0;
  std::int64_t row_length = 0;
  ReservedBytes reserved{};
  std::vector<FieldLayout> fields;
};

// The header length stored in the first 32 bytes (which must be present).
std::int64_t stored_header_length(std::string_view first_bytes);
// Decodes the header bytes (header_length of them, or fewer when the file is
// short). Gives the reason when they are not a table header this layer can use.
std::optional<std::string> decode_header(std::string_view bytes, Header& header);

}  // namespace wosnet::dbf

namespace wosnet {

// A field name as the logic gives it, in the stored form: leading blanks,
// tabs, CR and LF skipped, capital letters, trailing blanks removed, at most
// 10 characters.
std::string stored_field_name(std::string_view name);

}  // namespace wosnet

namespace wosnet::dbt {

inline constexpr std::int64_t block_size = 512;
inline constexpr std::string_view signature = "Quorvex";  // at offset 8, read by nothing
inline constexpr char text_end = 0x1A;                    // two follow each stored text

// A memo file header (block 0) naming the next free block.
std::string encode_header(std::uint32_t next_free_block);
std::uint32_t decode_next_free_block(std::string_view first_four_bytes);
// Blocks a stored text of n bytes takes: n div 512 + 1.
inline std::int64_t blocks_for(std::int64_t text_size) { return text_size / block_size + 1; }

}  // namespace wosnet::dbt
