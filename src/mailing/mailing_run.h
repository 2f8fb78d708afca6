#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "mailing/exclusions.h"
#include "mailing/letter_writer.h"
#include "mailing/mailing_parameters.h"
#include "mailing/run_report.h"
#include "mailing/selected_unit.h"
#include "mailing/template_merge.h"
#include "storage/suite_files.h"

namespace zem {

// The data files a run reads, as open in the file table.
struct MailingFiles {
  int16_t Properties = kPropertiesFileId;
  int16_t Units = kUnitsFileId;
  int16_t Receipts = kReceiptsFileId;
};

// What a run reads and writes besides its parameters.
struct MailingResources {
  MailingFiles Files;
  std::array<std::string, 8> Letterhead;  // MEM1 to MEM8
  std::string OutputDevice;               // the print file's device record
  // The spooler as the platform runs it (a host path) and its arguments; empty: not run.
  std::string Spooler;
  std::vector<std::string> SpoolerArguments;
  // The file the spooler leaves its result in (removed before it runs, read after); empty:
  // the result is told by the exit code alone.
  std::string SpoolerResultFile;
  // Where problems go; empty: a message window on row 12, acknowledged with a key.
  ProblemReporter Tell;
  // The run leaves out the units kept out of the runs on its letter date (DADES\ExclosV).
  bool HonourExclusions = false;
};

// One mailing run over the suite's data files: walks the units of the chosen properties in key
// order, keeps those whose selected receipts fall within the limits, and writes a letter or a
// label for each into a new print file, which the spooler then prints.
//
// The run can be taken in steps: Select() walks and returns the kept units as values without
// writing anything; Produce() writes the output for a given list (possibly reviewed, shortened,
// or given per-unit templates and merge values); Spool() hands the print file to the spooler.
// Run() does all three in one pass without keeping the units.
//
// The letters are merged through `merge`, the merge engine its owner keeps (for the session,
// or for this run alone); it must outlive the run.
class MailingRun {
 public:
  MailingRun(MailingParameters parameters, MailingResources resources, MergeEngine& merge);

  const MailingParameters& parameters() const { return parameters_; }
  const MailingResources& resources() const { return resources_; }

  // Called for every unit the walk keeps, before it is selected or written: may change it
  // (a template, merge values) or drop it (false).
  std::function<bool(SelectedUnit&)> OnSelected;

  // The walk: calls `visit` for every kept unit (its room is reused for the next one: copy
  // what is kept). `visit` returns false to end the walk.
  void Walk(const std::function<bool(SelectedUnit&)>& visit);
  // The kept units, in key order.
  std::vector<SelectedUnit> Select();

  // Writes the output of `units` into a new print file (no spooler).
  RunReport Produce(const std::vector<SelectedUnit>& units);
  // Runs the spooler on the print file, when the output was written.
  void Spool(RunReport& report);

  // The exclusions in force on the letter date, read once (when the resources ask for them);
  // the problem, in the operator's language, when they cannot be read. Walk reads them first
  // and, after such a problem, keeps nothing; Run reports it and produces nothing.
  std::string ReadExclusions();
  const std::map<std::string, Exclusion>& Exclusions() const { return excluded_; }
  // The walk keeps the excluded units too (for a review that shows them as excluded).
  bool KeepExcluded = false;

  // Why the last walk stopped short: a read of a data file failed (a file another process
  // holds, a damaged one), in the operator's language; empty when it read to the end. A run
  // reports it as its problem and spools the output of the units before it.
  const std::string& walk_problem() const { return walk_problem_; }

  // Walk, output and spooler in one pass.
  RunReport Run();
  // Output of `units` and spooler.
  RunReport Run(const std::vector<SelectedUnit>& units);

 private:
  class Output;
  void Tell(const std::string& text) const;
  // Notes a read of the walk that ended otherwise than at the end of its records; true then.
  bool ReadFailed(int16_t status, const char* file_name);
  // Makes the walk's problem the report's (unless it has one already), and tells it.
  void ReportWalkProblem(RunReport& report) const;

  MailingParameters parameters_;
  MailingResources resources_;
  MergeEngine& merge_;
  SelectedUnit unit_;                              // the unit being walked, its room reused
  std::string property_, unit_record_;             // the current records, copied
  std::string property_room_, unit_room_;          // short records padded with blanks
  std::map<std::string, Exclusion> excluded_;      // by unit code
  std::optional<std::string> exclusions_problem_;  // set once they were read
  std::string walk_problem_;
};

}  // namespace zem
