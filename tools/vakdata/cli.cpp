/*
 * Turns the tool's argument list into one call of a command function. A table keyed by command
 * name gives each command its operand counts, its options, a usage line and a help text.
 * RunVakdata first answers the requests that come before any command (--help, --version, "help
 * [command]"). It then looks the command up, builds a CommandLineSpec from its entry, parses the
 * remaining arguments with it and hands the operands and options to the matching function of
 * commands.h. The general usage text is built from the same table, though RunVakdata still names
 * each command to call it.
 */
#include <iostream>
#include <map>
#include <ostream>

#include "platform/command_line.h"
#include "platform/install_paths.h"
#include "platform/services.h"
#include "tools/vakdata/commands.h"
#include "tools/vakdata/init_command.h"

namespace zem::vakdata {
namespace {

using platform::CommandLine;
using platform::CommandLineSpec;
using platform::OptionSpec;

// The options of the commands that read or write CSV.
const std::vector<OptionSpec> kCsvOptions = {{"delimiter", true}, {"decimal", true}};
// The second member marks options that take a value: --group NAME does, while --complete is a
// flag, as --bom is below.
const std::vector<OptionSpec> kInitOptions = {{"complete", false}, {"group", true}};
// Export repeats the CSV options and adds the --bom flag; import keeps kCsvOptions, so only export
// declares --bom.
const std::vector<OptionSpec> kExportOptions = {
    {"delimiter", true}, {"decimal", true}, {"bom", false}};

// One entry of the command table: what the parser is told about the command, and the text shown to
// the user.
struct Command {
  size_t arguments;
  // Operands beyond `arguments` that may be left out; the spec admits from arguments to arguments
  // + optional_arguments, so export takes 2 or 3.
  size_t optional_arguments;
  const std::vector<OptionSpec>* options;  // besides --help; null for none
  const char* usage;
  const char* help;
};

// Built once on first use and shared by parsing, help and usage. Being a std::map, it iterates in
// name order, so Usage lists create, dict, export, import, init, load, stat, unload whatever order
// the entries are written in.
const std::map<std::string, Command>& Commands() {
  static const std::map<std::string, Command> commands = {
      {"create",
       {2, 0, nullptr, "vakdata create <file.dat> <dictionary.xdf>",
        "Creates an empty data file from a dictionary. An existing file is left alone."}},
      {"dict",
       {2, 0, nullptr, "vakdata dict <keys-description> <out.xdf>",
        "Builds a dictionary from a key description: lines \"record N\", \"page N\",\n"
        "\"key N: first-last[ binary|alt], ...[ dup][ mod]\" (byte positions from 1 to 65535)\n"
        "and \"collating upper\" for \"alt\" segments; \"#\" starts a comment."}},
      {"import",
       {3, 0, &kCsvOptions,
        "vakdata import [--delimiter C] [--decimal C] <file.dat> <layout> <data.csv|->",
        "Adds the records of a UTF-8 CSV file (header line = the layout's field names;\n"
        "\"-\" reads standard input). Every row is checked first: a bad value (an empty key\n"
        "field, a control character in a text, a character code page 850 lacks) is reported\n"
        "with its line and field and nothing is imported. The records then go in as one\n"
        "transaction: when the record manager refuses one (a duplicate key), or the import\n"
        "is interrupted, none of them is added.\n"
        "--delimiter C separates values with C (\";\" as spreadsheets write in Catalan and\n"
        "Spanish settings); --decimal C writes amounts with C (\",\") as decimal character."}},
      {"export",
       {2, 1, &kExportOptions,
        "vakdata export [--delimiter C] [--decimal C] [--bom] <file.dat> <layout> [<out.csv>|-]",
        "Writes the records in key order as UTF-8 CSV to a file, or to standard output when\n"
        "none (or \"-\") is named. A file appears only once it is complete; a failed write is\n"
        "reported and leaves any earlier file as it was. --bom starts the text with the UTF-8\n"
        "byte order mark that spreadsheets look for; --delimiter and --decimal as on import."}},
      {"load",
       {2, 0, nullptr, "vakdata load <file.dat> <unload-file>",
        "Adds the records of an unload file of the earlier record manager: each record is its\n"
        "length in decimal digits, a comma, that many bytes, then CR LF; Ctrl-Z or the end of\n"
        "the file ends it. Every record is checked first (a length other than the file's\n"
        "record length, a length that is not a number, a missing CR LF, a cut record) and\n"
        "reported with its number and byte offset; the records then go in as one transaction,\n"
        "all or nothing, as on import."}},
      {"unload",
       {2, 0, nullptr, "vakdata unload <file.dat> <out>",
        "Writes every record in key order in that unload form, ended by Ctrl-Z. The file\n"
        "appears only once it is complete; loading it into an empty file and unloading that\n"
        "gives the same bytes."}},
      {"init",
       {1, 0, &kInitOptions, "vakdata init [--complete] [--group NAME] <dir>",
        "Makes an empty, working installation in <dir> from the installed shared files:\n"
        "the folders, the dictionaries and empty data files, the screen form, catalogue,\n"
        "help, letter templates and letterhead template, Nera.ini with the letterhead lines\n"
        "([Administrador]) to fill in, the operators' work-directory templates (TMP) and\n"
        "EXE/VAKPRINT reaching the installed spooler. A folder that already holds an\n"
        "installation is refused unless --complete is given, which adds only what is\n"
        "missing; no existing file is ever replaced.\n"
        "--group NAME gives the tree to that group: folders setgid and group-writable,\n"
        "files group-writable, so every account of the group shares the data (give the\n"
        "accounts umask 002)."}},
      {"stat",
       {1, 0, nullptr, "vakdata stat <file.dat>",
        "Shows record length, page size, keys with their segments, and record count."}},
  };
  return commands;
}

// The tool as a whole: a command, or --help / --version.
const CommandLineSpec& ToolSpec() {
  // No options and no operands of its own: it is parsed only when the first argument starts with
  // "-" or there is none, and it names the tool in usage-error reports.
  static const CommandLineSpec syntax{
      "vakdata", "vakdata COMMAND [OPTION]... ARGUMENT...", {}, 0, 0};
  return syntax;
}

std::string Usage() {
  std::string text = "usage:\n";
  // Each table entry adds one indented usage line, in the map's name order; the layout grammar,
  // the help and version hints and the exit codes follow once at the end.
  for (const auto& [name, command] : Commands()) text += std::string("  ") + command.usage + "\n";
  text +=
      "Layouts: lines \"record N\" and \"field <name> <offset from 0> text N | digits N |\n"
      "date | amount\". \"vakdata help <command>\" explains a command; \"vakdata --version\"\n"
      "names this version. Options may also be written --delimiter=';'; \"--\" ends them.\n"
      "Exit codes: 0 done, 1 the command failed (bad data, a file it cannot read or write),\n"
      "2 bad arguments.\n";
  return text;
}

// The answer to both "vakdata help <command>" and "<command> --help": the usage line, then the
// help text, each ended by a newline.
std::string CommandHelp(const Command& command) {
  return std::string("usage: ") + command.usage + "\n" + command.help + "\n";
}

// Reads the CSV options of a parsed command line; false with a message for a bad value.
bool TakeCsvOptions(const CommandLine& line, CsvFormat* format, std::ostream& err) {
  // The first bad value stops the loop with a message and false. --decimal accepts only "." or
  // ","; --delimiter accepts one character other than a double quote, CR or LF, the characters CSV
  // quoting and line breaks use; --bom ignores its value. For example --delimiter=';' sets
  // Delimiter to ';', while --decimal=; fails with "--decimal takes "." or ",", not ";"".
  for (const auto& [name, value] : line.options) {
    if (name == "bom") {
      format->Bom = true;
    } else if (name == "decimal" && (value == "." || value == ",")) {
      format->Decimal = value[0];
    } else if (name == "delimiter" && value.size() == 1 && value != "\"" && value != "\r" &&
               value != "\n") {
      format->Delimiter = value[0];
    } else {
      err << "vakdata: --" << name << " takes "
          << (name == "decimal" ? "\".\" or \",\"" : "one character other than a quote")
          << ", not \"" << value << "\"\n";
      return false;
    }
  }
  return true;
}

// Where init takes its files from: beside this program once installed, or the source tree.
InitOptions InstallOptions(const CommandLine& line) {
  // The share directory is searched for from the running program's path, and BinDir is that path
  // up to its last slash, so /opt/x/bin/vakdata gives /opt/x/bin.
  const std::string program = platform::ProgramPath();
  InitOptions options;
  options.Complete = line.Has("complete");
  options.Group = line.Value("group");
  options.ShareDir = platform::FindShareDir(program, platform::Files());
  options.BinDir = program.substr(0, program.rfind('/'));
  return options;
}

}  // namespace

int RunVakdata(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Standard input serves an import from "-"; the other overload lets a caller supply any stream
  // instead.
  return RunVakdata(args, std::cin, out, err);
}

int RunVakdata(const std::vector<std::string>& given, std::istream& in, std::ostream& out,
               std::ostream& err) {
  // Before the command: only --help, --version or "help [command]".
  const bool help = !given.empty() && given[0] == "help";
  // An empty list, or a first argument that is an option, is parsed against the tool's own spec
  // rather than any command's.
  if (given.empty() || given[0].starts_with("-")) {
    CommandLine line = platform::ParseCommandLine(ToolSpec(), given);
    // With no arguments at all the parse result is replaced by a usage error, so bare "vakdata"
    // reports "no command given".
    if (given.empty()) line = {CommandLine::Ask::kUsageError, {}, {}, "no command given"};
    const int answered = platform::AnswerStandardRequests(ToolSpec(), line, Usage(), out, err);
    // A negative result from AnswerStandardRequests becomes exit code 2.
    return answered >= 0 ? answered : kExitUsage;
  }
  // "help" alone prints the general usage to out and succeeds.
  if (help && given.size() == 1) {
    out << Usage();
    return kExitOk;
  }
  // After "help" the command name is the second word; any words after it are not looked at.
  const std::string& name = help ? given[1] : given[0];
  auto found = Commands().find(name);
  // An unknown name, after "help" or on its own, is a usage error reported against the tool's
  // spec.
  if (found == Commands().end()) {
    return platform::ReportUsageError(ToolSpec(), "unknown command \"" + name + "\"", err);
  }
  const Command& command = found->second;
  if (help) {
    out << CommandHelp(command);
    return kExitOk;
  }
  // The command's own spec: "vakdata <name>" in messages, the table's options (none when the entry
  // holds null), and from `arguments` to `arguments + optional_arguments` operands.
  const CommandLineSpec syntax{"vakdata " + name, command.usage,
                               command.options ? *command.options : std::vector<OptionSpec>{},
                               command.arguments, command.arguments + command.optional_arguments};
  const CommandLine line =
      platform::ParseCommandLine(syntax, std::vector<std::string>(given.begin() + 1, given.end()));
  if (line.ask == CommandLine::Ask::kHelp) {
    out << CommandHelp(command);
    return kExitOk;
  }
  // --version after a command prints the same version line as before one.
  if (line.ask == CommandLine::Ask::kVersion) {
    out << platform::VersionLine("vakdata") << "\n";
    return kExitOk;
  }
  if (line.ask == CommandLine::Ask::kUsageError) {
    return platform::ReportUsageError(syntax, line.problem, err);
  }
  // Init is dispatched before TakeCsvOptions, which would refuse its --complete and --group as bad
  // CSV options.
  if (name == "init") return InitCommand(line.operands[0], InstallOptions(line), out, err);
  CsvFormat format;
  // Only import and export declare CSV options; for the other commands the format keeps its
  // defaults.
  if (!TakeCsvOptions(line, &format, err)) return kExitUsage;
  // The operand indexes below follow the counts in each command's table entry: import has three,
  // export two or three.
  const std::vector<std::string>& args = line.operands;
  if (name == "create") return CreateCommand(args[0], args[1], out, err);
  if (name == "dict") return DictCommand(args[0], args[1], out, err);
  if (name == "import") return ImportCommand(args[0], args[1], args[2], out, err, format, &in);
  if (name == "export") {
    // Without a third operand export gets an empty path, which it treats like "-" and writes to
    // out.
    return ExportCommand(args[0], args[1], args.size() > 2 ? args[2] : "", out, err, format);
  }
  if (name == "load") return LoadCommand(args[0], args[1], out, err);
  if (name == "unload") return UnloadCommand(args[0], args[1], out, err);
  // Every other name in the table is handled above, so only stat reaches here.
  return StatCommand(args[0], out, err);
}

}  // namespace zem::vakdata
