/*
 * Parses the command line with getopt_long against a CommandLineSpec. --help, -h and --version are
 * always known, and each spec option gets its short letter or a key counted up from
 * kFirstOptionKey. The result is a CommandLine whose ask is run, help, version or usage error,
 * with the refusal text in problem. AnswerStandardRequests then acts on that ask: it prints help
 * or the version line, or writes a one-line usage refusal. It returns -1 only when the program
 * should go on to run. Option values are kept in the order typed, so a repeated option is recorded
 * more than once.
 */
#include "platform/command_line.h"

#include <getopt.h>

#include <ostream>

#include "zembralo_version.h"

namespace zem::platform {
namespace {

// Keys from 256 up cannot collide with a short option letter, which getopt_long returns as that
// character's value.
constexpr int kHelpKey = 256;  // option keys past any character
constexpr int kVersionKey = 257;
constexpr int kFirstOptionKey = 258;

// A word of the command line as a message line shows it: control bytes (a line end, an escape)
// become "?", so that the usage message stays one line and cannot steer the terminal.
std::string Shown(std::string word) {
  for (char& c : word) {
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  }
  return word;
}

std::string Plural(size_t count, const char* word) {
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

// The refusal of a wrong number of operands, or empty when the count fits.
std::string OperandProblem(const CommandLineSpec& syntax, size_t given) {
  // With min 1 and max 1, two operands give "takes 1 argument, not 2". With min 0 and max 2, three
  // give "takes 0 to 2 arguments, not 3".
  if (given >= syntax.min_operands && given <= syntax.max_operands) return std::string();
  if (syntax.max_operands == 0) return "takes no arguments";
  std::string wanted =
      syntax.min_operands == syntax.max_operands
          ? Plural(syntax.min_operands, "argument")
          : std::to_string(syntax.min_operands) + " to " + Plural(syntax.max_operands, "argument");
  return "takes " + wanted + ", not " + std::to_string(given);
}

}  // namespace

bool CommandLine::Has(const std::string& name) const {
  for (const auto& option : options) {
    if (option.first == name) return true;
  }
  return false;
}

// The last occurrence wins: "--run a --run b" yields "b". An option never given yields fallback.
std::string CommandLine::Value(const std::string& name, const std::string& fallback) const {
  std::string value = fallback;
  for (const auto& option : options) {
    if (option.first == name) value = option.second;
  }
  return value;
}

CommandLine ParseCommandLine(const CommandLineSpec& syntax, const std::vector<std::string>& args) {
  // getopt_long permutes the pointers of its argv, so it works on copies.
  std::vector<std::string> words;
  words.reserve(args.size() + 1);
  // getopt_long expects a program name at index 0, so the spec's name is put there in place of the
  // real argv[0].
  words.push_back(syntax.program);
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  std::vector<option> longs;
  std::string shorts = ":";  // a missing value answers ':' instead of '?'
  longs.push_back({"help", no_argument, nullptr, kHelpKey});
  longs.push_back({"version", no_argument, nullptr, kVersionKey});
  shorts += "h";
  for (size_t i = 0; i < syntax.options.size(); ++i) {
    const OptionSpec& spec_option = syntax.options[i];
    const int key = spec_option.short_name != 0 ? spec_option.short_name
                                                : kFirstOptionKey + static_cast<int>(i);
    longs.push_back({spec_option.name, spec_option.takes_value ? required_argument : no_argument,
                     nullptr, key});
    if (spec_option.short_name != 0) {
      shorts += spec_option.short_name;
      if (spec_option.takes_value) shorts += ':';
    }
  }
  // getopt_long stops reading the long option table at this all-null entry.
  longs.push_back({nullptr, 0, nullptr, 0});

  CommandLine line;
  const int argc = static_cast<int>(words.size());
  optind = 0;  // a fresh scan (GNU), also when called again in one process
  opterr = 0;  // the refusals are reported here, as one line
  int key;
  while ((key = getopt_long(argc, argv.data(), shorts.c_str(), longs.data(), nullptr)) != -1) {
    // For an unknown long option, optopt is 0, and the refusal names this word up to any "=". For
    // example, "--colour=red" reads "unknown option --colour". A spec option without a short
    // letter has a key of 256 or more, so a missing value for it is named the same way.
    const std::string word = optind > 0 && optind <= argc ? argv[optind - 1] : "";
    if (key == '?' || key == ':') {
      line.ask = CommandLine::Ask::kUsageError;
      const std::string named = optopt != 0 && optopt < kHelpKey
                                    ? "-" + std::string(1, static_cast<char>(optopt))
                                    : word.substr(0, word.find('='));
      line.problem = key == ':' ? "option " + Shown(named) + " needs a value"
                                : "unknown option " + Shown(named);
      return line;
    }
    if (key == 'h' || key == kHelpKey) {
      line.ask = CommandLine::Ask::kHelp;
      return line;
    }
    if (key == kVersionKey) {
      line.ask = CommandLine::Ask::kVersion;
      return line;
    }
    // Options are recorded by their long name even when typed as a short letter; a flag is
    // recorded with an empty value.
    for (size_t i = 0; i < syntax.options.size(); ++i) {
      const OptionSpec& spec_option = syntax.options[i];
      if (key == (spec_option.short_name != 0 ? spec_option.short_name
                                              : kFirstOptionKey + static_cast<int>(i))) {
        line.options.emplace_back(spec_option.name, optarg != nullptr ? optarg : "");
      }
    }
  }
  // By default GNU getopt_long moves operands behind the options it has read, so every word from
  // optind on is an operand, wherever it was typed.
  for (int i = optind; i < argc; ++i) line.operands.emplace_back(argv[i]);
  line.problem = OperandProblem(syntax, line.operands.size());
  if (!line.problem.empty()) line.ask = CommandLine::Ask::kUsageError;
  return line;
}

CommandLine ParseCommandLine(const CommandLineSpec& syntax, int argc, char** argv) {
  // The real argv[0] is skipped because the spec's program name takes its place; argc 0 gives an
  // empty list.
  return ParseCommandLine(syntax, std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
}

std::string VersionLine(const std::string& program) {
  return program + " " + kVersion;
}

int ReportUsageError(const CommandLineSpec& syntax, const std::string& problem, std::ostream& err) {
  // The problem passes through Shown, so a control byte carried over from a typed word cannot
  // break the one-line message.
  err << syntax.program << ": " << Shown(problem) << "; usage: " << syntax.usage << " ("
      << syntax.program << " --help explains)\n";
  return kExitUsage;
}

int AnswerStandardRequests(const CommandLineSpec& syntax, const CommandLine& line,
                           const std::string& help, std::ostream& out, std::ostream& err) {
  switch (line.ask) {
    case CommandLine::Ask::kHelp:
      out << help;
      return kExitSuccess;
    case CommandLine::Ask::kVersion:
      out << VersionLine(syntax.program) << "\n";
      return kExitSuccess;
    case CommandLine::Ask::kUsageError:
      return ReportUsageError(syntax, line.problem, err);
    case CommandLine::Ask::kRun:
      break;
  }
  // -1 is outside the exit codes the program returns, so the caller knows to carry on with its own
  // work.
  return -1;
}

}  // namespace zem::platform
