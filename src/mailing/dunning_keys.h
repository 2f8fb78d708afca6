#pragma once

#include <functional>
#include <string>

#include "mailing/mailing_parameters.h"

namespace zem {

// The dunning parameters of an unattended run's parameter file, section [Tramesa], each
// value as `value_of` gives it for its key (empty when the key is missing):
//   DiesMinims=30   the receipts' minimum age in days (0 to 999; 0: every receipt counts)
//   PerNivell=S     each unit gets the template of its level (S or N)
//   NivellMinim=3   only units at this level or above (1 to 99)
// A missing key keeps the parameter's default. False, with the key and its value in *problem,
// when a value is not one of these.
bool ReadDunningKeys(const std::function<std::string(const std::string& key)>& value_of,
                     MailingParameters& parameters, std::string* problem);

}  // namespace zem
