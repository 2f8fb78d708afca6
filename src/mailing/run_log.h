#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mailing/letter_log.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace zem {

// Logging a run whose output reached the spooler: one log record per letter or label, and the
// run's print file kept under its run number, together or not at all.

// One letter or label of the run, as the log keeps it.
struct RunLogEntry {
  std::string UnitCode;  // 4 bytes packed
  int Level = 1;
  std::string Template;  // the template merged, or kLabelsKind
  int ReceiptCount = 0;
  int64_t Total = 0;  // hundredths
  int FirstPage = 0;
  // The selected receipts' keys after the unit code: packed date (4 bytes) and sequence (2).
  std::vector<std::string> ReceiptKeys;
};

// What is the same for every letter of the run.
struct RunLogContext {
  std::string LetterDate;  // packed
  platform::WallTime Moment;
  std::string Device;
  std::string Operator;
  std::string Root;       // the installation root (the archive's place)
  std::string PrintFile;  // the run's print file, as the spooler got it
};

struct RunLogResult {
  int16_t Status = 0;  // 0, the record manager's status, or kStatusOutputNotKept
  int32_t Run = 0;     // the run number logged; 0 when nothing was logged
  std::string Reason;  // why the print file could not be kept, when it could not
};

RunLogResult LogRun(LetterLog& log, platform::FileSystem& files, const RunLogContext& context,
                    const std::vector<RunLogEntry>& entries);

// The operator's account name from the environment (USER, LOGNAME, USERNAME); empty when none.
std::string OperatorAccount();

// For the operator, in the session's language: the log could not be written (the output went
// to the spooler all the same).
std::string RunNotLoggedMessage(const RunLogResult& result);

}  // namespace zem
