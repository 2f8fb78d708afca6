#pragma once

#include <cstdint>
#include <optional>

#include "mailing/mailing_parameters.h"

namespace zem {

// The mailing parameters from the fifteen values of the parameter screen (screen 1).
MailingParameters ParametersFromScreen();

// The completion check of the parameter screen (screen 1): reads its fifteen values as the
// mailing parameters, refuses crossed ranges, a letter run without a template and labels per
// page that do not fill whole rows, and asks for confirmation on screen 2. Returns -1 when the
// parameter screen must be edited again, else 0. Any other screen, and Esc, pass unchecked.
int16_t CheckParameters(int16_t screen, int16_t& key);

// Makes the form engine run CheckParameters when a screen ends.
void InstallParameterScreen();

// Runs the parameter screen: the confirmed parameters, or nothing when the operator left it
// with Esc.
std::optional<MailingParameters> RunParameterScreen();

}  // namespace zem
