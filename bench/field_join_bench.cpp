// Speed of the text rules that run over every line of the input: joining a
// text field's continuation lines (an abstract arrives as one long line cut
// into pieces of a block each) and the block rewrite of the download.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "import/field_join.h"
#include "import/rewrite.h"

namespace {

using namespace wosnet;

// The data of a field's rows as data.dbf holds them: each cut piece ends in
// the marker, the last does not, every one padded to 210 characters.
std::vector<std::string> cut_field_rows(int pieces) {
  std::vector<std::string> rows;
  for (int i = 0; i < pieces; ++i) {
    std::string data = "tracer dispersion in a laboratory model estuary under steady inflow, piece " +
                       std::to_string(i);
    if (i + 1 < pieces) data += "|||";
    data.resize(210, ' ');
    rows.push_back(data);
  }
  return rows;
}

// Every stored version of a field cut into state.range(0) pieces.
void BM_JoinCutField(benchmark::State& state) {
  const std::vector<std::string> rows = cut_field_rows(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    FieldJoin join = start_field_join(rows.front());
    for (std::size_t i = 1; i < rows.size(); ++i) {
      join_continuation(join, rows[i], JoinTrim::keep);
      benchmark::DoNotOptimize(join.value.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_JoinCutField)->Arg(10)->Arg(40)->Arg(100);

// A megabyte of download text with LF line ends, lines of about 80 characters.
void BM_RewriteText(benchmark::State& state) {
  std::string input;
  for (int line = 0; input.size() < (1u << 20); ++line) {
    input += line % 40 == 0 ? "PT J\n" : "   a continuation line of a record field, with its words, number ";
    input += std::to_string(line) + "\n";
  }
  for (auto _ : state) benchmark::DoNotOptimize(rewrite_text(input));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
}
BENCHMARK(BM_RewriteText);

}  // namespace

BENCHMARK_MAIN();
