// Record numbers and their limit.
#include <gtest/gtest.h>

#include <vector>

#include "import/record_number.h"
#include "table/failure.h"

namespace wosnet {
namespace {

TEST(RecordNumber, LetterNAndTheSequenceNumber) {
  EXPECT_EQ(record_number(1), "n1");
  EXPECT_EQ(record_number(10), "n10");
  EXPECT_EQ(record_number(1234567), "n1234567");
  EXPECT_EQ(record_number(9999999), "n9999999");
}

TEST(RecordNumber, BeyondEightCharactersStopsTheRun) {
  std::vector<Failure> reported;
  set_failure_handler([&](const Failure& failure) {
    reported.push_back(failure);
    return FailureChoice::go_on;
  });
  EXPECT_THROW(record_number(10000000), RunStopped);
  set_failure_handler({});
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].kind, FailureKind::input_limit);
  EXPECT_EQ(reported[0].subject, "data.txt");
  EXPECT_NE(reported[0].detail.find("more than 9,999,999 documents"), std::string::npos);
  EXPECT_FALSE(reported[0].can_go_on);
}

}  // namespace
}  // namespace wosnet
