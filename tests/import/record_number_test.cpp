// Record numbers and their limit.
#include <gtest/gtest.h>

#include <vector>

#include "import/record_number.h"
#include "support/failure_recorder.h"
#include "table/failure.h"

namespace wosnet {
namespace {

// The letter and at most seven digits fill the eight characters of a record number, so 9999999 is
// the last one that fits.
TEST(RecordNumber, LetterNAndTheSequenceNumber) {
  EXPECT_EQ(record_number(1), "n1");
  EXPECT_EQ(record_number(10), "n10");
  EXPECT_EQ(record_number(1234567), "n1234567");
  EXPECT_EQ(record_number(9999999), "n9999999");
}

TEST(RecordNumber, BeyondEightCharactersStopsTheRun) {
  // The recorder would choose to go on, yet the run must stop: the failure is reported with
  // can_go_on false, and that outweighs the choice.
  testing::FailureRecorder recorder(FailureChoice::go_on);
  EXPECT_THROW(record_number(10000000), RunStopped);
  ASSERT_EQ(recorder.failures.size(), 1u);
  EXPECT_EQ(recorder.failures[0].kind, FailureKind::input_limit);
  EXPECT_EQ(recorder.failures[0].subject, "data.txt");
  EXPECT_NE(recorder.failures[0].detail.find("more than 9,999,999 documents"), std::string::npos);
  EXPECT_FALSE(recorder.failures[0].can_go_on);
}

}  // namespace
}  // namespace wosnet
