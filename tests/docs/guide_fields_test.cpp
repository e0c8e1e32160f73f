// The guide's tables of the files' fields against the fields the program
// declares: every field row names fields of the tables its section (or its
// column) names, with their type, width and decimals, and every declared
// field has its row, in the table's order.
#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "categories/category_schemas.h"
#include "cities/city_schemas.h"
#include "import/import_schemas.h"
#include "support/scratch.h"
#include "table/field_spec.h"

namespace wosnet {
namespace {

const std::map<std::string, FieldSpecs>& declared_tables() {
  static const std::map<std::string, FieldSpecs> tables = {
      {"data.dbf", kLoadedLineFields},       {"core.dbf", kCoreFields},         {"au.dbf", kAuthorListFields},
      {"af.dbf", kAuthorListFields},         {"em.dbf", kAuthorListFields},     {"cs.dbf", kAddressFields},
      {"csau.dbf", kLinkFields},             {"cr.dbf", kReferenceFields},      {"de.dbf", kAuthorListFields},
      {"id.dbf", kAuthorListFields},         {"wc.dbf", kCategoryListFields},   {"wc10.dbf", kCategoryProfileFields},
      {"words.dbf", kVocabularyFields},      {"places.dbf", kPlaceFields},
  };
  return tables;
}

// A field as a row of the guide describes it.
struct GuideField {
  std::string name;  // in capitals, as the guide and the file write it
  char type = ' ';
  int width = 0;
  int decimals = 0;
  int line = 0;  // in the guide, for the messages
};

std::vector<std::string> cells_of(const std::string& row) {
  std::vector<std::string> cells;
  std::string cell;
  for (std::size_t i = 1; i < row.size(); ++i) {
    if (row[i] == '|' && row[i - 1] != '\\') {
      const std::size_t begin = cell.find_first_not_of(' ');
      cells.push_back(begin == std::string::npos ? "" : cell.substr(begin, cell.find_last_not_of(' ') - begin + 1));
      cell.clear();
    } else {
      cell += row[i];
    }
  }
  return cells;
}

std::vector<std::string> table_files_in(const std::string& text) {
  std::vector<std::string> files;
  static const std::regex file(R"(([a-z0-9]+\.dbf))");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), file); it != std::sregex_iterator(); ++it) {
    files.push_back((*it)[1]);
  }
  return files;
}

std::vector<std::string> quoted_names_in(const std::string& cell) {
  std::vector<std::string> names;
  static const std::regex quoted("`([A-Z0-9_]+)`");
  for (auto it = std::sregex_iterator(cell.begin(), cell.end(), quoted); it != std::sregex_iterator(); ++it) {
    names.push_back((*it)[1]);
  }
  return names;
}

// "text 8", "number 6", "number 9.4", "memo", and "text 80 (`WC`: 60)" for
// a field whose width differs in one of the tables.
std::optional<GuideField> typed(const std::string& type, const std::string& name, int line) {
  static const std::regex form(R"(^(text|number) (\d+)(?:\.(\d+))?(?: \(`([A-Z0-9_]+)`: (\d+)\))?$)");
  GuideField field{name, ' ', 0, 0, line};
  if (type == "memo") {
    field.type = 'M';
    field.width = 10;  // a memo field holds the number of its text's first block
    return field;
  }
  std::smatch match;
  if (!std::regex_match(type, match, form)) return std::nullopt;
  field.type = match[1] == "text" ? 'C' : 'N';
  field.width = std::stoi(match[2]);
  if (match[3].matched) field.decimals = std::stoi(match[3]);
  if (match[4].matched && match[4] == name) field.width = std::stoi(match[5]);
  return field;
}

