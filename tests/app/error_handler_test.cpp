// The run's error handler: the message, the choices the failure allows,
// and the answer read as a key.
#include <gtest/gtest.h>

#include "app/error_handler.h"
#include "support/console_fixture.h"

namespace wosnet::testing {
namespace {

class ErrorHandler : public ConsoleTest {
 protected:
  ErrorHandler() { install_error_handler(); }
  static Failure create_failure() { return Failure{FailureKind::create, "coocc.dbf", "", true, true}; }
};

TEST_F(ErrorHandler, ShowsDescriptionFileAndChoicesAndPutsTheScreenBackAfterwards) {
  put_text(22, 5, "report line");
  const Screen before = current_screen();
  auto terminal = keys("g");
  EXPECT_EQ(raise_failure(create_failure()), FailureChoice::go_on);
  const Screen& asking = terminal->screens_at_keys().at(0);
  EXPECT_EQ(asking.row_text(22), " Create error: coocc.dbf" + std::string(56, ' '));
  EXPECT_EQ(asking.row_text(23, 0, 36), " Retry (R), go on (G) or stop (S)?  ");
  EXPECT_TRUE(same_screen(current_screen(), before));
}

struct AnswerCase {
  const char* name;
  const char* keys;
  bool can_retry;
  bool can_go_on;
  FailureChoice expected;  // stop: raise_failure throws
};

class Answers : public ErrorHandler, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(Answers, KeyDecides) {
  const AnswerCase& c = GetParam();
  keys(c.keys);
  const Failure failure{FailureKind::open, "words.dbf", "", c.can_retry, c.can_go_on};
  if (c.expected == FailureChoice::stop) {
    EXPECT_THROW(raise_failure(failure), RunStopped);
  } else {
    EXPECT_EQ(raise_failure(failure), c.expected);
  }
}

const AnswerCase kAnswerCases[] = {
    {"RetriesOnR", "r", true, true, FailureChoice::retry},
    {"GoesOnOnG", "G", true, true, FailureChoice::go_on},
    {"StopsOnS", "s", true, true, FailureChoice::stop},
    {"StopsOnEsc", "\x1b", true, false, FailureChoice::stop},
    {"StopsWhenTheInputEnds", "", true, true, FailureChoice::stop},
    {"IgnoresOtherKeys", "x\r\x1b[Ar", true, true, FailureChoice::retry},
    {"IgnoresAChoiceTheFailureDoesNotAllow", "gr", true, false, FailureChoice::retry},
    {"IgnoresRetryWhereOnlyGoingOnIsAllowed", "rg", false, true, FailureChoice::go_on},
};

INSTANTIATE_TEST_SUITE_P(Keys, Answers, ::testing::ValuesIn(kAnswerCases),
                         [](const ::testing::TestParamInfo<AnswerCase>& test) { return test.param.name; });

TEST_F(ErrorHandler, FailureWithoutChoicesIsShownAndStopsWithoutAsking) {
  auto terminal = keys("r");
  EXPECT_THROW(raise_failure(Failure{FailureKind::write, "matrix.dbf", "No space left on device", false, false}),
               RunStopped);
  EXPECT_EQ(terminal->keys_handed_out(), 0u);
  EXPECT_EQ(row(22).substr(0, 55), " Write error: matrix.dbf (No space left on device)     ");
}

TEST_F(ErrorHandler, OnlyTheAllowedChoicesAreOffered) {
  keys("s");
  EXPECT_THROW(raise_failure(Failure{FailureKind::data_width, "CO1", "", false, true}), RunStopped);
  EXPECT_EQ(row(23).substr(0, 25), " Go on (G) or stop (S)?  ");
}

TEST_F(ErrorHandler, ARepeatedFailureIsAnsweredOnceForAll) {
  const Failure width{FailureKind::data_width, "CSNR", "", false, true};
  const Failure other_field{FailureKind::data_width, "NR", "", false, true};
  // G, then A the second time; "a" is no answer the first time.
  auto terminal = keys("agAg");
  EXPECT_EQ(raise_failure(width), FailureChoice::go_on);
  const Screen& first = terminal->screens_at_keys().at(0);
  EXPECT_EQ(first.row_text(22), " Data width error: CSNR" + std::string(57, ' '));
  EXPECT_EQ(first.row_text(23), " Go on (G) or stop (S)? " + std::string(56, ' '));
  EXPECT_EQ(raise_failure(width), FailureChoice::go_on);
  const Screen& second = terminal->screens_at_keys().at(2);
  EXPECT_EQ(second.row_text(22), " Data width error: CSNR" + std::string(57, ' '));
  EXPECT_EQ(second.row_text(23), " Go on (G), go on for all (A) or stop (S)? " + std::string(37, ' '));
  EXPECT_EQ(terminal->keys_handed_out(), 3u);
  for (int row = 0; row < 20000; ++row) ASSERT_EQ(raise_failure(width), FailureChoice::go_on);
  EXPECT_EQ(terminal->keys_handed_out(), 3u);  // no key asked for
  // Another field is asked about in its own right, as the first time.
  EXPECT_EQ(raise_failure(other_field), FailureChoice::go_on);
  EXPECT_EQ(terminal->keys_handed_out(), 4u);
  EXPECT_EQ(terminal->screens_at_keys().at(3).row_text(23, 0, 25), " Go on (G) or stop (S)?  ");
}

TEST_F(ErrorHandler, GoingOnForAllIsNotOfferedWhereARetryIs) {
  const Failure create{FailureKind::create, "coocc.dbf", "", true, true};
  auto terminal = keys("gag");
  EXPECT_EQ(raise_failure(create), FailureChoice::go_on);
  EXPECT_EQ(raise_failure(create), FailureChoice::go_on);  // "a" is ignored, "g" answers
  EXPECT_EQ(terminal->screens_at_keys().at(1).row_text(23, 0, 36), " Retry (R), go on (G) or stop (S)?  ");
}

TEST_F(ErrorHandler, ANewRunAsksAgain) {
  const Failure width{FailureKind::data_width, "CSNR", "", false, true};
  auto terminal = keys("gAg");
  raise_failure(width);
  raise_failure(width);
  install_error_handler();
  EXPECT_EQ(raise_failure(width), FailureChoice::go_on);
  EXPECT_EQ(terminal->keys_handed_out(), 3u);
}

}  // namespace
}  // namespace wosnet::testing
