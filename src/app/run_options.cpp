#include "app/run_options.h"

#include <string_view>
#include <utility>

namespace wosnet {

namespace {

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Digits with at most one decimal, 0 to 100: the values the percentage
// field of the form can hold and that can keep a city at all.
std::optional<std::int64_t> percentage_tenths(std::string_view text) {
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view decimals = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  if (decimals.size() > 1 || (!decimals.empty() && !all_digits(decimals))) return std::nullopt;
  if (!whole.empty() && !all_digits(whole)) return std::nullopt;
  if (whole.empty() && decimals.empty()) return std::nullopt;
  std::int64_t tenths = 0;
  for (char c : whole) {
    tenths = tenths * 10 + (c - '0');
    if (tenths > 100) return std::nullopt;
  }
  tenths *= 10;
  if (!decimals.empty()) tenths += decimals[0] - '0';
  if (tenths > 1000) return std::nullopt;
  return tenths;
}

// A whole number of at most ten digits, as the minimum's field holds.
std::optional<std::int64_t> occurrence_count(std::string_view text) {
  if (!all_digits(text) || text.size() > 10) return std::nullopt;
  std::int64_t count = 0;
  for (char c : text) count = count * 10 + (c - '0');
  return count;
}

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

}  // namespace

std::string threshold_refusal(std::string_view value) {
  if (percentage_tenths(value)) return {};
  return "--threshold takes a percentage from 0 to 100 with at most one decimal, such as 2.5, not " + quoted(value);
}

std::string minimum_refusal(std::string_view value) {
  if (occurrence_count(value)) return {};
  return "--min-occurrence takes a whole number from 0 to 9999999999, such as 3, not " + quoted(value);
}

ParsedOptions parse_run_options(std::span<char* const> arguments) {
  ParsedOptions parsed;
  RunOptions& options = parsed.options;
  const auto fail = [&](std::string message) {
    parsed.error = "wosnet: " + std::move(message);
    return parsed;
  };
  std::size_t next = 0;
  if (!arguments.empty() && std::string_view(arguments[0]) == "join") {
    options.command = Command::join;
    next = 1;
  }
  bool options_ended = false;
  for (; next < arguments.size(); ++next) {
    const std::string_view argument = arguments[next];
    if (options_ended || argument.empty() || argument[0] != '-' || argument == "-") {
      options.files.emplace_back(argument);
      continue;
    }
    if (argument == "--") {
      options_ended = true;
      continue;
    }
    const std::size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    const bool value_attached = equals != std::string_view::npos;
    if (options.command == Command::join) {
      return fail("join takes file names only, not " + quoted(argument) + " (see wosnet --help)");
    }
    const bool takes_value = name == "--threshold" || name == "--min-occurrence";
    const bool known_flag = name == "--cosines" || name == "--no-cosines" || name == "--batch" ||
                            name == "--no-report" || name == "--places" || name == "--help" ||
                            name == "--version";
    if (!takes_value && !known_flag) return fail("unknown option " + quoted(argument) + " (see wosnet --help)");
    if (known_flag && value_attached) return fail(std::string(name) + " takes no value");
    if (name == "--help" || name == "--version") {
      if (arguments.size() != 1) return fail(std::string(name) + " goes alone, without other arguments");
      options.command = name == "--help" ? Command::help : Command::version;
      continue;
    }
    if (name == "--cosines" || name == "--no-cosines") {
      options.cosines = name == "--cosines";
      continue;
    }
    if (name == "--batch") {
      options.batch = true;
      continue;
    }
    if (name == "--no-report") {
      options.report = false;
      continue;
    }
    if (name == "--places") {
      options.places = true;
      continue;
    }
    std::string_view value;
    if (value_attached) {
      value = argument.substr(equals + 1);
    } else if (next + 1 < arguments.size()) {
      value = arguments[++next];
    } else {
      return fail(std::string(name) + " needs a value, such as " + std::string(name) +
                  (name == "--threshold" ? " 2.5" : " 3"));
    }
    if (name == "--threshold") {
      if (std::string refusal = threshold_refusal(value); !refusal.empty()) return fail(std::move(refusal));
      options.threshold_tenths = percentage_tenths(value);
    } else if (value == "auto") {
      options.min_occurrence.reset();
      options.fitting_minimum = true;
    } else {
      if (std::string refusal = minimum_refusal(value); !refusal.empty()) return fail(std::move(refusal));
      options.min_occurrence = occurrence_count(value);
      options.fitting_minimum = false;
    }
  }
  if (options.command == Command::join && options.files.empty()) {
    return fail("join needs the names of the downloads to join (see wosnet --help)");
  }
  return parsed;
}

}  // namespace wosnet
