#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "mailing/dunning_levels.h"
#include "mailing/letter_log.h"
#include "mailing/mailing_parameters.h"
#include "mailing/run_log.h"
#include "mailing/run_report.h"
#include "mailing/selected_unit.h"

namespace zem {

// The dunning side of a run. As the walk keeps each unit (MailingRun::OnSelected): its level
// from the letter log, the template of that level when the run asks for templates by level,
// the merge values of its history, and no letter at all below the run's minimum level. After
// the run: the log entries of what it wrote.
class DunningSelection {
 public:
  DunningSelection(LetterLog& log, LevelTemplates templates, const MailingParameters& parameters);

  // Gives the unit its level, template and history values (when its template names them); false
  // drops it (below the minimum level). A log that cannot be read counts as empty and is remembered
  // (LogStatus).
  bool Apply(SelectedUnit& unit);

  // 0, or the status of the first read of the log that failed.
  int16_t LogStatus() const { return log_status_; }

  // The log entries of the units the report says were written, in its order. What the
  // selection kept for them goes into the entries (asked once, after the run).
  std::vector<RunLogEntry> TakeEntries(const RunReport& report);

 private:
  struct Kept {
    int Level = 1;
    std::string Template;
    std::vector<std::string> ReceiptKeys;
  };

  LetterLog& log_;
  LevelTemplates templates_;
  const MailingParameters& parameters_;
  int highest_;
  int16_t log_status_ = 0;
  std::vector<LoggedLetter> history_;  // room reused from unit to unit
  std::map<std::string, Kept> kept_;   // by unit code
  // Whether each template met names the history's merge entries (they cost a letter time).
  std::map<std::string, bool> names_history_;
};

}  // namespace zem
