// The similarity phase: coocc.dbf and coocc.dat, and with cosines wanted
// cosine.dbf, cosine.dat and the cosine report.
#pragma once

#include "similarity/cosine.h"
#include "table/value.h"

namespace wosnet {

class FileSystem;

// Reads matrix.dbf and words.dbf and writes its tables and files through
// `files`. vcos is the answer to the cosine question; only "Y" asks for
// cosines. Ends with every table closed and all run-wide variables released. False
// when the matrix gave no network (no column, or a column of zeros). With
// cosines, the figures of the cosine report go to `cosine_report` when given.
bool run_similarity_phase(FileSystem& files, const Text& vcos, CosineReport* cosine_report = nullptr);

}  // namespace wosnet
