// Speed of the value operations that run once per row or field.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "table/value.h"

namespace {

using namespace wosnet;

void BM_IntegerToTextWidth6(benchmark::State& state) {
  std::int64_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(number_to_text(integer_number(i++ % 1'000'000), 6));
  }
}
BENCHMARK(BM_IntegerToTextWidth6);

void BM_FloatToTextWidth10Decimals6(benchmark::State& state) {
  std::vector<Number> values;
  for (int i = 1; i <= 1000; ++i) values.push_back(float_number(1.0 / i, 3, 6));
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(number_to_text(values[i++ % values.size()], 10, 6));
  }
}
BENCHMARK(BM_FloatToTextWidth10Decimals6);

void BM_WholeFloatDefaultText(benchmark::State& state) {
  double v = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(number_to_text(float_number(v, 10, 6)));
    v += 1.0;
  }
}
BENCHMARK(BM_WholeFloatDefaultText);

void BM_TextToNumber(benchmark::State& state) {
  const std::string texts[] = {"     42", "  0.500000", "2009", "-17.25", "abc"};
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(text_to_number(texts[i++ % 5]));
}
BENCHMARK(BM_TextToNumber);

void BM_PrefixEqualsAndTrim(benchmark::State& state) {
  const std::string field = "UNIV AMSTERDAM, AMSTERDAM SCH COMMUN RES                    ";
  for (auto _ : state) {
    benchmark::DoNotOptimize(prefix_equals(field, "UNIV"));
    benchmark::DoNotOptimize(trim_right_view(field));
    benchmark::DoNotOptimize(find_last(",", field));
  }
}
BENCHMARK(BM_PrefixEqualsAndTrim);

}  // namespace

BENCHMARK_MAIN();
