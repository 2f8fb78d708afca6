#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "mailing/logged_run.h"
#include "mailing/mailing_parameters.h"
#include "mailing/mailing_run.h"

namespace zem {

// The letter mailing: the parameter screen, then a run (a walk over the units of the chosen
// properties with outstanding receipts, writing a reminder letter or an address label for
// every unit whose selected receipts fall within the limits, then the print spooler); again
// until the operator leaves the parameter screen with Esc.

// The parameter screen: the parameters the operator confirmed, or nothing when they left it
// with Esc.
using ParameterScreen = std::function<std::optional<MailingParameters>()>;

// The administrator's letterhead lines MEM1 to MEM8 from the user file (root + "Nera.ini",
// section "Administrador"; a missing key is an empty line).
std::array<std::string, 8> ReadLetterhead();

// What a run of this session reads and writes: the suite's data files as opened at start,
// the letterhead, the session's output device and the spooler (ExeDir + "VAKPRINT").
MailingResources SessionResources(const std::array<std::string, 8>& letterhead);

// Where this session's runs keep their letter log: the installation root, its user file, the
// session's language and the operator's account.
LetterLogSettings SessionLetterLog();

// F8 on the parameter screen: the print file of logged run `run` to the spooler again; a run
// that is not kept, or a spooler that failed, is told to the operator.
void ReprintFromScreen(int32_t run);

// The main loop: parameter screen, run with its letter log, spooler, until Esc (an empty screen
// leaves at once). A log that could not be written is told to the operator.
void RunLetterMailing(const ParameterScreen& screen);

}  // namespace zem
