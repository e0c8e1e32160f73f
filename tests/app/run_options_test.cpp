// The command line: answers, files, commands and the refusals.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "app/run_options.h"

namespace wosnet::testing {
namespace {

ParsedOptions parse(std::initializer_list<const char*> words) {
  static std::vector<std::string> storage;
  storage.assign(words.begin(), words.end());
  static std::vector<char*> pointers;
  pointers.clear();
  for (std::string& word : storage) pointers.push_back(word.data());
  return parse_run_options(pointers);
}

TEST(RunOptions, NothingGivenIsTheDialogue) {
  const ParsedOptions parsed = parse({});
  EXPECT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.options.command, Command::run);
  EXPECT_FALSE(parsed.options.answers_given());
  EXPECT_FALSE(parsed.options.batch);
  EXPECT_TRUE(parsed.options.report);
  EXPECT_FALSE(parsed.options.places);
  EXPECT_TRUE(parsed.options.files.empty());
}

TEST(RunOptions, AnswersFlagsAndFilesInAnyOrder) {
  const ParsedOptions parsed = parse({"a.txt", "--threshold", "2.5", "--min-occurrence=3", "--batch", "b.txt",
                                      "--no-cosines", "--cosines", "--no-report", "--places", "--", "--c.txt"});
  ASSERT_EQ(parsed.error, "");
  const RunOptions& options = parsed.options;
  EXPECT_EQ(options.threshold_tenths, 25);
  EXPECT_EQ(options.min_occurrence, 3);
  EXPECT_EQ(options.cosines, true);  // the last of the two counts
  EXPECT_TRUE(options.batch);
  EXPECT_FALSE(options.report);
  EXPECT_TRUE(options.places);
  EXPECT_EQ(options.files, (std::vector<std::string>{"a.txt", "b.txt", "--c.txt"}));
}

TEST(RunOptions, PercentagesTheFieldCanHold) {
  const struct {
    const char* text;
    std::int64_t tenths;
  } cases[] = {{"0", 0}, {"20", 200}, {"1.5", 15}, {"0.1", 1}, {".5", 5}, {"7.", 70}, {"100", 1000}, {"007", 70}};
  for (const auto& each : cases) {
    const ParsedOptions parsed = parse({"--threshold", each.text});
    EXPECT_EQ(parsed.error, "") << each.text;
    EXPECT_EQ(parsed.options.threshold_tenths, each.tenths) << each.text;
    EXPECT_TRUE(parsed.options.answers_given());
  }
  EXPECT_EQ(parse({"--min-occurrence", "9999999999"}).options.min_occurrence, 9999999999);
  EXPECT_EQ(parse({"--no-cosines"}).options.cosines, false);
  EXPECT_TRUE(parse({"--no-cosines"}).options.answers_given());
  EXPECT_FALSE(parse({"--places"}).options.answers_given());  // the questions are still asked
}

TEST(RunOptions, MinimumOccurrenceAutoAsksForTheSmallestThatFits) {
  const ParsedOptions automatic = parse({"--batch", "--min-occurrence", "auto"});
  EXPECT_EQ(automatic.error, "");
  EXPECT_TRUE(automatic.options.fitting_minimum);
  EXPECT_FALSE(automatic.options.min_occurrence);
  EXPECT_TRUE(automatic.options.answers_given());
  // The last one given counts.
  const ParsedOptions given = parse({"--min-occurrence=auto", "--min-occurrence", "4"});
  EXPECT_FALSE(given.options.fitting_minimum);
  EXPECT_EQ(given.options.min_occurrence, 4);
  EXPECT_TRUE(parse({"--min-occurrence", "3", "--min-occurrence=auto"}).options.fitting_minimum);
  EXPECT_NE(parse({"--min-occurrence", "Auto"}).error, "");
}

TEST(RunOptions, RefusalsNameTheOptionInOneLine) {
  const struct {
    std::initializer_list<const char*> words;
    const char* named;
  } cases[] = {
      {{"--threshold", "abc"}, "--threshold"},
      {{"--threshold", "-1"}, "--threshold"},
      {{"--threshold", "1.55"}, "--threshold"},
      {{"--threshold", "100.1"}, "--threshold"},
      {{"--threshold", "1,5"}, "--threshold"},
      {{"--threshold", "."}, "--threshold"},
      {{"--threshold="}, "--threshold"},
      {{"--threshold"}, "--threshold"},
      {{"--min-occurrence", "-1"}, "--min-occurrence"},
      {{"--min-occurrence", "2.5"}, "--min-occurrence"},
      {{"--min-occurrence", "12345678901"}, "--min-occurrence"},
      {{"--min-occurrence"}, "--min-occurrence"},
      {{"--bogus"}, "--bogus"},
      {{"-x"}, "-x"},
      {{"--batch=yes"}, "--batch"},
      {{"--cosines=Y"}, "--cosines"},
      {{"--help", "extra"}, "--help"},
      {{"data.txt", "--version"}, "--version"},
      {{"join"}, "join"},
      {{"join", "a.txt", "--batch"}, "--batch"},
  };
  for (const auto& each : cases) {
    const ParsedOptions parsed = parse(each.words);
    const std::string first = *each.words.begin();
    EXPECT_NE(parsed.error.find(each.named), std::string::npos) << first << ": " << parsed.error;
    EXPECT_EQ(parsed.error.rfind("wosnet: ", 0), 0u) << parsed.error;
    EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << parsed.error;
  }
}

TEST(RunOptions, CommandsThatDoNotRun) {
  EXPECT_EQ(parse({"--help"}).options.command, Command::help);
  EXPECT_EQ(parse({"--version"}).options.command, Command::version);
  const ParsedOptions join = parse({"join", "a.txt", "savedrecs (1).txt", "-"});
  EXPECT_EQ(join.error, "");
  EXPECT_EQ(join.options.command, Command::join);
  EXPECT_EQ(join.options.files, (std::vector<std::string>{"a.txt", "savedrecs (1).txt", "-"}));
  // Only the first word is the command: later, "join" is a file.
  EXPECT_EQ(parse({"a.txt", "join"}).options.command, Command::run);
}

}  // namespace
}  // namespace wosnet::testing
