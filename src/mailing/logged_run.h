#pragma once

#include <functional>
#include <string>

#include "mailing/mailing_run.h"
#include "mailing/run_log.h"

namespace zem {

// Where a session's runs find their letter log and level templates.
struct LetterLogSettings {
  std::string LogName = kLetterLogName;  // the log's data file
  std::string Root;                      // the installation root: ARXIU\ lies there
  std::string UserFile;                  // root + "Nera.ini": [Reclamacions]
  std::string Language;                  // the session's language code
  std::string Operator;                  // the operator's account name
};

// A run and what became of its log.
struct LoggedRun {
  RunReport Report;
  // Status 0 with Run 0: nothing to log (no output reached the spooler, or none was written).
  RunLogResult Log;
  bool LogFailed() const { return Log.Status != 0; }
  // The log could not be read for a run that needs levels: nothing was run (Report.Problem).
  bool Refused() const { return LogFailed() && !Report.OutputWritten && !Report.SpoolerRan; }
};

// Runs `run` with its letter log: as units are kept, each gets its level (and the template of
// its level, and the minimum level is applied) from the log; once the spooler returned for a
// run whose whole output reached it, the letters and labels written are logged with the print
// file kept. `perform` does the run itself (run.Run(), or a selection reviewed before Run(units))
// and is handed the run's log, from which a review reads what it shows of each unit's letters.
// A log that cannot be read refuses a run that needs levels (templates by level, a minimum
// level above 1); any other run goes on at level 1 and its log is then reported as failed.
using RunPerformer = std::function<RunReport(MailingRun&, LetterLog&)>;
LoggedRun RunWithLetterLog(MailingRun& run, const LetterLogSettings& settings,
                           const RunPerformer& perform);

}  // namespace zem
