// The reminder-letter program. Without arguments it is the program the suite's menu starts:
// everything comes from the session it prepared (environment and configuration files). Exit
// code 0 at the normal end, 255 on a fault that makes running impossible; --help and
// --version answer before the terminal is touched, a bad command line exits 2.
#include <cstdio>
#include <iostream>
#include <string>

#include "platform/command_line.h"
#include "platform/cp850.h"
#include "platform/services.h"
#include "platform/terminal_console.h"
#include "platform/terminal_signals.h"
#include "program/main_sequence.h"
#include "program/unattended_run.h"

namespace {

constexpr const char* kHelp =
    "usage: zembralo [--help | --version | --run FILE [--json] | --reprint RUN]\n"
    "\n"
    "Sends reminder letters, or prints address labels, for the units whose receipts are\n"
    "outstanding. Started without arguments in a terminal of at least 80 x 25 it shows the\n"
    "parameter screen; Esc on its first field leaves. The session comes from the suite's\n"
    "menu: VAKROOT (the installation), VAKEXE (where VAKPRINT lives), VAKTMP (the work\n"
    "directory with Sessio.ini and NeraTerm.ini). See zembralo(1) and zembralo(5).\n"
    "\n"
    "--run FILE runs the mailing without a terminal: the parameters come from section\n"
    "[Tramesa] of FILE (Data, Model, DesDeFinca, DesDeUnitat, FinsAFinca, FinsAUnitat,\n"
    "Estat, MinimRebuts, MaximRebuts, MinimImport, MaximImport, Sortida, AmpladaEtiqueta,\n"
    "LiniesEtiqueta, EtiquetesPerPagina, PrimeraEtiqueta, as typed on the screen; a missing\n"
    "key takes the screen's default); the summary goes to standard output (--json: the run\n"
    "report),\n"
    "problems to standard error. Exit codes 0 done, 1 the run failed, 2 bad parameters.\n"
    "\n"
    "--reprint RUN  hands the print file kept for logged run RUN (ARXIU\\RUN in the\n"
    "               installation) to the spooler again, byte for byte, without the terminal.\n"
    "\n"
    "Exit codes: 0 the program ended normally; 1 the run to print again is not kept or the\n"
    "spooler failed; 2 bad arguments; 255 a fault that made running impossible (a missing or\n"
    "malformed screen form, no terminal).\n";

// The interactive program, as the suite's menu starts it.
int RunInTerminal(char* program_name) {
  zem::platform::InstallTerminalGuards(program_name);
  std::string error;
  auto console = zem::platform::TerminalConsole::Open(&error);
  if (!console) {
    std::fprintf(stderr, "zembralo: %s\n", error.c_str());
    return 255;
  }
  int code = 0;
  {
    zem::platform::HostServices services(console.get());
    code = zem::RunProgram();
  }
  console.reset();  // the terminal is the operator's again
  const std::string& fatal = zem::Program().FatalMessage;
  if (!fatal.empty()) {
    std::fprintf(stderr, "zembralo: %s\n", zem::platform::Cp850ToUtf8(fatal).c_str());
  }
  return code;
}

// --reprint RUN: a logged run's print file to the spooler again, without the terminal.
int Reprint(const std::string& run) {
  std::string summary;
  std::string problem;
  int code = 0;
  {
    zem::platform::HostServices services;
    code = zem::ReprintProgram(run, &summary, &problem);
  }
  if (!summary.empty()) std::printf("%s\n", zem::platform::Cp850ToUtf8(summary).c_str());
  if (!problem.empty()) {
    std::fprintf(stderr, "zembralo: %s\n", zem::platform::Cp850ToUtf8(problem).c_str());
  }
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zem::platform;
  // Options beyond --help and --version go into this list; the lines that act on them below.
  const CommandLineSpec syntax{
      "zembralo",
      "zembralo [--help | --version | --run FILE [--json] | --reprint RUN]",
      {{"run", true}, {"json", false}, {"reprint", true}},
      0,
      0};
  const CommandLine line = ParseCommandLine(syntax, argc, argv);
  const int answered = AnswerStandardRequests(syntax, line, kHelp, std::cout, std::cerr);
  if (answered >= 0) return answered;
  if (line.Has("run")) {
    // No terminal is touched: the services run headless.
    HostServices services;
    return zem::RunUnattended(line.Value("run"), line.Has("json"), std::cout, std::cerr);
  }
  if (line.Has("json")) return ReportUsageError(syntax, "--json goes with --run", std::cerr);
  if (line.Has("reprint")) return Reprint(line.Value("reprint"));
  return RunInTerminal(argv[0]);
}
