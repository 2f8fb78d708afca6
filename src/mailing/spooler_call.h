#pragma once

#include "mailing/mailing_run.h"
#include "mailing/run_report.h"

namespace zem {

// Hands the work directory's print file to the spooler of `resources` and notes in `report`
// what it answered: its exit code and, from its result file, the outcome, where the pages went
// and its one-line result. Nothing when no spooler is configured.
void HandToSpooler(const MailingResources& resources, RunReport& report);

}  // namespace zem
