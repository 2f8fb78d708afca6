// vakhelp: builds a text help file ("AJUDA\<topic>.HLP") from its readable source.
//   vakhelp SOURCE.txt TOPIC.HLP

#include <iostream>
#include <string>
#include <vector>

#include "platform/command_line.h"
#include "platform/files.h"
#include "tools/vakhelp/help_source.h"

namespace {

// The help text shown for --help; the exit codes it lists are the ones main returns.
constexpr const char* kHelp =
    "usage: vakhelp SOURCE.txt TOPIC.HLP\n"
    "\n"
    "Builds the fixed-length help file TOPIC.HLP that the program shows with F1 from its\n"
    "readable UTF-8 source (see vakhelp(1) for the source's form). The help file is written\n"
    "only when the whole source is sound; every fault is reported with its line.\n"
    "\n"
    "Exit codes: 0 written; 1 the source cannot be read, holds faults, or the help file\n"
    "cannot be written; 2 bad arguments.\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace zem::platform;
  const CommandLineSpec syntax{"vakhelp", "vakhelp SOURCE.txt TOPIC.HLP", {}, 2, 2};
  const CommandLine line = ParseCommandLine(syntax, argc, argv);
  // A result of zero or more means the request was answered (help, version or bad arguments) and
  // is returned as the exit code. Otherwise both operands are present.
  const int answered = AnswerStandardRequests(syntax, line, kHelp, std::cout, std::cerr);
  if (answered >= 0) return answered;
  const std::string& source_path = line.operands[0];
  const std::string& help_path = line.operands[1];

  HostFileSystem files;
  std::string source;
  if (!files.ReadFile(source_path, &source)) {
    std::cerr << "vakhelp: cannot read " << source_path << "\n";
    return kExitFailure;
  }
  std::string help;
  std::vector<std::string> errors;
  // Every fault found is printed, each prefixed with the source path, and nothing is written.
  if (!zem::vakhelp::BuildHelpFile(source, &help, &errors)) {
    for (const std::string& error : errors) std::cerr << source_path << ": " << error << "\n";
    return kExitFailure;
  }
  // All or nothing: a failed write leaves an earlier help file as it was.
  auto out = files.OpenReplacement(help_path);
  // Close runs even after a failed write. A fault in opening, writing or closing gives exit 1.
  const bool written = out != nullptr && out->Write(help);
  if (out == nullptr || !out->Close() || !written) {
    std::cerr << "vakhelp: cannot write " << help_path << "\n";
    return kExitFailure;
  }
  return kExitSuccess;
}
