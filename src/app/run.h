// The run control: the program's entry and the fixed sequence of phases
// from the input check to the clean-up.
#pragma once

#include <span>

#include "table/value.h"

namespace wosnet {

// The whole program: arguments, terminal, error handler, the run. Returns
// the exit status: 0 when the run ended (also when the user declined),
// 1 when it was stopped by a failure, 2 for a refused argument, 128 + n
// when signal n ended it.
int run_program(std::span<char* const> arguments);

// The run on the installed terminal: input check, import, subject-category
// vector, questions, progress screen, city network, similarity phase,
// clean-up. Returns when the run ends; failures arrive as RunStopped.
void run_sequence();

// The three questions that steer the city network, read in one form.
// A "y" for the cosines becomes "Y".
void ask_questions(Number& vthresh, Number& voccur, Text& vcos);

// "The computer is operating on the files." on a cleared screen.
void show_progress_screen();

// Removes the index files of the run and the working structure table.
void delete_working_files();

}  // namespace wosnet
