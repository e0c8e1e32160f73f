// Runs the threshold questions on the real terminal and writes the answers
// to answers.txt, one per line, as their fields show them; for script tests
// that drive the terminal from outside.
#include <fstream>

#include "app/process_terminal.h"
#include "app/run.h"
#include "console/console.h"

int main() {
  using namespace wosnet;
  auto terminal = ProcessTerminal::open();
  install_terminal(terminal);
  Number vthresh = float_number(0.0, 10, 1);
  Number voccur = integer_number(0);
  Text vcos = "N";
  ask_questions(vthresh, voccur, vcos);
  install_terminal(nullptr);
  terminal->restore();
  std::ofstream("answers.txt") << trim_left(number_to_text(vthresh)) << "\n"
                               << trim_left(number_to_text(voccur)) << "\n"
                               << vcos << "\n";
  return 0;
}
