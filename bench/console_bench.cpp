// Speed of line output into the print file, the way the Pajek files are
// written: with the console switch off (only the file), and on (every line
// also scrolls over the screen model and a terminal that logs it).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/plain_log.h"
#include "console/console.h"

namespace {

using namespace wosnet;

// Takes what a logging terminal receives, as the piped run does, and drops it.
class DiscardingLog : public Terminal {
 public:
  void show(const Screen&) override { log_.take(); }
  Key read_key() override { return key_of(KeyCode::end_of_input); }
  void screen_cleared() override { log_.screen_cleared(); }
  void text_placed(int row, int column, std::string_view text) override { log_.text_placed(row, column, text); }
  void stream_written(std::string_view bytes) override {
    log_.stream_written(bytes);
    if (++writes_ % 4096 == 0) log_.take();
  }

 private:
  PlainLog log_;
  long writes_ = 0;
};

void write_pajek_lines(benchmark::State& state, bool console_on) {
  const auto folder = std::filesystem::temp_directory_path() / "wosnet-console-bench";
  std::filesystem::create_directories(folder);
  std::filesystem::current_path(folder);
  reset_console();
  install_terminal(std::make_shared<DiscardingLog>());
  set_console_switch(console_on);
  const std::string line = "12 345 0.408248";
  for (auto _ : state) {
    set_print_switch(true);
    open_print_file(operating_system_files(), "coocc.dat");
    for (int i = 0; i < state.range(0); ++i) line_output(line);
    set_print_switch(false);
    open_print_file(operating_system_files(), "");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  reset_console();
  std::filesystem::remove_all(folder);
}

void BM_LineOutputToPrintFileConsoleOff(benchmark::State& state) { write_pajek_lines(state, false); }
void BM_LineOutputToPrintFileConsoleOn(benchmark::State& state) { write_pajek_lines(state, true); }

BENCHMARK(BM_LineOutputToPrintFileConsoleOff)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineOutputToPrintFileConsoleOn)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
