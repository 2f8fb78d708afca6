// vakprint: the print spooler of the sample installation. Started without arguments after
// every mailing run, it finds the work directory the way the program does, reads the print
// file "vakprint.tmp" there and prints it where the print file's device says: a PDF file, a
// plain-text file, a printer queue, or a preview in the terminal.
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "format/config_file.h"
#include "format/label_sheets.h"
#include "platform/command_line.h"
#include "platform/services.h"
#include "platform/terminal_console.h"
#include "tools/vakprint/spool/spooler.h"

namespace {

constexpr const char* kHelp =
    "usage: vakprint [--help | --version | --sheets | --quiet | --outlines]\n"
    "\n"
    "Prints the work directory's print file vakprint.tmp. The work directory is VAKTMP, else\n"
    "the [Terminal] Dir of Sessio.ini in the current directory, else TERM. The print file's\n"
    "device (the session's Sortida) says where the pages go:\n"
    "  PDF or nothing   vakprint.pdf in the work directory\n"
    "  TXT              vakprint.txt in the work directory (UTF-8 plain text)\n"
    "  PANTALLA         a preview in the terminal, then print, save the PDF or discard\n"
    "  LPT1-LPT3, PRN   the default printer queue\n"
    "  any other name   the printer queue of that name\n"
    "Printed pages are also kept in vakprint.pdf. The paper is A4, or what PAPER or\n"
    "/etc/papersize names (letter); the print server is the system's (CUPS_SERVER).\n"
    "\n"
    "A labels print file names its sheet of labels; its PDF lays each label's text inside\n"
    "that label on the sheet's paper. --sheets lists the sheets known, one a line, separated\n"
    "by tabs: maker and product code, paper, labels across x down, label width x height,\n"
    "left and top of the first label, horizontal and vertical pitch (lengths in mm). They\n"
    "come built in and from gLabels template files (*.xml) in\n"
    "$XDG_CONFIG_HOME/libglabels/templates (else ~/.config/libglabels/templates), which\n"
    "come first, and in the folders the glabels-data package installs. --outlines draws\n"
    "each label's edge too: printed on plain paper and held against a sheet, it shows\n"
    "whether the text lands inside the labels.\n"
    "\n"
    "Every run leaves its result in vakprint.res in the work directory, four lines: the exit\n"
    "code, where the pages went (saved, queued, discarded, nothing, or empty), the file or\n"
    "queue, and the one-line result. --quiet (the program's runs) writes nothing to the\n"
    "terminal.\n"
    "\n"
    "Exit codes: 0 the pages went where the device says (or the preview's choice);\n"
    "1 the print file is missing, unreadable or incomplete, an output could not be written,\n"
    "or the printer queue or server could not take the job (the PDF is kept); 2 bad arguments.\n";

// A directory value gets a trailing "\" unless it is empty or already ends in "\" or ":".
std::string Normalised(std::string dir) {
  if (!dir.empty() && dir.back() != '\\' && dir.back() != ':') dir += '\\';
  return dir;
}

// VAKTMP; else the session file's [Terminal] Dir (the session file then read from the current
// directory); else TERM.
std::string WorkDirectory() {
  std::string work = Normalised(zem::platform::Env().Get("VAKTMP"));
  if (!work.empty()) return work;
  std::string terminal = zem::ReadConfigValue("Sessio.ini", "Terminal", "Dir");
  if (terminal.empty()) terminal = zem::platform::Env().Get("TERM");
  return Normalised(terminal);
}

// --sheets: the catalogue on standard output, what it had to leave out on standard error.
int ListSheets() {
  const zem::SheetCatalogue catalogue = zem::LoadSheetCatalogue(zem::DefaultSheetSources());
  for (const zem::LabelSheetSpec& sheet : catalogue.sheets) {
    std::printf("%s\n", zem::SheetListingLine(sheet).c_str());
  }
  for (const std::string& refused : catalogue.refused) {
    std::fprintf(stderr, "vakprint: %s; left out\n", refused.c_str());
  }
  if (!catalogue.unsupported.empty()) {
    std::fprintf(stderr,
                 "vakprint: %zu sheets of round labels or of labels in several grids left out\n",
                 catalogue.unsupported.size());
  }
  return zem::platform::kExitSuccess;
}

// The result for the program that started the spooler, in the work directory's vakprint.res
// (written whole or not at all): exit code, outcome, where, and the one-line result (what was
// done, else the problem that stopped it).
void WriteResultFile(const std::string& work_dir, const zem::vakprint::SpoolReport& report) {
  std::string line = report.done;
  if (line.empty() || report.exit_code != 0) {
    // The failure is the last message; warnings come before it.
    std::string errors = report.errors;
    while (!errors.empty() && errors.back() == '\n') errors.pop_back();
    const size_t last = errors.find_last_of('\n');
    line = last == std::string::npos ? errors : errors.substr(last + 1);
  }
  const std::string prefix = "vakprint: ";
  if (line.compare(0, prefix.size(), prefix) == 0) line.erase(0, prefix.size());
  const std::string text = std::to_string(report.exit_code) + "\n" + report.outcome + "\n" +
                           report.where + "\n" + line + "\n";
  auto file = zem::platform::Files().OpenReplacement(work_dir + "vakprint.res");
  if (!file || !file->Write(text) || !file->Close()) {
    std::fprintf(stderr, "vakprint: cannot write the result file vakprint.res\n");
  }
}

}  // namespace

// Fontconfig keeps its font cache for the life of the process; in a build with the leak checker
// that cache is not reported as the spooler's leak. (Ignored in every other build.)
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\n";
}
// Nor does the leak checker count those suppressions on standard error at exit: started by the
// program with --quiet, the spooler writes nothing there.
extern "C" const char* __lsan_default_options() {
  return "print_suppressions=0";
}

int main(int argc, char** argv) {
  const zem::platform::CommandLineSpec syntax{
      "vakprint",
      "vakprint [--help | --version | --sheets | --quiet | --outlines]",
      {{"sheets", false}, {"quiet", false}, {"outlines", false}},
      0,
      0};
  const zem::platform::CommandLine line = zem::platform::ParseCommandLine(syntax, argc, argv);
  const int answered =
      zem::platform::AnswerStandardRequests(syntax, line, kHelp, std::cout, std::cerr);
  if (answered >= 0) return answered;
  zem::platform::HostEnvironment env;
  zem::platform::HostFileSystem files;
  zem::platform::HostClock clock;
  zem::platform::Services& services = zem::platform::Current();
  services.env = &env;
  services.files = &files;
  services.clock = &clock;
  if (line.Has("sheets")) return ListSheets();

  std::unique_ptr<zem::platform::TerminalConsole> console;
  zem::vakprint::CupsQueues queues;
  zem::vakprint::SpoolJob job;
  job.work_dir = WorkDirectory();
  job.queues = &queues;
  job.paper = zem::vakprint::SystemPaper();
  job.sheet_sources = zem::DefaultSheetSources();
  job.label_outlines = line.Has("outlines");
  job.open_screen = [&](std::string* why) {
    console = zem::platform::TerminalConsole::Open(why);
    services.console = console.get();
    return console != nullptr;
  };
  const zem::vakprint::SpoolReport report = zem::vakprint::Spool(job);
  console.reset();  // gives the terminal back before the messages
  WriteResultFile(job.work_dir, report);
  if (line.Has("quiet")) return report.exit_code;
  std::fputs(report.errors.c_str(), stderr);
  if (!report.done.empty()) std::printf("%s\n", report.done.c_str());
  return report.exit_code;
}
