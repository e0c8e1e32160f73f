#include <span>

#include "app/run.h"

int main(int argc, char** argv) {
  return wosnet::run_program(std::span<char* const>(argv, static_cast<std::size_t>(argc)));
}
