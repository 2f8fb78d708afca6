#pragma once

#include <cstdint>
#include <string>

#include "mailing/run_report.h"

namespace zem {

// What a run did, for the operator in their language (code page 850, one paragraph): the
// letters or labels written, the units, the total of their selected receipts, the pages, and
// where the output went or why the spooler failed; "no unit within the limits" when nothing was
// selected. `logged_run`, when not 0, is the number under which the letter log keeps the run
// (the number to print it again by).
std::string RunSummary(const RunReport& report, int32_t logged_run = 0);

// Where the spooler says the pages went ("saved to" a file, "sent to the queue", a preview
// discarded), or that the printing failed and why; empty when the spooler did not run.
std::string SpoolerDestination(const RunReport& report);

// After logged run `run` was printed again: its number and where the spooler put it.
std::string ReprintSummary(int32_t run, const RunReport& spooled);

}  // namespace zem
