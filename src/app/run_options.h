// The command line: the answers a run may take from options instead of the
// question form, the downloads to join into data.txt, and the commands that
// do not run (--help, --version, join).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wosnet {

enum class Command { run, join, help, version };

struct RunOptions {
  Command command = Command::run;
  // Answers to the three questions; any one given skips the form, and the
  // others keep their defaults.
  std::optional<std::int64_t> threshold_tenths;  // --threshold, in tenths of a percent
  std::optional<std::int64_t> min_occurrence;    // --min-occurrence
  bool fitting_minimum = false;                  // --min-occurrence auto: the smallest that fits the matrix
  std::optional<bool> cosines;                   // --cosines / --no-cosines
  bool batch = false;   // --batch: no key is waited for
  bool report = true;   // --no-report turns it off
  bool places = false;  // --places: city labels from the gazetteer
  std::vector<std::string> files;  // downloads to join into data.txt

  bool answers_given() const { return threshold_tenths || min_occurrence || fitting_minimum || cosines; }
};

struct ParsedOptions {
  RunOptions options;
  std::string error;  // one line naming the option; empty when the line was understood
};

// Reads the arguments after the program's name. Options and file names may
// come in any order; "--" ends the options; "join" as the first argument is
// the join command. A value may follow its option as the next argument or
// after "=".
ParsedOptions parse_run_options(std::span<char* const> arguments);

// Why a run does not take that threshold or minimum, as the command line
// says it (without "wosnet: "); empty for a value it takes. The question
// form refuses its answers with the same words.
std::string threshold_refusal(std::string_view value);
std::string minimum_refusal(std::string_view value);

}  // namespace wosnet
