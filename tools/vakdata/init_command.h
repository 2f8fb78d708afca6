#pragma once

#include <iosfwd>
#include <string>

namespace zem::vakdata {

struct InitOptions {
  bool Complete = false;  // add what is missing to an existing installation
  std::string Group;      // share the tree with this group; empty for none
  std::string ShareDir;   // the shared files (laid out like the source tree's sample/)
  std::string BinDir;     // where vakprint and vakhelp are installed
};

// Makes an empty, working installation under `root` (a host path): the folders, the
// dictionaries and empty data files, the screen form, catalogue, help, letter templates,
// Nera.ini with the letterhead lines to fill in, the work-directory templates and
// EXE/VAKPRINT reaching the installed spooler. Refuses a root that already holds an
// installation unless asked to complete it; never replaces a file that exists.
int InitCommand(const std::string& root, const InitOptions& options, std::ostream& out,
                std::ostream& err);

}  // namespace zem::vakdata
