/*
 * Wraps one mailing run with its letter log. It opens the log and refuses the run when the log
 * cannot be read but the parameters need levels. Otherwise it chains a DunningSelection after the
 * run's own OnSelected, so that each kept unit gets its level before perform writes it. The run's
 * callback is put back afterwards, and letters are logged only when the run succeeded, the spooler
 * ran and the report lists units.
 */
#include "mailing/logged_run.h"

#include "mailing/dunning_selection.h"
#include "platform/services.h"
#include "startup/catalogue.h"

namespace zem {

LoggedRun RunWithLetterLog(MailingRun& run, const LetterLogSettings& settings,
                           const RunPerformer& perform) {
  LoggedRun result;
  const MailingParameters& parameters = run.parameters();
  // Taken before the run, so the logged moment is when the run began.
  const platform::WallTime moment = platform::Time().Now();
  LetterLog log(settings.LogName);
  const int16_t opened = log.Open();
  const bool needs_levels = parameters.TemplateByLevel || parameters.MinimumLevel > 1;
  if (opened != 0 && needs_levels) {
    result.Report.Problem =
        Translate("NO ES POT LLEGIR EL REGISTRE DE CARTES") + " (" + std::to_string(opened) + ")";
    result.Log.Status = opened;
    return result;
  }
  DunningSelection dunning(log, ReadLevelTemplates(settings.UserFile, settings.Language),
                           parameters);
  // Whatever else looks at the kept units (exclusions, say) goes first.
  const std::function<bool(SelectedUnit&)> before = run.OnSelected;
  // Captures locals of this call by reference, so it must not stay on the run; hence the restore
  // after perform.
  run.OnSelected = [&before, &dunning](SelectedUnit& unit) {
    return (!before || before(unit)) && dunning.Apply(unit);
  };
  result.Report = perform(run, log);
  run.OnSelected = before;

  const RunReport& report = result.Report;
  const bool reached_spooler = report.Succeeded() && report.SpoolerRan;
  if (!reached_spooler || report.Units.empty()) return result;
  RunLogContext context;
  context.LetterDate = parameters.LetterDate;
  context.Moment = moment;
  context.Device = run.resources().OutputDevice;
  context.Operator = settings.Operator;
  context.Root = settings.Root;
  context.PrintFile = report.PrintFile;
  result.Log = LogRun(log, platform::Files(), context, dunning.TakeEntries(report));
  return result;
}

}  // namespace zem
