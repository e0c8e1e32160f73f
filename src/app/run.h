// The run control: the program's entry and the fixed sequence of phases
// from the input check to the clean-up.
//
// src/app is the top of the program: the run control with its options
// (run_options.h) and lock, the joining of downloads (download_join.h), the
// error handler that asks the user about failures, the terminals (the
// process's own, its ANSI drawing and plain log) and main. Nothing below
// includes it.
#pragma once

#include <exception>
#include <span>
#include <string>

#include "app/run_options.h"
#include "app/run_summary.h"
#include "import/import.h"
#include "table/value.h"

namespace wosnet {

class FileSystem;
class GazetteerLoad;

// Exit statuses a script can tell apart.
inline constexpr int kExitComplete = 0;        // also when the user declined at the input check
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitWithoutNetwork = 3;  // too many cities, no city left, a zero column
inline constexpr int kExitSignalBase = 128;    // + the signal's number

// The whole program: arguments, the join of named downloads, the folder's
// run lock, terminal, error handler, the run. Returns the exit status.
int run_program(FileSystem& files, std::span<char* const> arguments);

// What to tell the user about an error that means the system refused memory:
// a failed allocation, or a thread of the program's own that could not start
// ("Resource temporarily unavailable"). Empty for every other error.
std::string out_of_memory_message(const std::exception& error);

enum class RunOutcome { complete, declined, without_network };

// The run on the installed terminal, every file through `files`: input check, import, subject-category
// vector, questions (or the answers the options give), progress screen,
// city network, similarity phase, clean-up. `joined` tells the opening page
// which downloads the run joined into data.txt; `facts`, when given, gets
// what the end of the run tells (run_summary.h). A run that writes no network,
// or no cosines, deletes those files of an earlier run. Returns when the
// run ends; failures arrive as RunStopped.
// With a gazetteer (a --places run) the city labels come from its places.
// `facts`, when given, gets what the end of the run tells (run_summary.h).
RunOutcome run_sequence(FileSystem& files, const RunOptions& options = {}, GazetteerLoad* gazetteer = nullptr,
                        const JoinedDownloads& joined = {}, RunFacts* facts = nullptr);

// The three questions that steer the city network, read in one form.
// A "y" for the cosines becomes "Y".
void ask_questions(Number& vthresh, Number& voccur, Text& vcos);

// "The computer is operating on the files." on a cleared screen.
void show_progress_screen();

// Removes the index files of the run and the working structure table.
void delete_working_files(FileSystem& files);

}  // namespace wosnet
