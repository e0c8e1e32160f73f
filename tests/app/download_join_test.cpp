// The join into data.txt reads the downloads and writes its new data.txt
// through the file system it is given: held in memory, the whole join
// happens there; on disk, a call that fails is reported in the join's words
// and leaves data.txt as it was, with nothing of the join beside it.
#include "app/download_join.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "support/failing_call.h"
#include "support/scratch.h"
#include "table/file_io.h"
#include "table/memory_file_system.h"

namespace wosnet::testing {
namespace {

const std::string kHeader = "FN Clarivate Analytics Web of Science\nVR 1.0\n";
const std::string kFirst = "PT J\nAU Quorn, AB\nUT WOS:000000000000001\nER\n\n";
const std::string kSecond = "PT J\nAU Lind, C\nUT WOS:000000000000002\nER\n\n";
const std::string kThird = "PT J\nAU Okafor, N\nUT WOS:000000000000003\nER\n\n";

TEST(JoinIntoDataTxt, HappensInTheFileSystemGiven) {
  MemoryFileSystem memory;
  memory.put("savedrecs.txt", kHeader + kFirst + kSecond + "EF\n");
  memory.put("savedrecs (1).txt", kHeader + kSecond + kThird + "EF\n");
  memory.put("data.txt", "an older input\n");
  memory.put("data.txt.joining-x1Y2z3", "PT J\nAU Half, A\n");  // left by a join that was killed
  const FileDescriptor older = memory.open_existing("data.txt", true);
  ASSERT_TRUE(memory.set_permissions(older, 0440));
  memory.close(older);

  const JoinSummary summary = join_into_data_txt(memory, {"savedrecs.txt", "savedrecs (1).txt"});
  EXPECT_EQ(join_report(summary), "2 files read, 3 records kept, 1 duplicate left out");
  EXPECT_EQ(memory.contents("data.txt"), kHeader + kFirst + kSecond + kThird + "EF\n");
  EXPECT_EQ(memory.status("data.txt").permissions, 0440u);  // a read-only data.txt stays read-only
  EXPECT_EQ(memory.names(), (std::vector<std::string>{"data.txt", "savedrecs (1).txt", "savedrecs.txt"}));
  EXPECT_EQ(memory.open_count(), 0u);
}

TEST(JoinIntoDataTxt, AFailureToWriteLeavesDataTxtAsItWas) {
  using Call = FailingCall::Call;
  const struct {
    Call call;
    const char* name_part;
    int error;
    const char* message;
  } cases[] = {
      {Call::create_new, "data.txt.joining-", ENOSPC,
       "wosnet: cannot create a new data.txt in this folder (No space left on device)"},
      {Call::write_next, "data.txt.joining-", ENOSPC, "wosnet: cannot write data.txt (No space left on device)"},
      {Call::sync, "data.txt.joining-", EIO, "wosnet: cannot write data.txt (Input/output error)"},
      {Call::rename, "data.txt", EACCES, "wosnet: cannot replace data.txt (Permission denied)"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.message);
    ScratchFolder folder;
    write_bytes("savedrecs.txt", kHeader + kFirst + "EF\n");
    write_bytes("data.txt", "an older input\n");
    FailingCall failing(operating_system_files(), each.call, each.name_part, each.error);
    try {
      join_into_data_txt(failing, {"savedrecs.txt"});
      ADD_FAILURE() << "the join succeeded";
    } catch (const JoinFailed& failure) {
      EXPECT_EQ(std::string(failure.what()), each.message);
    }
    EXPECT_EQ(read_bytes("data.txt"), "an older input\n");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) names.push_back(entry.path().filename());
    std::ranges::sort(names);
    EXPECT_EQ(names, (std::vector<std::string>{"data.txt", "savedrecs.txt"}));
  }
}

}  // namespace
}  // namespace wosnet::testing
