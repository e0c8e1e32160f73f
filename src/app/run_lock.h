// One run per working folder: a second run started in the same folder is
// refused before it writes anything, so the two never write into each
// other's tables.
#pragma once

#include "table/file_io.h"

namespace wosnet {

// Takes the working folder's run lock for the rest of the process: an
// exclusive flock on the folder itself, so no lock file is written and
// none is left behind; the kernel drops the lock when the process ends,
// however it ends. False when another process holds it. Where the folder
// cannot be locked at all (a file system without flock) the run goes on.
// The lock is taken through `files`.
bool lock_working_folder(FileSystem& files);

// The message for a refused second run.
inline constexpr const char* kFolderInUseMessage =
    "wosnet: another wosnet run is working in this folder; "
    "start this one when that run has ended\n";

}  // namespace wosnet
