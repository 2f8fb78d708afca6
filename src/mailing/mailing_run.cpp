#include "mailing/mailing_run.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "format/edit_mask.h"
#include "format/text_utils.h"
#include "mailing/address_lines.h"
#include "mailing/label_sheet.h"
#include "mailing/print_file.h"
#include "mailing/receipt_scan.h"
#include "mailing/spooler_call.h"
#include "platform/services.h"
#include "screen/message.h"
#include "startup/catalogue.h"
#include "storage/file_table.h"
#include "storage/record_ops.h"
#include "storage/suite_records.h"

namespace zem {
namespace {

// Byte-wise comparison of the first `length` bytes (shorter texts padded with NUL bytes), the
// order of packed codes.
int CompareCodes(std::string_view a, std::string_view b, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    const auto left = static_cast<unsigned char>(i < a.size() ? a[i] : '\0');
    const auto right = static_cast<unsigned char>(i < b.size() ? b[i] : '\0');
    if (left != right) return left < right ? -1 : 1;
  }
  return 0;
}

}  // namespace

// The output of a run under way: the print file opened, the amounts in the printing currency,
// the letters' merge data file or the label sheet; the report filled unit by unit.
class MailingRun::Output {
 public:
  Output(const MailingRun& run, RunReport& report) : run_(run), report_(report) {
    const MailingParameters& parameters = run.parameters_;
    report.Kind = parameters.Letters() ? OutputKind::kLetter : OutputKind::kLabel;
    // The messages name the print file as the host knows it.
    report.PrintFile = platform::Files().HostPath(PrintFilePath());
    // A print file that cannot be written must not reach the spooler: it would print whatever
    // an earlier run left in the work directory, or half of this run, as if all were well.
    if (!OpenPrintFile(run.resources_.OutputDevice)) {
      Fail(Translate("NO ES POT CREAR EL FITXER D'IMPRESSI\xe0 ") + report.PrintFile);
      return;
    }
    open_ = true;
    SetCurrency("p");
    if (parameters.Letters()) {
      letters_.emplace(run.resources_.Letterhead, parameters.LetterDate, run.merge_,
                       [&run](const std::string& text) { run.Tell(text); });
    } else {
      labels_.emplace(parameters);
    }
  }

  bool open() const { return open_ && !stopped_; }

  // Writes the unit's letter or label; false when a letter could not be produced (it would
  // fail the same way for every further unit, each time with a message to acknowledge: the
  // run stops there).
  bool Write(const SelectedUnit& unit) {
    if (!open()) return false;
    UnitReport line{unit.Code,         unit.OwnerName, unit.ReceiptCount,
                    unit.ReceiptTotal, report_.Kind,   0};
    if (labels_) {
      line.FirstPage = labels_->Add(unit.AddressLines);
    } else {
      // Every letter begins a new first page.
      line.FirstPage = Printing().PagesBegun + 1;
      const std::string& name =
          unit.TemplateName.empty() ? run_.parameters_.TemplateName : unit.TemplateName;
      if (!letters_->Write(unit, name)) {
        stopped_ = true;
        return false;
      }
    }
    report_.Units.push_back(std::move(line));
    report_.Receipts += unit.ReceiptCount;
    report_.Total += unit.ReceiptTotal;
    return true;
  }

  // Ends the output: the last label row, the merge data file and the print file closed.
  void End() {
    if (!open_) return;
    if (labels_) labels_->Finish();
    if (letters_) letters_->Close();
    SetCurrency("");
    report_.Pages = Printing().PagesBegun;
    if (!ClosePrintFile()) {
      Fail(Translate("NO S'HA POGUT ESCRIURE TOT EL FITXER D'IMPRESSI\xe0 ") + report_.PrintFile);
      return;
    }
    report_.OutputWritten = true;
    if (stopped_) report_.Problem = Translate("NO S'HAN POGUT ESCRIURE TOTES LES CARTES");
  }

 private:
  void Fail(const std::string& text) {
    report_.Problem = text;
    run_.Tell(text);
  }

  const MailingRun& run_;
  RunReport& report_;
  bool open_ = false;
  bool stopped_ = false;
  std::optional<LetterWriter> letters_;
  std::optional<LabelSheet> labels_;
};

MailingRun::MailingRun(MailingParameters parameters, MailingResources resources, MergeEngine& merge)
    : parameters_(std::move(parameters)), resources_(std::move(resources)), merge_(merge) {}

void MailingRun::Tell(const std::string& text) const {
  if (resources_.Tell) {
    resources_.Tell(text);
  } else {
    ShowMessageAndWait(12, text);
  }
}

std::string MailingRun::ReadExclusions() {
  if (exclusions_problem_) return *exclusions_problem_;
  exclusions_problem_.emplace();
  if (!resources_.HonourExclusions) return {};
  ExclusionFile file(false);
  if (!file.usable()) {
    *exclusions_problem_ = Translate("NO ES POT LLEGIR EL FITXER D'EXCLUSIONS ") +
                           kExclusionsFileName + " (" + std::to_string(file.status()) + ")";
    return *exclusions_problem_;
  }
  excluded_ = file.Active(parameters_.LetterDate);
  return {};
}

