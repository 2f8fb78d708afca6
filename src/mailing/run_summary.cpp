/*
 * Words a run's results for the operator in the session's language: where the spooler put the
 * pages, a full run summary, and a short summary after a reprint. SpoolerDestination supplies the
 * closing sentence of both summaries.
 */
#include "mailing/run_summary.h"

#include "format/edit_mask.h"
#include "format/text_utils.h"
#include "startup/catalogue.h"

namespace zem {
std::string SpoolerDestination(const RunReport& report) {
  // Empty when the spooler did not run, so callers append nothing.
  if (!report.SpoolerRan) return {};
  if (report.SpoolerExit != 0) {
    // The spooler's own result line is preferred; the bare exit code is shown only when it gave
    // none, for example "-1" when it could not start.
    return Translate("LA IMPRESSI\xe0 HA FALLAT: ") + (report.SpoolerResult.empty()
                                                           ? std::to_string(report.SpoolerExit)
                                                           : report.SpoolerResult);
  }
  if (report.SpoolerOutcome == "saved") return Translate("DESAT A ") + report.SpoolerWhere;
  if (report.SpoolerOutcome == "queued") return Translate("ENVIAT A LA CUA ") + report.SpoolerWhere;
  if (report.SpoolerOutcome == "discarded") return Translate("VISTA PR\xd4VIA DESCARTADA");
  // Any other outcome, such as "nothing" or an empty one, shows the spooler's result line as it
  // came.
  return report.SpoolerResult;
}

std::string RunSummary(const RunReport& report, int32_t logged_run) {
  std::string text;
  if (report.Units.empty()) {
    text = Translate("CAP UNITAT DINS DELS L\xd6MITS");
  } else {
    const std::string written = report.Kind == OutputKind::kLetter
                                    ? Translate("CARTES ESCRITES: ")
                                    : Translate("ETIQUETES ESCRITES: ");
    // Units.size() serves as both the written count and the unit count, since each unit gets one
    // letter or label. The total is trimmed of the mask's blanks.
    text = written + std::to_string(report.Units.size()) + ", " + Translate("UNITATS: ") +
           std::to_string(report.Units.size()) + ", " + Translate("TOTAL: ") +
           TrimBlanks(FormatAmount("Z,ZZZ,ZZZ,ZZ9-", report.Total)) + ", " +
           Translate("P\xb7GINES: ") + std::to_string(report.Pages);
    // The run number is added only when the log kept the run, since it is the number to reprint it
    // by.
    if (logged_run > 0) text += ", " + Translate("TRAMESA N\xe9M. ") + std::to_string(logged_run);
  }
  // The problem and the destination are appended as further sentences, also when no unit was
  // selected.
  if (!report.Problem.empty()) text += ". " + report.Problem;
  const std::string destination = SpoolerDestination(report);
  if (!destination.empty()) text += ". " + destination;
  return text;
}

std::string ReprintSummary(int32_t run, const RunReport& spooled) {
  const std::string destination = SpoolerDestination(spooled);
  // Without a destination the text is just the run number.
  return Translate("TRAMESA N\xe9M. ") + std::to_string(run) +
         (destination.empty() ? "" : ". " + destination);
}

}  // namespace zem
