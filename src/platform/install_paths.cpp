/*
 * Locates the running program through /proc/self/exe and, from its folder, the shared-files
 * folder: the installed layout is tried first, then the source tree's sample folder for a
 * build-folder program.
 */
#include "platform/install_paths.h"

#include <unistd.h>

#include <climits>

#include "zembralo_version.h"

namespace zem::platform {

std::string ProgramPath() {
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
  // readlink adds no terminator, and a length that fills the buffer may be cut short, so it counts
  // as unknown.
  if (length <= 0 || static_cast<size_t>(length) >= sizeof path) return std::string();
  return std::string(path, static_cast<size_t>(length));
}

std::string FindShareDir(const std::string& program_path, FileSystem& files) {
  const size_t slash = program_path.rfind('/');
  // A path without a slash has no folder to start from.
  if (slash == std::string::npos) return std::string();
  const std::string bin_dir = program_path.substr(0, slash);
  const std::string installed = bin_dir + "/" + kShareDirFromBinDir;
  if (files.IsDirectory(installed)) return installed;
  if (bin_dir == kBuildDir && files.IsDirectory(kSourceShareDir)) return kSourceShareDir;
  return std::string();
}

}  // namespace zem::platform
