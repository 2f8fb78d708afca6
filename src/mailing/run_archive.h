#pragma once

#include <cstdint>
#include <string>

#include "platform/files.h"

namespace zem {

// The print files of logged runs, kept in the installation as root + "ARXIU\" + run number so
// that a past run can be printed again exactly as it was. Kept until removed by hand.

std::string RunArchivePath(const std::string& root, int32_t run);

// Copies `print_file` to the run's archive file, all or nothing (written beside it and renamed
// into place once complete); makes the ARXIU directory when missing. False with the reason in
// *error when anything failed; an earlier file of that name is then left as it was.
bool KeepRunOutput(platform::FileSystem& files, const std::string& print_file,
                   const std::string& root, int32_t run, std::string* error);

// Removes a run's archive file (its log could not be committed after all).
void DropRunOutput(platform::FileSystem& files, const std::string& root, int32_t run);

// Puts the archived print file of `run` back as `print_file`, byte for byte and all or
// nothing. False with the reason in *error (no such run kept, or the copy failed).
bool RestoreRunOutput(platform::FileSystem& files, const std::string& root, int32_t run,
                      const std::string& print_file, std::string* error);

}  // namespace zem
