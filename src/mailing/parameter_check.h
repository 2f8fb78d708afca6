#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "mailing/mailing_parameters.h"

namespace zem {

// The mailing parameters from the values of the parameter screen (screen 1): the fifteen
// fields, then the receipts' minimum age (17), templates by level "S" (18) and the minimum
// level (19), which keep their defaults when the form lacks them or leaves them blank.
MailingParameters ParametersFromScreen();

// The completion check of the parameter screen (screen 1): reads its fifteen values as the
// mailing parameters, refuses crossed ranges, a letter run without a template and labels per
// page that do not fill whole rows, and asks for confirmation on screen 2. Returns -1 when the
// parameter screen must be edited again, else 0. Any other screen, and Esc, pass unchecked.
int16_t CheckParameters(int16_t screen, int16_t& key);

// Makes the form engine run CheckParameters when a screen ends.
void InstallParameterScreen();

// What F8 does with the number of a logged run the operator asks to print again.
using ReprintRequest = std::function<void(int32_t run)>;

// Runs the parameter screen: the confirmed parameters, or nothing when the operator left it
// with Esc. F8 asks for a run number (screen 4) and hands it to `reprint`, then the parameter
// screen comes back.
std::optional<MailingParameters> RunParameterScreen(const ReprintRequest& reprint = {});

}  // namespace zem
