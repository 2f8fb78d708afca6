#pragma once

#include <string>
#include <vector>

namespace zem::platform {

// What an installation shared by a group of accounts needs of the host: host paths only.

// The names of the regular files in a directory, sorted; empty when it cannot be read.
std::vector<std::string> ListFiles(const std::string& dir);
// Every directory and file under `dir` (itself included), parents before children.
std::vector<std::string> ListTree(const std::string& dir);

// The number of a group by name; false when there is none.
bool LookUpGroup(const std::string& name, unsigned* gid);
// Gives a path to the group and lets the group write it: a directory also becomes setgid, so
// what is made in it later belongs to the group too. False with the system's words in *error.
bool ShareWithGroup(const std::string& path, unsigned gid, std::string* error);

// Whether the path names anything at all, a dangling symbolic link included.
bool PathTaken(const std::string& path);
// A symbolic link at `link` that points to `target`.
bool MakeSymbolicLink(const std::string& target, const std::string& link, std::string* error);

// The permissions a new file gets under the process's umask (0664 under umask 002).
unsigned NewFileMode();

}  // namespace zem::platform
