#pragma once

#include <string>

#include "mailing/run_report.h"

namespace zem {

// What a run did, for the operator in their language (code page 850, one paragraph): the
// letters or labels written, the units, the total of their selected receipts, the pages, and
// where the output went or why the spooler failed; "no unit within the limits" when nothing was
// selected.
std::string RunSummary(const RunReport& report);

}  // namespace zem
