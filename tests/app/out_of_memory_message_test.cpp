// Which errors the run and main report as memory the system refused, and
// with which words; every other error keeps its own text.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "app/run.h"

namespace wosnet::testing {
namespace {

TEST(OutOfMemoryMessage, NamesTheCauseOnlyForMemoryTheSystemRefused) {
  struct Case {
    std::string what;
    std::function<void()> raise;
    std::string message;
  };
  const std::string refused = "Out of memory: the system refused the memory the run needs";
  const std::vector<Case> cases = {
      {"failed allocation", [] { throw std::bad_alloc(); }, refused + " (std::bad_alloc)"},
      {"thread that cannot start",
       [] { throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)); },
       refused + " (a thread could not start)"},
      {"other system error", [] { throw std::system_error(EACCES, std::generic_category(), "data.txt"); }, ""},
      {"other error", [] { throw std::runtime_error("Read error"); }, ""},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.what);
    try {
      item.raise();
      FAIL() << "nothing raised";
    } catch (const std::exception& error) {
      EXPECT_EQ(out_of_memory_message(error), item.message);
    }
  }
}

}  // namespace
}  // namespace wosnet::testing
