// The summary after a run, in the operator's language from the sample catalogue.
#include "mailing/run_summary.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "format/edit_mask.h"
#include "platform/cp850.h"
#include "platform/program_state.h"
#include "startup/catalogue.h"
#include "startup/session.h"
#include "support/fake_services.h"

namespace zem {
namespace {

// A run report of `units` units of 100.00 each, its spooler's answer as given.
RunReport Report(int units, OutputKind kind, int exit_code, const char* outcome, const char* where,
                 const char* result) {
  RunReport report;
  report.Kind = kind;
  // Each unit is 10000 hundredths, that is 100.00, of the report's kind, numbered from 1.
  for (int i = 0; i < units; ++i) report.Units.push_back({"", "", 1, 10000, kind, i + 1});
  report.Total = 10000.0 * units;
  report.Pages = units;
  report.OutputWritten = true;
  report.SpoolerRan = true;
  report.SpoolerExit = exit_code;
  report.SpoolerOutcome = outcome;
  report.SpoolerWhere = where;
  report.SpoolerResult = result;
  return report;
}

// An amount of whole units as the summary shows it (the decimal character is the session's).
std::string Amount(int units) {
  // Whole units are turned into hundredths, so Amount(300) formats 30000. Blanks are then trimmed
  // from both ends.
  const std::string text = FormatAmount("Z,ZZZ,ZZZ,ZZ9-", units * 100.0);
  return text.substr(text.find_first_not_of(' '),
                     text.find_last_not_of(' ') + 1 - text.find_first_not_of(' '));
}

TEST(RunSummaryTest, SaysWhatWasWrittenAndWhereItWent) {
  platform::FakeServices services;
  ResetProgramState();
  // The catalogue is installed under this root's LOCALE directory, which the summary is expected
  // to read.
  Session().RootDir = "C:\\VAK\\";
  // The sample catalogue is read from the source tree in binary mode, so its bytes reach the
  // conversion unchanged.
  std::ifstream in(std::string(ZEM_SOURCE_DIR) + "/sample/LOCALE/ZEMBRALO.LNG", std::ios::binary);
  std::stringstream catalogue;
  catalogue << in.rdbuf();
  services.files.MakeDir("/VAK");
  services.files.MakeDir("/VAK/LOCALE");
  // Installed as the sample installation has it: code page 850, CR LF.
  std::string installed;
  // The text is converted to code page 850. Each LF gets a CR before it and existing CRs are
  // dropped, so CR LF lines do not become CR CR LF.
  for (char c : platform::Utf8ToCp850(catalogue.str())) {
    if (c == '\n') installed += '\r';
    if (c != '\r') installed += c;
  }
  services.files.AddFile("/VAK/LOCALE/ZEMBRALO.LNG", installed);
  // The currency is set once before the cases, so Amount and RunSummary format with the same
  // settings.
  SetCurrency("a,E");
  const struct {
    const char* language;
    RunReport report;
    std::string expected;
    // A nonzero run number adds the run's number to the summary; zero leaves it out.
    int32_t logged_run = 0;
  } cases[] = {
      {"CAT", Report(3, OutputKind::kLetter, 0, "saved", "/w/vakprint.pdf", ""),
       "CARTES ESCRITES: 3, UNITATS: 3, TOTAL: " + Amount(300) +
           ", P\xb7GINES: 3. DESAT A /w/vakprint.pdf"},
      {"SPA", Report(3, OutputKind::kLetter, 0, "saved", "/w/vakprint.pdf", ""),
       "CARTAS ESCRITAS: 3, UNIDADES: 3, TOTAL: " + Amount(300) +
           ", P\xb5GINAS: 3. GUARDADO EN "
           "/w/vakprint.pdf"},
      {"SPA", Report(2, OutputKind::kLabel, 0, "queued", "lp-1", ""),
       "ETIQUETAS ESCRITAS: 2, UNIDADES: 2, TOTAL: " + Amount(200) +
           ", P\xb5GINAS: 2. ENVIADO A LA COLA lp-1"},
      {"CAT", Report(1, OutputKind::kLetter, 0, "discarded", "", ""),
       "CARTES ESCRITES: 1, UNITATS: 1, TOTAL: " + Amount(100) +
           ", P\xb7GINES: 1. VISTA PR\xd4VIA DESCARTADA"},
      {"CAT", Report(1, OutputKind::kLetter, 1, "", "", "no queue lp-9"),
       "CARTES ESCRITES: 1, UNITATS: 1, TOTAL: " + Amount(100) +
           ", P\xb7GINES: 1. LA IMPRESSI\xe0 HA FALLAT: "
           "no queue lp-9"},
      {"CAT", Report(0, OutputKind::kLetter, 0, "nothing", "", "nothing to print (0 pages)"),
       "CAP UNITAT DINS DELS L\xd6MITS. nothing to print (0 pages)"},
      {"SPA", Report(0, OutputKind::kLabel, 0, "nothing", "", ""),
       "NINGUNA UNIDAD DENTRO DE LOS L\xd6MITES"},
      {"CAT", Report(2, OutputKind::kLetter, 0, "saved", "/w/vakprint.pdf", ""),
       "CARTES ESCRITES: 2, UNITATS: 2, TOTAL: " + Amount(200) +
           ", P\xb7GINES: 2, TRAMESA N\xe9M. 12. DESAT A /w/vakprint.pdf",
       12},
      {"GLG", Report(1, OutputKind::kLabel, 0, "queued", "lp-1", ""),
       "ETIQUETAS ESCRITAS: 1, UNIDADES: 1, TOTAL: " + Amount(100) +
           ", P\xb5XINAS: 1, ENV\xd6O N\xe9M. 3. ENVIADO \xb5 COA lp-1",
       3},
  };
  // The language changes per case, so the same catalogue must give each summary in that language.
  // A zero-unit report shows the no-units message, followed by the spooler's result only when one
  // is given.
  for (const auto& c : cases) {
    Session().Language = c.language;
    EXPECT_EQ(RunSummary(c.report, c.logged_run), c.expected) << c.language;
  }
  // A run printed again: its number and where it went, or why the printing failed.
  Session().Language = "CAT";
  // A reprint summary starts with the run number, then gives where the output went or why printing
  // failed. An empty report gives the number alone.
  EXPECT_EQ(ReprintSummary(4, Report(0, OutputKind::kLetter, 0, "saved", "/w/vakprint.pdf", "")),
            "TRAMESA N\xe9M. 4. DESAT A /w/vakprint.pdf");
  EXPECT_EQ(ReprintSummary(4, Report(0, OutputKind::kLetter, 1, "", "", "no queue lp-9")),
            "TRAMESA N\xe9M. 4. LA IMPRESSI\xe0 HA FALLAT: no queue lp-9");
  EXPECT_EQ(ReprintSummary(4, RunReport{}), "TRAMESA N\xe9M. 4");
  // Resets again so that later tests do not see this test's language, currency or root directory.
  ResetProgramState();
}

}  // namespace
}  // namespace zem
