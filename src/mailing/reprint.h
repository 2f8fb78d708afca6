#pragma once

#include <cstdint>
#include <string>

#include "mailing/mailing_run.h"

namespace zem {

struct ReprintResult {
  bool Done = false;    // the spooler got the run's print file and answered 0
  std::string Problem;  // why not, for the operator (code page 850); empty when done
  RunReport Spooled;    // what the spooler answered (its Spooler fields)
};

// Puts the print file kept for logged run `run` (root + "ARXIU\" + run) back as the work
// directory's print file, byte for byte, and hands it to the spooler of `resources`, as the
// run did: it prints where that run's device said.
ReprintResult ReprintRun(int32_t run, const MailingResources& resources, const std::string& root);

}  // namespace zem
