#include "report/label_check.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <vector>

#include "table/utf8.h"

namespace wosnet {

namespace {

// Words of institutions, buildings and streets as the Web of Science writes
// them (often abbreviated); a city name rarely holds one.
constexpr std::array<std::string_view, 44> kInstitutionWords = {
    "univ", "university", "universidad", "universidade", "universite", "universita", "universitat",
    "dept", "department", "depto", "inst", "institute", "instituto", "institut", "hosp", "hospital",
    "ctr", "center", "centre", "centro", "coll", "college", "fac", "faculty", "facultad", "sch",
    "school", "lab", "labs", "laboratory", "acad", "academy", "res", "minist", "ministry", "campus",
    "ave", "avenida", "av", "rd", "road", "street", "bldg", "box"};

bool is_ascii_letter(unsigned char byte) { return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z'); }

std::vector<std::string> lower_case_words(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (char byte : text) {
    const auto value = static_cast<unsigned char>(byte);
    if (is_ascii_letter(value) || value >= 0x80) {
      word += static_cast<char>(value < 0x80 ? std::tolower(value) : value);
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

}  // namespace

std::string label_concern(std::string_view label) {
  // "city, country": the city is what stands before the last ", ".
  const std::size_t separator = label.rfind(", ");
  std::string_view city = separator == std::string_view::npos ? label : label.substr(0, separator);
  while (!city.empty() && city.front() == ' ') city.remove_prefix(1);
  while (!city.empty() && city.back() == ' ') city.remove_suffix(1);
  if (city.empty()) return "no city name";
  if (std::any_of(city.begin(), city.end(), [](char byte) { return byte >= '0' && byte <= '9'; })) {
    return "digits (a postcode or street number?)";
  }
  if (character_count(city) <= 3) return "one to three letters (a code?)";
  for (const std::string& word : lower_case_words(city)) {
    if (std::find(kInstitutionWords.begin(), kInstitutionWords.end(), word) != kInstitutionWords.end()) {
      return "the word \"" + word + "\" (an institution or street?)";
    }
  }
  return {};
}

void look_up_label_places(std::vector<LabelCount>& labels, const Gazetteer& gazetteer) {
  for (LabelCount& label : labels) label.place = gazetteer.label_names_place(label.label);
}

std::string places_command(const ReportAnswers& answers) {
  std::string command = "wosnet --batch --places";
  if (answers.threshold_percent != 0.0) {
    char buffer[32];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, answers.threshold_percent, std::chars_format::fixed, 1);
    command += " --threshold " + std::string(buffer, result.ptr);
  }
  if (answers.minimum_occurrence != 0) command += " --min-occurrence " + std::to_string(answers.minimum_occurrence);
  if (answers.cosines) command += " --cosines";
  return command;
}

}  // namespace wosnet