std::string capitals(std::string_view name) {
  std::string text(name);
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The fields the guide gives each table, in its order.
std::map<std::string, std::vector<GuideField>> guide_fields(std::vector<std::string>& faults) {
  std::istringstream guide(testing::read_bytes(testing::source_folder() / "docs" / "user-guide.md"));
  std::map<std::string, std::vector<GuideField>> tables;
  std::string line;
  std::string heading;
  int number = 0;
  // Per field column of the table being read: the column and the files it names.
  std::vector<std::pair<std::size_t, std::vector<std::string>>> columns;
  std::size_t type_column = 0;
  static const std::regex working_field(R"(`([A-Z0-9_]+)` \((text \d+)\))");
  while (std::getline(guide, line)) {
    ++number;
    if (line.rfind("### ", 0) == 0) heading = line;
    if (line.rfind("|", 0) != 0) {
      columns.clear();
      continue;
    }
    const std::vector<std::string> cells = cells_of(line);
    if (cells.empty() || cells[0].rfind("---", 0) == 0) continue;
    // The working files' table gives data.dbf's fields in its text.
    if (cells[0] == "`data.dbf`" && cells.size() > 1) {
      for (auto it = std::sregex_iterator(cells[1].begin(), cells[1].end(), working_field);
           it != std::sregex_iterator(); ++it) {
        const std::optional<GuideField> field = typed((*it)[2], (*it)[1], number);
        if (field) tables["data.dbf"].push_back(*field);
      }
      continue;
    }
    if (cells[0].rfind("Field", 0) == 0) {
      columns.clear();
      for (std::size_t i = 0; i < cells.size(); ++i) {
        if (cells[i] == "Type") type_column = i;
        if (cells[i].rfind("Field", 0) != 0) continue;
        std::vector<std::string> files = table_files_in(cells[i]);
        if (files.empty()) files = table_files_in(heading.substr(0, heading.find(':')));
        columns.emplace_back(i, files);
      }
      if (type_column == 0) faults.push_back("line " + std::to_string(number) + ": a field table without Type");
      continue;
    }
    for (const auto& [column, files] : columns) {
      if (column >= cells.size() || type_column >= cells.size()) {
        faults.push_back("line " + std::to_string(number) + ": too few cells");
        continue;
      }
      for (const std::string& name : quoted_names_in(cells[column])) {
        const std::optional<GuideField> field = typed(cells[type_column], name, number);
        if (!field) {
          faults.push_back("line " + std::to_string(number) + ": type \"" + cells[type_column] + "\" not understood");
          continue;
        }
        for (const std::string& file : files) tables[file].push_back(*field);
      }
    }
  }
  return tables;
}

TEST(GuideFields, EveryFieldRowMatchesTheDeclaredFields) {
  std::vector<std::string> faults;
  const std::map<std::string, std::vector<GuideField>> guide = guide_fields(faults);
  for (const std::string& fault : faults) ADD_FAILURE() << fault;
  for (const auto& [file, fields] : guide) {
    EXPECT_TRUE(declared_tables().contains(file)) << "the guide lists fields of " << file << ", which has no declaration";
  }
  for (const auto& [file, declared] : declared_tables()) {
    const auto found = guide.find(file);
    if (found == guide.end()) {
      ADD_FAILURE() << "the guide has no table of the fields of " << file;
      continue;
    }
    const std::vector<GuideField>& described = found->second;
    std::string described_names;
    std::string declared_names;
    for (const GuideField& field : described) described_names += field.name + " ";
    for (const FieldSpec& field : declared) declared_names += capitals(field.name) + " ";
    EXPECT_EQ(described_names, declared_names) << file << ": the guide's fields and their order";
    for (const GuideField& field : described) {
      for (const FieldSpec& declared_field : declared) {
        if (capitals(declared_field.name) != field.name) continue;
        EXPECT_EQ(field.type, declared_field.type) << file << " " << field.name << " (guide line " << field.line << ")";
        EXPECT_EQ(field.width, declared_field.width) << file << " " << field.name << " (guide line " << field.line << ")";
        EXPECT_EQ(field.decimals, declared_field.decimals) << file << " " << field.name << " (guide line " << field.line << ")";
      }
    }
  }
}

}  // namespace
}  // namespace wosnet
