#include "table/dbf_format.h"

#include <algorithm>
#include <ctime>

namespace wosnet::dbf {

namespace {

void put_u16(std::string& bytes, std::size_t at, std::uint32_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

void put_u32(std::string& bytes, std::size_t at, std::uint32_t value) {
  put_u16(bytes, at, value & 0xFFFF);
  put_u16(bytes, at + 2, value >> 16);
}

std::uint32_t get_u8(std::string_view bytes, std::size_t at) { return static_cast<unsigned char>(bytes[at]); }

std::uint32_t get_u16(std::string_view bytes, std::size_t at) {
  return get_u8(bytes, at) | (get_u8(bytes, at + 1) << 8);
}

std::uint32_t get_u32(std::string_view bytes, std::size_t at) {
  return get_u16(bytes, at) | (get_u16(bytes, at + 2) << 16);
}

}  // namespace

Date today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::int64_t assign_offsets(std::vector<FieldLayout>& fields) {
  std::int64_t offset = 1;
  for (FieldLayout& field : fields) {
    field.offset = static_cast<int>(std::min<std::int64_t>(offset, max_row_length + 1));
    offset += field.width;
  }
  return offset;
}

std::string encode_file_header(std::uint8_t version, Date date, std::uint32_t row_count,
                               std::uint16_t header_length, std::uint16_t row_length,
                               const ReservedBytes& reserved) {
  std::string bytes(file_header_size, '\0');
  bytes[0] = static_cast<char>(version);
  bytes[1] = static_cast<char>(std::clamp(date.year - 1900, 0, 255));
  bytes[2] = static_cast<char>(date.month);
  bytes[3] = static_cast<char>(date.day);
  put_u32(bytes, 4, row_count);
  put_u16(bytes, 8, header_length);
  put_u16(bytes, 10, row_length);
  std::copy(reserved.begin(), reserved.end(), bytes.begin() + 12);
  return bytes;
}

std::string encode_new_header(const std::vector<FieldLayout>& fields, Date date, std::int64_t row_length) {
  bool has_memo = std::any_of(fields.begin(), fields.end(), [](const FieldLayout& f) { return f.type == 'M'; });
  std::string bytes = encode_file_header(has_memo ? version_memo : version_plain, date, 0,
                                         static_cast<std::uint16_t>(header_length_for(fields.size())),
                                         static_cast<std::uint16_t>(row_length), ReservedBytes{});
  for (const FieldLayout& field : fields) {
    std::string descriptor(descriptor_size, '\0');
    std::copy_n(field.name.begin(), std::min(field.name.size(), max_name_length), descriptor.begin());
    descriptor[11] = field.type;
    if (field.type == 'C') {
      descriptor[16] = static_cast<char>(field.width & 0xFF);
      descriptor[17] = static_cast<char>((field.width >> 8) & 0xFF);
    } else {
      descriptor[16] = static_cast<char>(field.width);
      descriptor[17] = static_cast<char>(field.type == 'N' ? field.decimals : 0);
    }
    bytes += descriptor;
  }
  bytes += header_terminator;
  bytes += '\0';
  return bytes;
}

std::int64_t stored_header_length(std::string_view first_bytes) { return get_u16(first_bytes, 8); }

std::optional<std::string> decode_header(std::string_view bytes, Header& header) {
  if (bytes.size() < static_cast<std::size_t>(file_header_size)) return "truncated header";
  header.version = static_cast<std::uint8_t>(bytes[0]);
  if (header.version != version_plain && header.version != version_memo) return "unknown version byte";
  header.stored_row_count = get_u32(bytes, 4);
  header.header_length = get_u16(bytes, 8);
  header.row_length = get_u16(bytes, 10);
  std::copy_n(bytes.begin() + 12, header.reserved.size(), header.reserved.begin());
  if (header.header_length < file_header_size + 1) return "header length too small";
  if (bytes.size() < static_cast<std::size_t>(header.header_length)) return "truncated header";
  if (header.row_length < 1) return "row length 0";

  header.fields.clear();
  std::int64_t at = file_header_size;
  while (true) {
    if (at >= header.header_length) return "no header terminator";
    if (bytes[static_cast<std::size_t>(at)] == header_terminator) break;
    if (at + descriptor_size > header.header_length) return "descriptor beyond the header";
    std::string_view descriptor = bytes.substr(static_cast<std::size_t>(at), descriptor_size);
    FieldLayout field;
    std::string_view name = descriptor.substr(0, 11);
    field.name = std::string(name.substr(0, std::min(name.find('\0'), max_name_length)));
    field.type = descriptor[11];
    if (field.type == 'C') {
      field.width = static_cast<int>(get_u16(descriptor, 16));
    } else if (field.type == 'N') {
      field.width = static_cast<int>(get_u8(descriptor, 16));
      field.decimals = static_cast<int>(get_u8(descriptor, 17));
    } else if (field.type == 'M') {
      field.width = static_cast<int>(get_u8(descriptor, 16));
      if (field.width != memo_field_width) return "memo field width";
    } else {
      return "unknown field type";
    }
    header.fields.push_back(std::move(field));
    at += descriptor_size;
  }
  if (assign_offsets(header.fields) != header.row_length) return "row length does not match the fields";
  return std::nullopt;
}

}  // namespace wosnet::dbf

namespace wosnet::dbt {

std::string encode_header(std::uint32_t next_free_block) {
  std::string bytes(block_size, '\0');
  for (int i = 0; i < 4; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>((next_free_block >> (8 * i)) & 0xFF);
  bytes[4] = static_cast<char>(block_size & 0xFF);
  bytes[5] = static_cast<char>((block_size >> 8) & 0xFF);
  std::copy(signature.begin(), signature.end(), bytes.begin() + 8);
  return bytes;
}

std::uint32_t decode_next_free_block(std::string_view first_four_bytes) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(first_four_bytes[static_cast<std::size_t>(i)]);
  return value;
}

}  // namespace wosnet::dbt

namespace wosnet {

std::string stored_field_name(std::string_view name) {
  std::size_t start = 0;
  while (start < name.size() && (name[start] == ' ' || name[start] == '\t' || name[start] == '\r' || name[start] == '\n')) {
    ++start;
  }
  std::size_t end = name.size();
  while (end > start && name[end - 1] == ' ') --end;
  std::string stored(name.substr(start, end - start));
  for (char& c : stored) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  if (stored.size() > dbf::max_name_length) stored.resize(dbf::max_name_length);
  return stored;
}

}  // namespace wosnet
