/*
 * Runs a mailing with an operator review. It reads the exclusions, then selects units with
 * excluded ones kept in, and builds one proposal line per unit. It adds each line's dunning level
 * and last letter date from the letter log. The review list then offers actions that rescan a
 * unit's receipts or change the exclusions file, and finally only the units whose lines will be
 * sent are run. Units and lines are matched by index throughout, so both lists must keep the same
 * order.
 */
#include "mailing/run_review.h"

#include "format/dates.h"
#include "format/edit_mask.h"
#include "format/text_utils.h"
#include "mailing/dunning_levels.h"
#include "mailing/letter_log.h"
#include "mailing/receipt_scan.h"
#include "screen/message.h"
#include "startup/catalogue.h"
#include "startup/session.h"

namespace zem {
namespace {

// The record manager's status goes into the operator message, for example "(5)".
std::string FileProblem(int16_t status) {
  return Translate("NO ES POT ESCRIURE EL FITXER D'EXCLUSIONS ") + kExclusionsFileName + " (" +
         std::to_string(status) + ")";
}

// What the review asks of the run: the receipts of a unit (scanned again, so that a label run,
// which keeps none, shows them too) and the exclusions file's changes.
ReviewActions Actions(MailingRun& run) {
  ReviewActions actions;
  // Captures `run` by reference, so these actions must not be used after the MailingRun they were
  // built from is gone.
  actions.Receipts = [&run](const ProposalLine& line) {
    SelectedUnit unit;
    // The age limit stays at 0, so every receipt in the selected state is listed whatever its age.
    // The scan status is ignored, so a failed read shows a shorter list.
    ScanReceipts(run.resources().Files.Receipts, line.Unit,
                 TrimTrailingBlanks(run.parameters().StateSelector), true, unit);
    std::vector<std::string> texts;
    for (const SelectedReceipt& receipt : unit.Receipts) {
      std::string text(BlanksTrimmed(FormatDate(receipt.Date, 0, "dma")));
      // The date is padded to 11 columns so the amounts that follow line up.
      text.resize(11, ' ');
      texts.push_back(text + FormatAmount("Z,ZZZ,ZZZ,ZZ9-", receipt.Amount));
    }
    return texts;
  };
  actions.Exclude = [](ProposalLine& line, const std::string& until, const std::string& reason) {
    ExclusionFile file(true);
    const Exclusion exclusion{line.Unit, until, reason, Session().SessionDate};
    const int16_t status = file.Put(exclusion);
    // The line changes only after the file accepted the exclusion, so the list never marks a unit
    // that the file does not exclude.
    if (status != 0) return FileProblem(status);
    line.Excluded = true;
    line.ExcludedUntil = until;
    line.ExcludedReason = reason;
    return std::string();
  };
  actions.TakeBack = [](ProposalLine& line) {
    ExclusionFile file(false);
    const int16_t status = file.Remove(line.Unit);
    // As with Exclude, the line is cleared only once the file removal succeeded.
    if (status != 0) return FileProblem(status);
    line.Excluded = false;
    return std::string();
  };
  return actions;
}

}  // namespace

std::vector<ProposalLine> ProposalLines(const std::vector<SelectedUnit>& units,
                                        const std::map<std::string, Exclusion>& exclusions) {
  std::vector<ProposalLine> lines;
  lines.reserve(units.size());
  for (const SelectedUnit& unit : units) {
    ProposalLine line;
    line.Unit = unit.Code;
    line.Owner = unit.OwnerName;
    line.Count = unit.ReceiptCount;
    line.Total = unit.ReceiptTotal;
    // Only an exclusion keyed by exactly the unit's code marks the line.
    const auto found = exclusions.find(unit.Code);
    if (found != exclusions.end()) {
      line.Excluded = true;
      line.ExcludedUntil = found->second.Until;
      line.ExcludedReason = TrimTrailingBlanks(found->second.Reason);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

bool AddLetterLog(LetterLog& log, const std::vector<SelectedUnit>& units,
                  std::vector<ProposalLine>& lines) {
  // Without the log, every line keeps its default level and no last letter, and the review is told
  // so.
  if (log.Open() != 0) return false;
  const int highest =
      ReadLevelTemplates(Session().RootDir + "Nera.ini", Session().Language).Highest();
  std::vector<LoggedLetter> logged;
  // Stops at the shorter list, so mismatched lengths never index past either one.
  for (size_t i = 0; i < units.size() && i < lines.size(); ++i) {
    logged.clear();
    // A unit whose history cannot be read keeps its defaults, and the other units go on.
    if (log.UnitHistory(units[i].Code, &logged) != 0) continue;
    // The first of the unit's selected receipts is taken as the oldest debt; a unit with none
    // passes an empty date to HistorySince.
    const std::string oldest = units[i].Receipts.empty() ? "" : units[i].Receipts.front().Date;
    lines[i].Level = DunningLevel(HistorySince(logged, oldest), highest);
    // Walks the history from the back and takes the first entry that is a letter, skipping labels.
    for (auto letter = logged.rbegin(); letter != logged.rend(); ++letter) {
      if (!letter->IsLetter()) continue;
      lines[i].LastLetter = letter->LetterDate;
      break;
    }
  }
  return true;
}

std::vector<SelectedUnit> UnitsToSend(std::vector<SelectedUnit> units,
                                      const std::vector<ProposalLine>& lines) {
  std::vector<SelectedUnit> sent;
  // The by-value `units` is moved from, so the caller's vector is left untouched unless it was
  // itself moved in.
  for (size_t i = 0; i < units.size() && i < lines.size(); ++i) {
    if (WillBeSent(lines[i])) sent.push_back(std::move(units[i]));
  }
  return sent;
}

std::optional<RunReport> ReviewAndRun(MailingRun& run, LetterLog& log) {
  const std::string problem = run.ReadExclusions();
  if (!problem.empty()) {
    ShowMessageAndWait(12, problem);
    return std::nullopt;
  }
  // Set before Select, so excluded units come back marked in the proposal instead of being
  // dropped.
  run.KeepExcluded = true;
  std::vector<SelectedUnit> units = run.Select();
  std::vector<ProposalLine> lines = ProposalLines(units, run.Exclusions());
  const bool with_log = AddLetterLog(log, units, lines);
  // Going back from the review runs nothing and writes nothing.
  if (!RunReviewList(lines, with_log, Actions(run))) return std::nullopt;
  return run.Run(UnitsToSend(std::move(units), lines));
}

}  // namespace zem
