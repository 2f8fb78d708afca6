#pragma once

#include <string>
#include <vector>

namespace zem {

enum class OutputKind { kLetter, kLabel };

// One unit a run wrote to.
struct UnitReport {
  std::string Code;       // 4 packed bytes: property code then unit number
  std::string OwnerName;  // trailing blanks removed
  int ReceiptCount = 0;
  double ReceiptTotal = 0;  // hundredths
  OutputKind Kind = OutputKind::kLetter;
  int FirstPage = 0;  // page of the print file where its output begins (from 1)
};

// What a run did.
struct RunReport {
  OutputKind Kind = OutputKind::kLetter;
  std::vector<UnitReport> Units;  // in the order they were written
  double Total = 0;               // of the written units' selected receipts, hundredths
  int Receipts = 0;               // selected receipts of the written units
  int Pages = 0;                  // pages in the print file
  std::string PrintFile;          // the print file's host path
  // False when the print file could not be created or fully written (Problem says why).
  bool OutputWritten = false;
  // Why the run did not do all it was asked to: the print file, or a letter that could not be
  // produced (the run stopped there and the letters before it were spooled). Empty when done.
  std::string Problem;
  // The spooler: whether it was run, its exit code (-1: it could not be started), its
  // one-line result, where the pages went ("saved", "queued", "discarded", "nothing", or
  // empty) and the file or queue (code page 850).
  bool SpoolerRan = false;
  int SpoolerExit = 0;
  std::string SpoolerResult;
  std::string SpoolerOutcome;
  std::string SpoolerWhere;

  // Whether the run did all it was asked to (also when nothing was selected).
  bool Succeeded() const {
    return OutputWritten && Problem.empty() && (!SpoolerRan || SpoolerExit == 0);
  }
};

}  // namespace zem
