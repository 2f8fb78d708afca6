/*
 * Lists directories and adjusts host files so that a group of accounts can share one installation.
 * Entries reads one directory without following symbolic links, and ListFiles and ListTree build
 * on it. ShareWithGroup works on a single path, so a caller that wants a whole tree combines it
 * with ListTree. The other functions are thin wrappers over group lookup, symbolic links and the
 * umask.
 */
#include "platform/shared_tree.h"

#include <dirent.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zem::platform {
namespace {

// The entries of a directory with their kinds, sorted by name.
std::vector<std::pair<std::string, bool>> Entries(const std::string& dir) {
  std::vector<std::pair<std::string, bool>> entries;
  // An unreadable directory gives an empty list, as does a regular file, which is how ListTree
  // stops descending at files.
  DIR* handle = ::opendir(dir.c_str());
  if (handle == nullptr) return entries;
  while (const dirent* entry = ::readdir(handle)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat info {};
    // lstat does not follow links, so symbolic links, devices and sockets are never listed, and
    // ListTree cannot loop through a linked directory.
    if (::lstat((dir + "/" + name).c_str(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode) || S_ISREG(info.st_mode)) {
      entries.emplace_back(name, S_ISDIR(info.st_mode));
    }
  }
  ::closedir(handle);
  // Pairs sort by name first and only then by kind.
  std::sort(entries.begin(), entries.end());
  return entries;
}

}  // namespace

std::vector<std::string> ListFiles(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& [name, is_dir] : Entries(dir)) {
    if (!is_dir) names.push_back(name);
  }
  return names;
}

std::vector<std::string> ListTree(const std::string& dir) {
  std::vector<std::string> paths{dir};
  // A breadth-first walk over a vector that grows while it is read: each directory's children are
  // appended after everything already queued, so every parent comes before its children.
  for (size_t i = 0; i < paths.size(); ++i) {
    for (const auto& entry : Entries(paths[i])) paths.push_back(paths[i] + "/" + entry.first);
  }
  return paths;
}

bool LookUpGroup(const std::string& name, unsigned* gid) {
  const group* found = ::getgrnam(name.c_str());
  if (found == nullptr) return false;
  *gid = found->gr_gid;
  return true;
}

bool ShareWithGroup(const std::string& path, unsigned gid, std::string* error) {
  struct stat info {};
  // A path that is gone or is a symbolic link is skipped and still counts as success.
  if (::lstat(path.c_str(), &info) != 0 || S_ISLNK(info.st_mode)) return true;
  // Existing bits are kept and group bits are added: a 0644 file becomes 0664, and a 0755
  // directory becomes 02775.
  const mode_t wanted =
      (info.st_mode & 07777) | (S_ISDIR(info.st_mode) ? (S_ISGID | S_IRWXG) : (S_IRGRP | S_IWGRP));
  // The owner's group change comes first: it may clear the setgid bit.
  if ((info.st_gid != gid && ::chown(path.c_str(), static_cast<uid_t>(-1), gid) != 0) ||
      ::chmod(path.c_str(), wanted) != 0) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool PathTaken(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

bool MakeSymbolicLink(const std::string& target, const std::string& link, std::string* error) {
  if (::symlink(target.c_str(), link.c_str()) == 0) return true;
  *error = link + ": " + std::strerror(errno);
  return false;
}

unsigned NewFileMode() {
  // umask can only be read by setting it, so it is set to zero and the old mask is put straight
  // back. Under umask 022 the result is 0666 & ~022 = 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace zem::platform
