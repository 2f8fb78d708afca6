#pragma once

#include <string>

#include "platform/files.h"

namespace zem::platform {

// The running program's own path (from /proc/self/exe); empty when the system cannot say.
std::string ProgramPath();

// The folder that holds the installation's shared files (the sample installation's readable
// sources: FORMS/, LOCALE/, AJUDA/, TEXTOS/, config/, data/), for the program at
// `program_path`: "<its folder>/../share/zembralo" when that exists (an installed tree, where
// ever it was installed or unpacked), else the source tree's sample/ for a program run from
// the build folder. Empty when neither applies.
std::string FindShareDir(const std::string& program_path, FileSystem& files);

}  // namespace zem::platform
