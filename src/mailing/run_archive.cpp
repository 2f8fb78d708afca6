#include "mailing/run_archive.h"

namespace zem {
namespace {

// Writes `bytes` as `path`, all or nothing.
bool ReplaceWith(platform::FileSystem& files, const std::string& path, const std::string& bytes,
                 std::string* error) {
  std::unique_ptr<platform::OutputFile> out = files.OpenReplacement(path);
  if (out == nullptr) {
    *error = path + ": " + files.LastError();
    return false;
  }
  if (!out->Write(bytes) || !out->Close()) {
    *error = path + ": " + out->LastError();
    return false;
  }
  return true;
}

// Gives the print file the archive's name without copying it: linked under a name of its own
// beside the archive file, then renamed into place. The print file is never written again in
// place (the next run's print file is a new file), so the kept bytes stay as they are.
bool LinkInPlace(platform::FileSystem& files, const std::string& print_file,
                 const std::string& path) {
  const std::string linked = path + ".new";
  files.Remove(linked);
  if (!files.HardLink(print_file, linked)) return false;
  if (files.Rename(linked, path)) return true;
  files.Remove(linked);
  return false;
}

}  // namespace

std::string RunArchivePath(const std::string& root, int32_t run) {
  return root + "ARXIU\\" + std::to_string(run);
}

bool KeepRunOutput(platform::FileSystem& files, const std::string& print_file,
                   const std::string& root, int32_t run, std::string* error) {
  const std::string directory = root + "ARXIU";
  if (!files.IsDirectory(directory) && !files.MakeDir(directory)) {
    *error = directory + ": " + files.LastError();
    return false;
  }
  const std::string path = RunArchivePath(root, run);
  if (LinkInPlace(files, print_file, path)) return true;
  // No link here (another device, a file system without them): a copy, all or nothing.
  std::string bytes;
  if (!files.ReadFile(print_file, &bytes)) {
    *error = print_file + ": " + files.LastError();
    return false;
  }
  return ReplaceWith(files, path, bytes, error);
}

void DropRunOutput(platform::FileSystem& files, const std::string& root, int32_t run) {
  files.Remove(RunArchivePath(root, run));
}

bool RestoreRunOutput(platform::FileSystem& files, const std::string& root, int32_t run,
                      const std::string& print_file, std::string* error) {
  const std::string path = RunArchivePath(root, run);
  std::string bytes;
  if (run <= 0 || !files.ReadFile(path, &bytes)) {
    *error = path + ": " + files.LastError();
    return false;
  }
  return ReplaceWith(files, print_file, bytes, error);
}

}  // namespace zem
