#pragma once

#include <optional>
#include <string>
#include <vector>

#include "forms/review_list.h"
#include "mailing/exclusions.h"
#include "mailing/letter_log.h"
#include "mailing/mailing_run.h"
#include "mailing/run_report.h"

namespace zem {

// A run with a review before printing: the walk selects without writing anything (the units
// kept out by an exclusion included, marked), the operator reviews the proposal, and the
// output is produced and spooled for the lines left in. Nothing when the operator goes back
// with Esc, or when the exclusions cannot be read (said to the operator).
// The review shows each unit's level and last letter from `log`.
std::optional<RunReport> ReviewAndRun(MailingRun& run, LetterLog& log);

// The review's lines for a selection: one per unit, in its order, marked excluded where an
// exclusion in force names the unit.
std::vector<ProposalLine> ProposalLines(const std::vector<SelectedUnit>& units,
                                        const std::map<std::string, Exclusion>& exclusions);

// From the letter log, each line's level (1 + the letters logged about the debt since its
// oldest selected receipt, no higher than the highest configured level) and the date of its
// last letter. False, leaving the lines as they are, when the log cannot be opened.
bool AddLetterLog(LetterLog& log, const std::vector<SelectedUnit>& units,
                  std::vector<ProposalLine>& lines);

// The units of `units` whose lines will be sent (the two lists run in step).
std::vector<SelectedUnit> UnitsToSend(std::vector<SelectedUnit> units,
                                      const std::vector<ProposalLine>& lines);

}  // namespace zem
