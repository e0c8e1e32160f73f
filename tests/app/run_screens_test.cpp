// The run control's own screens: the retry prompt, the three questions, the
// progress screen, and the clean-up of the run's working files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "app/run.h"
#include "import/import.h"
#include "support/console_fixture.h"
#include "table/file_io.h"

namespace wosnet::testing {
namespace {

namespace fs = std::filesystem;

using RetryPrompt = ConsoleTest;

Screen retry_screen(char answer) {
  return ExpectedScreen()
      .text(10, 10, " There is no file data.txt")
      .text(11, 10, " Retry? (Y/N) ")
      .text(11, 25, std::string(1, answer), true)
      .cursor(11, 25)
      .screen();
}

TEST_F(RetryPrompt, ShowsTheTwoTextsAndTheFieldAndEndsOnNo) {
  for (const char* answer : {"N", "n"}) {
    SCOPED_TRACE(answer);
    put_text(0, 0, "left from before");
    auto terminal = keys(answer);
    EXPECT_FALSE(wait_for_input_file(operating_system_files()));
    ASSERT_EQ(terminal->screens_at_keys().size(), 1u);
    EXPECT_TRUE(same_screen(terminal->screens_at_keys()[0], retry_screen(' ')));
    EXPECT_TRUE(fs::is_empty(fs::current_path()));
  }
}

TEST_F(RetryPrompt, AnyOtherAnswerLooksAgainWithTheLastAnswerInTheField) {
  auto terminal = keys("y\r\x1bN");
  EXPECT_FALSE(wait_for_input_file(operating_system_files()));
  const auto& screens = terminal->screens_at_keys();
  ASSERT_EQ(screens.size(), 4u);
  EXPECT_TRUE(same_screen(screens[1], retry_screen('y')));  // not cleared in between
  EXPECT_TRUE(same_screen(screens[2], retry_screen('y')));
  EXPECT_TRUE(same_screen(screens[3], retry_screen('y')));
}

TEST_F(RetryPrompt, FileCreatedWhileItWaitsLetsTheRunGoOn) {
  auto terminal = keys("\ry");
  terminal->before_key(1, [] { write_bytes("data.txt", "PT J\r\n"); });
  EXPECT_TRUE(wait_for_input_file(operating_system_files()));
  EXPECT_EQ(terminal->keys_handed_out(), 2u);
}

TEST_F(RetryPrompt, EndOfInputCountsAsNo) {
  auto terminal = keys("y");
  EXPECT_FALSE(wait_for_input_file(operating_system_files()));
  EXPECT_EQ(terminal->screens_at_keys().size(), 2u);
}

TEST_F(RetryPrompt, PresentFileAsksNothing) {
  write_bytes("data.txt", "");
  auto terminal = keys("N");
  EXPECT_TRUE(wait_for_input_file(operating_system_files()));
  EXPECT_EQ(terminal->screens_at_keys().size(), 0u);
  EXPECT_TRUE(same_screen(current_screen(), Screen{}));
}

TEST_F(RetryPrompt, DecliningEndsTheWholeRunWritingNothing) {
  keys("N");
  run_sequence(operating_system_files());
  EXPECT_TRUE(fs::is_empty(fs::current_path()));
}

class Questions : public ConsoleTest {
 protected:
  Number vthresh = float_number(0.0, 10, 1);
  Number voccur = integer_number(0);
  Text vcos = "N";
};

TEST_F(Questions, ScreenShowsTheTextTheLabelsAndTheThreeFields) {
  auto terminal = keys("\r\r\r");
  ask_questions(vthresh, voccur, vcos);
  ASSERT_FALSE(terminal->screens_at_keys().empty());
  const Screen expected =
      ExpectedScreen()
          .text(2, 0, "This program uses city names from the field \"CS\" or \"corporate source\". ")
          .text(3, 0, "Because this field may include too many city names, the next question ")
          .text(4, 0, "allows you to set a threshold. If you set the threshold, for example, ")
          .text(5, 0, "at 1%, only the city names which contribute one percent or more to the ")
          .text(6, 0, "total number of city names in the set will be included. ")
          .text(7, 0, "(The default is 0%.)")
          .text(16, 10, "Specify threshold as a percentage level to be included ")
          .text(16, 66, "         0.0", true)
          .text(17, 10, "Alternatively, specify a minimum value of occurrence   ")
          .text(17, 66, "         0", true)
          .text(18, 10, "Compute also the cosines? (Y/N)                        ")
          .text(18, 66, "N", true)
          .cursor(16, 66)
          .screen();
  EXPECT_TRUE(same_screen(terminal->screens_at_keys()[0], expected));
  EXPECT_EQ(number_to_text(vthresh), "         0.0");
  EXPECT_EQ(number_to_text(voccur), "         0");
  EXPECT_EQ(vcos, "N");
}

TEST_F(Questions, TypedAnswersAreStoredAndASmallYBecomesCapital) {
  keys("2.5" "3\r" "y");  // the decimal fills the first field and moves on
  ask_questions(vthresh, voccur, vcos);
  EXPECT_EQ(number_to_text(vthresh), "         2.5");
  EXPECT_EQ(number_to_text(voccur), "         3");
  EXPECT_EQ(vcos, "Y");
}

TEST_F(Questions, AnswersTheOptionsRefuseAreRefusedInTheirWords) {
  struct Case {
    const char* refused_keys;  // a whole form's keys with a refused answer
    const char* row_20;
    const char* row_21;
  };
  const Case cases[] = {
      {"-5\r\r\r", "--threshold takes a percentage from 0 to 100 with at most one decimal,", "such as 2.5, not '-5.0'"},
      {"101\r\r\r", "--threshold takes a percentage from 0 to 100 with at most one decimal,", "such as 2.5, not '101.0'"},
      {"\r-5\r\r", "--min-occurrence takes a whole number from 0 to 9999999999, such as 3,", "not '-5'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refused_keys);
    vthresh = float_number(0.0, 10, 1);
    voccur = integer_number(0);
    vcos = "N";
    const std::string refused = c.refused_keys;
    // The form again, from its first field: new answers are taken.
    auto terminal = keys(refused + "2.5" "3\r" "y");
    ask_questions(vthresh, voccur, vcos);
    const auto& screens = terminal->screens_at_keys();
    ASSERT_GT(screens.size(), refused.size());
    const Screen& again = screens[refused.size()];
    EXPECT_EQ(row_of(again, 20), std::string(10, ' ') + c.row_20 + std::string(70 - std::strlen(c.row_20), ' '));
    EXPECT_EQ(row_of(again, 21), std::string(10, ' ') + c.row_21 + std::string(70 - std::strlen(c.row_21), ' '));
    // The refused value is not kept: the field shows what it held before.
    EXPECT_EQ(row_of(again, 16).substr(66, 12), "         0.0");
    EXPECT_EQ(row_of(again, 17).substr(66, 10), "         0");
    EXPECT_EQ(again.cursor_row, 16);
    EXPECT_EQ(number_to_text(vthresh), "         2.5");
    EXPECT_EQ(number_to_text(voccur), "         3");
    EXPECT_EQ(vcos, "Y");
    // Taken answers clear the refusal.
    EXPECT_EQ(row(20), std::string(80, ' '));
  }
}

TEST_F(Questions, ARefusedAnswerAtTheEndOfTheKeysKeepsTheDefault) {
  keys("-5\r\r\r");
  ask_questions(vthresh, voccur, vcos);
  EXPECT_EQ(number_to_text(vthresh), "         0.0");
  EXPECT_EQ(number_to_text(voccur), "         0");
}

TEST_F(Questions, OtherCosineAnswersStayAsTyped) {
  for (const char* answer : {"x", "n", " "}) {
    SCOPED_TRACE(answer);
    vcos = "N";
    keys(std::string("\r\r") + answer);
    ask_questions(vthresh, voccur, vcos);
    EXPECT_EQ(vcos, answer);
  }
}

TEST_F(Questions, ProgressScreenStandsOnRowTwo) {
  put_text(16, 10, "old question");
  show_progress_screen();
  EXPECT_TRUE(same_screen(current_screen(), ExpectedScreen()
                                                .text(2, 0, "      The computer is operating on the files.")
                                                .cursor(3, 0)
                                                .screen()));
}

using CleanUp = ConsoleTest;

TEST_F(CleanUp, DeletesTheRunsIndexFilesAndStructureTableOnly) {
  const char* deleted[] = {"country.ntx", "ucountry.ntx", "words.ntx", "nr.ntx", "sc.ntx", "temp.dbf"};
  const char* kept[] = {"cs1.dbf", "cs2.dbf", "words.txt", "temp.txt", "other.ntx", "data.txt"};
  for (const char* name : deleted) write_bytes(name, "x");
  for (const char* name : kept) write_bytes(name, "x");
  delete_working_files(operating_system_files());
  for (const char* name : deleted) EXPECT_FALSE(fs::exists(name)) << name;
  for (const char* name : kept) EXPECT_TRUE(fs::exists(name)) << name;
  delete_working_files(operating_system_files());  // files already gone are no failure
}

}  // namespace
}  // namespace wosnet::testing
