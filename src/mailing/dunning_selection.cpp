/*
 * Decides each kept unit's dunning level and template during a run and turns what it kept into log
 * entries afterwards. Apply runs once per selected unit and fills kept_ by unit code. TakeEntries,
 * called after the run, matches the report's units against kept_ and moves their receipt keys out.
 */
#include "mailing/dunning_selection.h"

#include "mailing/history_entries.h"
#include "mailing/template_names.h"

namespace zem {

// templates_ is declared before highest_, so it has already been moved in when Highest() reads it.
DunningSelection::DunningSelection(LetterLog& log, LevelTemplates templates,
                                   const MailingParameters& parameters)
    : log_(log),
      templates_(std::move(templates)),
      parameters_(parameters),
      highest_(templates_.Highest()) {}

bool DunningSelection::Apply(SelectedUnit& unit) {
  // The first receipt's date is taken as the oldest; with no receipts it is empty and every logged
  // letter counts.
  const std::string oldest = unit.Receipts.empty() ? std::string() : unit.Receipts.front().Date;
  const int16_t status = log_.UnitHistory(unit.Code, &history_);
  if (status != 0) {
    if (log_status_ == 0) log_status_ = status;
    // With the log unreadable the unit counts as never written to, so it gets level 1.
    history_.clear();
  }
  const LetterHistory history = HistorySince(history_, oldest);
  const int level = DunningLevel(history, highest_);
  if (level < parameters_.MinimumLevel) return false;

  Kept& kept = kept_[unit.Code];
  kept.Level = level;
  kept.Template = std::string(kLabelsKind);
  if (parameters_.Letters()) {
    const std::string by_level = parameters_.TemplateByLevel ? templates_.ForLevel(level) : "";
    if (!by_level.empty()) unit.TemplateName = by_level;
    kept.Template = unit.TemplateName.empty() ? parameters_.TemplateName : unit.TemplateName;
    // Whether a template names the history entries is looked up once per template name and then
    // cached.
    auto names = names_history_.find(kept.Template);
    if (names == names_history_.end()) {
      names =
          names_history_.emplace(kept.Template, TemplateNamesAny(kept.Template, kHistoryEntryNames))
              .first;
    }
    if (names->second) {
      AppendHistoryValues(unit.ExtraMergeValues, level, history, unit.ReceiptTotal);
    }
  }
  // The keys are cleared first, since a unit applied again reuses its Kept entry.
  kept.ReceiptKeys.clear();
  kept.ReceiptKeys.reserve(unit.Receipts.size());
  for (const SelectedReceipt& receipt : unit.Receipts) {
    kept.ReceiptKeys.push_back(receipt.Date + receipt.Sequence);
  }
  return true;
}

std::vector<RunLogEntry> DunningSelection::TakeEntries(const RunReport& report) {
  std::vector<RunLogEntry> entries;
  entries.reserve(report.Units.size());
  for (const UnitReport& unit : report.Units) {
    RunLogEntry entry;
    entry.UnitCode = unit.Code;
    entry.ReceiptCount = unit.ReceiptCount;
    entry.Total = static_cast<int64_t>(unit.ReceiptTotal);
    entry.FirstPage = unit.FirstPage;
    const auto found = kept_.find(unit.Code);
    if (found != kept_.end()) {
      entry.Level = found->second.Level;
      entry.Template = found->second.Template;
      // A run writes to a unit once: its keys are not needed again.
      entry.ReceiptKeys = std::move(found->second.ReceiptKeys);
    } else {
      entry.Template =
          unit.Kind == OutputKind::kLabel ? std::string(kLabelsKind) : parameters_.TemplateName;
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace zem
