#pragma once

// The command lines of the product's programs, parsed alike: GNU long options
// ("--delimiter=';'" and "--delimiter ';'"), "--" ends the options, --help and --version in
// every program, and the same exit codes everywhere.
#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

namespace zem::platform {

// Exit codes shared by every program of the product.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;  // the work could not be done
inline constexpr int kExitUsage = 2;    // an unknown option or a wrong number of arguments

// One option besides --help and --version.
struct OptionSpec {
  const char* name;     // the long name, without "--"
  bool takes_value;     // "--name VALUE" or "--name=VALUE"
  char short_name = 0;  // "-x" as well, when not 0
};

// What a program (or one of its commands) accepts.
struct CommandLineSpec {
  std::string program;  // "vakdata"
  std::string usage;    // the synopsis after "usage: ", e.g. "vakhelp SOURCE.txt TOPIC.HLP"
  std::vector<OptionSpec> options;
  size_t min_operands = 0;
  size_t max_operands = 0;
};

// A parsed command line.
struct CommandLine {
  enum class Ask { kRun, kHelp, kVersion, kUsageError };
  Ask ask = Ask::kRun;
  std::vector<std::pair<std::string, std::string>> options;  // name and value, in order given
  std::vector<std::string> operands;
  std::string problem;  // why the line is refused (kUsageError)

  bool Has(const std::string& name) const;
  // The last value given for `name`, or `fallback` when the option is absent.
  std::string Value(const std::string& name, const std::string& fallback = "") const;
};

// Parses `args` (without the program name). Options may come before, between or after the
// operands; a wrong number of operands is a usage error too.
CommandLine ParseCommandLine(const CommandLineSpec& syntax, const std::vector<std::string>& args);
CommandLine ParseCommandLine(const CommandLineSpec& syntax, int argc, char** argv);

// "<program> <version>".
std::string VersionLine(const std::string& program);

// Writes the one-line usage message for `problem` and returns kExitUsage:
// "<program>: <problem>; usage: <usage> (<program> --help explains)".
int ReportUsageError(const CommandLineSpec& syntax, const std::string& problem, std::ostream& err);

// The answers every program gives alike: the help text on `out`, the version on `out`, or the
// usage error on `err`; returns the exit code, or -1 when the line asks for a run.
int AnswerStandardRequests(const CommandLineSpec& syntax, const CommandLine& line,
                           const std::string& help, std::ostream& out, std::ostream& err);

}  // namespace zem::platform