bool MailingRun::ReadFailed(int16_t status, const char* file_name) {
  if (status == kStatusOk || status == kStatusEndOfFile || status == kStatusKeyNotFound) {
    return false;
  }
  if (walk_problem_.empty()) {
    walk_problem_ = Translate("NO ES POT LLEGIR EL FITXER DE DADES ") + file_name + " (" +
                    std::to_string(status) + ")";
  }
  return true;
}

void MailingRun::ReportWalkProblem(RunReport& report) const {
  if (walk_problem_.empty() || !report.Problem.empty()) return;
  report.Problem = walk_problem_;
  Tell(walk_problem_);
}

void MailingRun::Walk(const std::function<bool(SelectedUnit&)>& visit) {
  walk_problem_.clear();
  // Units that must be left out cannot be told: nothing is kept.
  if (!ReadExclusions().empty()) return;
  const MailingParameters& p = parameters_;
  const MailingFiles& files = resources_.Files;
  const std::string wanted = TrimTrailingBlanks(p.StateSelector);
  bool stopped = false;
  int16_t property_status = FindByKey(files.Properties, 0, p.FirstCode.substr(0, 2), 1);
  while (property_status == 0 && !stopped) {
    property_.assign(RecordArea(files.Properties));
    const std::string_view property_code = std::string_view(property_).substr(0, 2);
    if (CompareCodes(property_code, p.LastCode, 2) > 0) break;
    int16_t unit_status = FindByKey(files.Units, 0, property_code, 1);
    while (unit_status == 0 && !stopped) {
      unit_record_.assign(RecordArea(files.Units));
      if (CompareCodes(unit_record_, property_code, 2) > 0) break;
      const bool in_range = CompareCodes(unit_record_, p.FirstCode, 4) >= 0 &&
                            CompareCodes(unit_record_, p.LastCode, 4) <= 0;
      const std::string_view code = std::string_view(unit_record_).substr(0, 4);
      const bool excluded = !KeepExcluded && excluded_.count(std::string(code)) != 0;
      if (in_range && !excluded) {
        // Labels keep their receipts too: the letter log names them, and a unit's level
        // counts from its oldest one.
        // A unit whose receipts could not all be read is not written with short counts.
        const int16_t scanned =
            ScanReceipts(files.Receipts, code, wanted, true, unit_, p.MinimumAge, p.LetterDate);
        if (ReadFailed(scanned, kReceiptsFileName)) return;
        const bool within_limits =
            unit_.ReceiptCount >= p.MinCount && unit_.ReceiptCount <= p.MaxCount &&
            unit_.ReceiptTotal >= p.MinTotal && unit_.ReceiptTotal <= p.MaxTotal;
        if (within_limits) {
          const PropertyRecord property(property_, property_room_);
          const UnitRecord unit(unit_record_, unit_room_);
          unit_.Code.assign(code);
          unit_.OwnerName.assign(unit.OwnerName());
          unit_.OwnerName.erase(unit_.OwnerName.find_last_not_of(' ') + 1);
          BuildAddressLines(property, unit, unit_.AddressLines);
          unit_.TemplateName.clear();
          unit_.ExtraMergeValues.clear();
          if (!OnSelected || OnSelected(unit_)) stopped = !visit(unit_);
        }
      }
      unit_status = MoveRecords(files.Units, 1);
    }
    if (ReadFailed(unit_status, kUnitsFileName)) return;
    property_status = MoveRecords(files.Properties, 1);
  }
  ReadFailed(property_status, kPropertiesFileName);
}

std::vector<SelectedUnit> MailingRun::Select() {
  std::vector<SelectedUnit> units;
  Walk([&units](SelectedUnit& unit) {
    units.push_back(unit);
    return true;
  });
  return units;
}

RunReport MailingRun::Produce(const std::vector<SelectedUnit>& units) {
  RunReport report;
  Output output(*this, report);
  for (const SelectedUnit& unit : units) {
    if (!output.Write(unit)) break;
  }
  output.End();
  return report;
}

void MailingRun::Spool(RunReport& report) {
  // The spooler runs after every run, also when nothing was selected; never on a print file
  // that is not whole.
  if (report.OutputWritten) HandToSpooler(resources_, report);
}

RunReport MailingRun::Run() {
  RunReport report;
  report.Problem = ReadExclusions();
  if (!report.Problem.empty()) {
    Tell(report.Problem);
    return report;
  }
  {
    Output output(*this, report);
    if (output.open()) Walk([&output](SelectedUnit& unit) { return output.Write(unit); });
    output.End();
  }
  ReportWalkProblem(report);
  Spool(report);
  return report;
}

RunReport MailingRun::Run(const std::vector<SelectedUnit>& units) {
  RunReport report = Produce(units);
  ReportWalkProblem(report);
  Spool(report);
  return report;
}

}  // namespace zem
